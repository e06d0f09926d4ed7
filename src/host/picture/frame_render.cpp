/*
 * Draws a frame snapshot into an RGB image, either from text cells or from palette pixels. Each
 * renderer first widens the DAC to an 8-bit palette and then looks colours up through the PEL
 * mask; text colours pass through one more table that gives their DAC index. The functions ending
 * in Into size and fill an image the caller keeps, and RenderText, RenderGraphics and RenderFrame
 * wrap them with a fresh one. CursorShown serves both the drawing and SamePicture, so the two
 * agree on when the cursor counts.
 */
#include "host/picture/frame_render.h"

#include <algorithm>
#include <tuple>

namespace vurmat::host::picture {

namespace {

// Line-graphics characters whose 9th dot repeats the 8th (attribute mode control bit 2).
constexpr bool RepeatsEighthDot(uint8_t ch) {
  return ch >= 0xC0 && ch <= 0xDF;
}

Rgb TextColour(const Palette& palette, const pc::FrameSnapshot& frame, int colour) {
  // The mask applies to the DAC index found in the table, not to the 4-bit colour, so the order of
  // the two lookups matters.
  return palette[pc::kTextColourDacIndex[static_cast<size_t>(colour & 0x0F)] & frame.pel_mask];
}

}  // namespace

// Only start_line is held to the cell height; an end_line beyond the cell simply makes the cursor
// run to the last line.
bool CursorShown(const pc::FrameSnapshot& frame) {
  const pc::TextCursor& c = frame.cursor;
  // The VGA shows no cursor when its start line lies below its end line or below the cell.
  return !c.hidden && pc::CursorVisiblePhase(frame.frame_number) && c.start_line <= c.end_line &&
         c.start_line < ConsoleFont::kHeight && c.column < pc::kTextColumns &&
         c.row < pc::kTextRows;
}

Palette DacPalette(const pc::FrameSnapshot& frame) {
  Palette palette;
  // Three consecutive bytes make one entry, so entry 5 comes from dac[15] to dac[17].
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = Rgb{pc::Dac6To8(frame.dac[i * 3]), pc::Dac6To8(frame.dac[i * 3 + 1]),
                     pc::Dac6To8(frame.dac[i * 3 + 2])};
  return palette;
}

IndexedImage GraphicsIndexed(const pc::FrameSnapshot& frame) {
  IndexedImage image;
  image.width = pc::kGraphicsWidth;
  image.height = pc::kGraphicsHeight;
  image.indices.resize(frame.pixels.size());
  // The mask is applied here, so the indices fit the unmasked DAC palette stored beside them.
  std::transform(frame.pixels.begin(), frame.pixels.end(), image.indices.begin(),
                 [&](uint8_t p) { return static_cast<uint8_t>(p & frame.pel_mask); });
  image.palette = DacPalette(frame);
  return image;
}

void RenderTextInto(const pc::FrameSnapshot& frame, const ConsoleFont& font, RgbImage& image) {
  const Palette palette = DacPalette(frame);
  const bool blink_on = pc::BlinkOnPhase(frame.frame_number);
  const bool cursor_shown = CursorShown(frame);
  image.width = kTextWidth;
  image.height = kTextHeight;
  // Old contents need no clearing: the cells cover all 720x400 dots and each dot is set below.
  image.rgb.resize(static_cast<size_t>(kTextWidth) * kTextHeight * 3);
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      // A cell is a character byte followed by its attribute byte; row 1, column 2 starts at (80 +
      // 2) * 2 = 164.
      const size_t cell = static_cast<size_t>(row * pc::kTextColumns + column) * 2;
      const uint8_t ch = frame.cells[cell];
      const uint8_t attribute = frame.cells[cell + 1];
      // Bit 7 of the attribute means blink here, which leaves three bits for the background: 0x9E
      // is colour 14 on colour 1, blinking.
      const Rgb background = TextColour(palette, frame, (attribute >> 4) & 0x07);
      const bool blanked = (attribute & 0x80) && !blink_on;
      const Rgb foreground = blanked ? background : TextColour(palette, frame, attribute & 0x0F);
      const bool cursor_cell =
          cursor_shown && frame.cursor.row == row && frame.cursor.column == column;
      for (int line = 0; line < ConsoleFont::kHeight; ++line) {
        unsigned bits = font.glyphs[ch][static_cast<size_t>(line)];
        // The right side still reads the old bits, so bit 0 is the 8th dot. A line of 0x81 becomes
        // 0x102 for a letter and 0x103 for a line-graphics character.
        bits = (bits << 1) | (RepeatsEighthDot(ch) ? (bits & 1) : 0);  // 9 dots, bit 8 leftmost
        // The cursor draws its lines in the foreground colour over the whole cell.
        if (cursor_cell && line >= frame.cursor.start_line && line <= frame.cursor.end_line)
          bits = 0x1FF;
        const int y = row * ConsoleFont::kHeight + line;
        for (int dot = 0; dot < kTextDotsPerCell; ++dot) {
          // Dot 0 tests bit 8 and dot 8 tests bit 0, which puts the leftmost dot first.
          const bool lit = (bits >> (kTextDotsPerCell - 1 - dot)) & 1;
          image.Set(column * kTextDotsPerCell + dot, y, lit ? foreground : background);
        }
      }
    }
  }
}

void RenderGraphicsInto(const pc::FrameSnapshot& frame, RgbImage& image) {
  const Palette palette = DacPalette(frame);
  image.width = pc::kGraphicsWidth;
  image.height = pc::kGraphicsHeight;
  image.rgb.resize(frame.pixels.size() * 3);
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    const Rgb c = palette[frame.pixels[i] & frame.pel_mask];
    image.rgb[i * 3] = c.r;
    image.rgb[i * 3 + 1] = c.g;
    image.rgb[i * 3 + 2] = c.b;
  }
}

void RenderFrameInto(const pc::FrameSnapshot& frame, const ConsoleFont& font, RgbImage& image) {
  // Any mode other than 320x200 graphics is drawn as text.
  if (frame.mode == pc::VideoMode::kGraphics320x200)
    RenderGraphicsInto(frame, image);
  else
    RenderTextInto(frame, font, image);
}

RgbImage RenderText(const pc::FrameSnapshot& frame, const ConsoleFont& font) {
  RgbImage image;
  RenderTextInto(frame, font, image);
  return image;
}

RgbImage RenderGraphics(const pc::FrameSnapshot& frame) {
  RgbImage image;
  RenderGraphicsInto(frame, image);
  return image;
}

RgbImage RenderFrame(const pc::FrameSnapshot& frame, const ConsoleFont& font) {
  RgbImage image;
  RenderFrameInto(frame, font, image);
  return image;
}

// Compares only what reaches the screen in the given mode: graphics frames ignore cells, cursor
// and blinking. Frame numbers may differ as long as they fall in the same blink phases.
bool SamePicture(const pc::FrameSnapshot& a, const pc::FrameSnapshot& b) {
  if (a.mode != b.mode || a.pel_mask != b.pel_mask || a.dac != b.dac) return false;
  if (a.mode == pc::VideoMode::kGraphics320x200) return a.pixels == b.pixels;
  const auto cursor_key = [](const pc::FrameSnapshot& f) {
    // All frames without a visible cursor share one key, so moving or reshaping a hidden cursor
    // does not count as a change.
    if (!CursorShown(f)) return std::tuple(false, 0, 0, 0, 0);
    return std::tuple(true, int{f.cursor.column}, int{f.cursor.row}, int{f.cursor.start_line},
                      int{f.cursor.end_line});
  };
  return a.cells == b.cells &&
         pc::BlinkOnPhase(a.frame_number) == pc::BlinkOnPhase(b.frame_number) &&
         cursor_key(a) == cursor_key(b);
}

}  // namespace vurmat::host::picture
