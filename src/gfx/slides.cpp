#include "gfx/slides.h"

#include "gfx/graphics.h"
#include "runtime/delay.h"
#include "runtime/keyboard.h"

namespace vurmat::gfx {

namespace {

// Font picture 0: glyph g is the 14 x 31 cell at columns 14 g .. 14 g + 13 of a 690-pixel row.
constexpr int32_t kFontStride = 690;
constexpr int32_t kGlyphWidth = 14;
constexpr int32_t kGlyphHeight = 31;
constexpr int32_t kLineAdvance = 28;
constexpr int32_t kFrameWidth = 320;
constexpr uint8_t kSpace = 32;
constexpr uint8_t kFirstColour = 244;
constexpr uint8_t kLastColour = 252;
constexpr uint8_t kHeldColour = 248;

// Stores colour at every ink pixel of glyph g with its cell's top-left at frame position
// (pen_x, pen_y). Pixels are placed by their linear position, so a column right of 319 lands
// at the left of the next row; one whose position falls outside the frame is dropped.
void DrawGlyph(std::span<uint8_t> frame, std::span<const uint8_t> font, uint8_t g, int32_t pen_x,
               int32_t pen_y, uint8_t colour) {
  const int64_t frame_bytes = static_cast<int64_t>(frame.size());
  const int64_t font_bytes = static_cast<int64_t>(font.size());
  for (int32_t r = 0; r < kGlyphHeight; ++r) {
    const int64_t font_row = static_cast<int64_t>(r) * kFontStride + kGlyphWidth * int64_t{g};
    const int64_t frame_row = static_cast<int64_t>(pen_y + r) * kFrameWidth + pen_x;
    for (int32_t k = 0; k < kGlyphWidth; ++k) {
      const int64_t from = font_row + k;
      if (from >= font_bytes || font[static_cast<size_t>(from)] == 0) continue;
      const int64_t to = frame_row + k;
      if (to >= 0 && to < frame_bytes) frame[static_cast<size_t>(to)] = colour;
    }
  }
}

}  // namespace

void DrawSlideText(int16_t x, int16_t y, const SlideText& text, uint8_t colour) {
  const std::span<uint8_t> frame = graphics_globals.BackBuffer;
  const std::span<const uint8_t> font = graphics_globals.Pictures[0].pixels;
  int32_t pen_x = x;
  int32_t pen_y = y;
  for (size_t i = 0; i < text.length(); ++i) {
    const uint8_t c = text[i];
    const uint8_t g = graphics_globals.GlyphMap[c];
    if (g == kLineBreak) {
      pen_y += kLineAdvance;
      pen_x = x;
      continue;
    }
    if (c != kSpace) DrawGlyph(frame, font, g, pen_x, pen_y, colour);
    pen_x += kGlyphWidth;
  }
}

void ShowSlide(int16_t x, int16_t y, const SlideText& text, const Picture& background) {
  const uint16_t unit = runtime::timing_globals.DelayUnit;
  CopyToBackBuffer(background);
  ShowFrame(graphics_globals.BackBuffer);
  runtime::DelayMs(static_cast<uint16_t>(3 * unit));
  for (int colour = kFirstColour; colour <= kLastColour; ++colour) {
    DrawSlideText(x, y, text, static_cast<uint8_t>(colour));
    ShowFrame(graphics_globals.BackBuffer);
    runtime::DelayMs(static_cast<uint16_t>(unit / 2));
    if (colour == kHeldColour) runtime::DelayMs(static_cast<uint16_t>(text.length() / 3 * unit));
    if (runtime::KeyWaiting()) EndShow();
  }
  CopyToBackBuffer(background);
  ShowFrame(graphics_globals.BackBuffer);
  runtime::DelayMs(unit);
  if (runtime::KeyWaiting()) EndShow();
}

}  // namespace vurmat::gfx
