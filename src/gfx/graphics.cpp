/*
 * Holds the show's shared graphics state and moves it to the VGA: frames through the graphics
 * window, colours through the DAC ports. LoadGraphics must run first, because the drawing code
 * works on the blocks it allocates in graphics_globals.
 */
#include "gfx/graphics.h"

#include <algorithm>
#include <string_view>

#include "gfx/slides.h"
#include "runtime/event_log.h"
#include "runtime/exit.h"
#include "runtime/hardware.h"

namespace vurmat::gfx {

GraphicsGlobals graphics_globals;

namespace {

// The position here is the index in Pictures, which other code uses by number, so the order must
// stay.
constexpr std::array<std::string_view, 6> kPictureFiles = {
    "fontsih2.pcx", "tausta.pcx", "tyhja.pcx", "1brxlogo.pcx", "1vurma.pcx", "uusiakka.pcx"};
constexpr size_t kShowPalettePicture = 4;

// VGA DAC: the write index goes to 0x3C8, then red, green, blue (6 bits each) to 0x3C9.
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;

// Resetting the block makes a second release do nothing.
void Release(runtime::Block& block) {
  if (!block.empty()) runtime::FreeBlock(block, static_cast<uint32_t>(block.size()));
  block = runtime::Block{};
}

}  // namespace

void LoadGraphics(void (*set_mode13)()) {
  FillGlyphMap();
  graphics_globals.BackBuffer = runtime::AllocBlock(kFrameBytes);
  for (size_t i = 0; i < kPictureFiles.size(); ++i)
    LoadPicture(kPictureFiles[i], graphics_globals.Pictures[i]);
  // A BIOS mode set loads default colours into the DAC, so the palette has to follow it.
  set_mode13();
  ApplyPalette();
}

void FreeGraphics() {
  Release(graphics_globals.BackBuffer);
  for (Picture& picture : graphics_globals.Pictures) Release(picture.pixels);
}

void ShowFrame(std::span<const uint8_t> source) {
  runtime::GraphicsWindow().CopyFrom(0, source.first(std::min<size_t>(source.size(), kFrameBytes)));
  runtime::LogShowEvent("frame", "13h");
}

void SetPaletteEntry(uint8_t index, const uint8_t rgb[3]) {
  runtime::PortOut8(kDacWriteIndexPort, index);
  // The DAC takes 6-bit levels, so 255 becomes 63. It expects exactly three writes for an entry.
  for (int c = 0; c < 3; ++c) runtime::PortOut8(kDacDataPort, static_cast<uint8_t>(rgb[c] >> 2));
}

void ApplyPalette() {
  const std::array<uint8_t, 768>& palette = graphics_globals.Pictures[kShowPalettePicture].palette;
  for (int i = 0; i < 256; ++i)
    SetPaletteEntry(static_cast<uint8_t>(i), &palette[static_cast<size_t>(i) * 3]);
}

void CopyToBackBuffer(const Picture& background) {
  // A view of the back buffer's own bytes, so writing here changes what ShowFrame copies later.
  runtime::Block frame = graphics_globals.BackBuffer;
  const size_t n = std::min(frame.size(), background.pixels.size());
  std::copy_n(background.pixels.begin(), n, frame.begin());
  std::fill(frame.begin() + static_cast<std::ptrdiff_t>(n), frame.end(), uint8_t{0});
}

void EndShow() {
  if (graphics_globals.show_end) graphics_globals.show_end();
  runtime::ExitProgram(0);  // show_end does not return; without one the show still ends
}

}  // namespace vurmat::gfx
