// A frame snapshot as the monitor shows it: mode 3 drawn from the cells with the console font
// at 720x400 (9-dot cells, blink, cursor), mode 13h at 320x200 through the DAC.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/picture/console_font.h"
#include "host/picture/rgb_image.h"
#include "pc/vga/frame_snapshot.h"

namespace vurmat::host::picture {

inline constexpr int kTextDotsPerCell = 9;
inline constexpr int kTextWidth = pc::kTextColumns * kTextDotsPerCell;    // 720
inline constexpr int kTextHeight = pc::kTextRows * ConsoleFont::kHeight;  // 400

using Palette = std::array<Rgb, 256>;

// Returns the 256 DAC entries in 8 bits per component.
Palette DacPalette(const pc::FrameSnapshot& frame);

// The mode-13h frame as the card scans it: palette indices after the PEL mask, and the DAC.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;
  Palette palette{};
};
IndexedImage GraphicsIndexed(const pc::FrameSnapshot& frame);

// Returns the 720x400 text screen: 8 dots of each glyph line, the 9th dot the background
// except for 0xC0..0xDF (line graphics), which repeat the 8th; blinking characters show only
// their background in the off phase; the cursor lines in the cell's foreground colour.
RgbImage RenderText(const pc::FrameSnapshot& frame, const ConsoleFont& font);

// Returns the 320x200 picture through the DAC.
RgbImage RenderGraphics(const pc::FrameSnapshot& frame);

// Returns whichever of the two the frame's mode calls for.
RgbImage RenderFrame(const pc::FrameSnapshot& frame, const ConsoleFont& font);
// The same into an image whose storage is reused from frame to frame.
void RenderFrameInto(const pc::FrameSnapshot& frame, const ConsoleFont& font, RgbImage& image);

// True when the frame shows its text cursor: not hidden, in its visible blink phase, with
// lines the cell has and a position on the screen.
bool CursorShown(const pc::FrameSnapshot& frame);

// True when both frames show the same picture (same memory, colours and blink phases), so a
// presenter can skip drawing it again.
bool SamePicture(const pc::FrameSnapshot& a, const pc::FrameSnapshot& b);

}  // namespace vurmat::host::picture
