/*
 * Composes a picture over the plain background in the back buffer and shows it. Nothing reaches
 * the screen until PresentAndWait copies the finished buffer, so a half-drawn frame is not seen.
 */
#include <algorithm>

#include "gfx/graphics.h"
#include "runtime/delay.h"
#include "runtime/keyboard.h"

namespace vurmat::gfx {

namespace {
constexpr int32_t kFrameWidth = 320;
constexpr int32_t kFrameHeight = 200;
constexpr size_t kPlainBackground = 2;
}  // namespace

void DrawSprite(std::span<uint8_t> target, int16_t x, int16_t y, const Picture& picture) {
  const int32_t width = picture.width;
  const int32_t height = picture.height;
  const std::span<const uint8_t> pixels = picture.pixels;
  // Only the columns and rows that land inside the frame are visited.
  const int32_t first_column = std::max(0, -int32_t{x});
  // With width 50, x = 300 gives columns 0 to 19 and x = -10 gives columns 10 to 49. A picture
  // wholly outside gives an empty range.
  const int32_t end_column = std::min(width, kFrameWidth - x);
  const int32_t first_row = std::max(0, -int32_t{y});
  const int32_t end_row = std::min(height, kFrameHeight - y);
  for (int32_t i = first_row; i < end_row; ++i) {
    for (int32_t j = first_column; j < end_column; ++j) {
      const size_t from = static_cast<size_t>(i) * width + j;
      const size_t to = static_cast<size_t>(y + i) * kFrameWidth + (x + j);
      // Guards against a pixel block or target smaller than its dimensions imply.
      if (from >= pixels.size() || to >= target.size()) continue;
      const uint8_t p = pixels[from];
      if (p != 0) target[to] = p;
    }
  }
}

void PresentAndWait() {
  ShowFrame(graphics_globals.BackBuffer);
  runtime::DelayMs(static_cast<uint16_t>(9 * runtime::timing_globals.DelayUnit));
  if (runtime::KeyWaiting()) EndShow();
}

void ShowOverlay(const Picture& picture, int16_t x, int16_t y) {
  // Overwrites the whole buffer, which erases the previous overlay.
  CopyToBackBuffer(graphics_globals.Pictures[kPlainBackground]);
  DrawSprite(graphics_globals.BackBuffer, x, y, picture);
  PresentAndWait();
}

}  // namespace vurmat::gfx
