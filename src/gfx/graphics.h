// The off-screen frame, the six pictures of the show, the palette and the sprite overlay.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "gfx/picture.h"
#include "runtime/heap.h"

namespace vurmat::gfx {

inline constexpr uint32_t kFrameBytes = 64000;

struct GraphicsGlobals {
  runtime::Block BackBuffer;          // 320 x 200 palette indices
  std::array<Picture, 6> Pictures{};  // 0 font, 1 backdrop, 2 plain background, 3..5 overlays
  std::array<uint8_t, 256> GlyphMap{};
  void (*show_end)() = nullptr;  // what a key found waiting calls: the intro's Shutdown
};
extern GraphicsGlobals graphics_globals;

// Builds the glyph map, allocates the back buffer, loads the six pictures, switches to mode
// 13h and uploads the palette of picture 4. Ends the program with 69 if a picture is missing.
// set_mode13 is the intro's mode switch.
void LoadGraphics(void (*set_mode13)());
// Releases the back buffer, then the pictures' pixel blocks.
void FreeGraphics();
// Copies a 64000-byte frame to A000:0000.
void ShowFrame(std::span<const uint8_t> source);
// Programs DAC entry index with red, green, blue (0..255, shifted right by two).
void SetPaletteEntry(uint8_t index, const uint8_t rgb[3]);
// Programs all 256 DAC entries from picture 4's palette.
void ApplyPalette();
// Draws picture at (x, y) into a 320 x 200 target, colour 0 transparent, clipped per pixel.
void DrawSprite(std::span<uint8_t> target, int16_t x, int16_t y, const Picture& picture);
// Shows the back buffer, waits 9 units, and ends the show if a key is waiting.
void PresentAndWait();
// Picture 2 into the back buffer, picture at (x, y) over it, then PresentAndWait.
void ShowOverlay(const Picture& picture, int16_t x, int16_t y);

// Copies a 320 x 200 background's pixels into the back buffer as a whole (a smaller block
// leaves the rest 0).
void CopyToBackBuffer(const Picture& background);
// Ends the show for a key found waiting: calls show_end, which does not return.
[[noreturn]] void EndShow();

}  // namespace vurmat::gfx
