// The DAC contents that the BIOS loads on a mode set (6-bit red, green, blue per entry).
#pragma once

#include <array>
#include <cstdint>

namespace vurmat::pc {

using DacPalette = std::array<uint8_t, 768>;

// Mode 13h: 16 text colours, 16 greys, nine 24-entry hue rings, black 248..255.
DacPalette BiosGraphicsPalette();
// Mode 3: the 64-colour EGA palette in 0..63, black above.
DacPalette BiosTextPalette();

}  // namespace vurmat::pc
