// The one palette of the show and the colour ramps the pictures are drawn with.
#pragma once

#include <array>
#include <cstdint>

namespace vurmat::pictures {

// A run of palette entries from dark (first) to light (first + count - 1).
struct Ramp {
  uint8_t first = 0;
  uint8_t count = 0;

  // Returns the entry for level 0..1 (clamped), ordered-dithered between the two nearest entries.
  uint8_t Dithered(double level, int x, int y) const;
  // Returns the entry nearest to level 0..1 (clamped).
  uint8_t Nearest(double level) const;
};

// Colour 0 is black and is the transparent colour of the overlays.
inline constexpr uint8_t kTransparent = 0;
// Black to deep green to bright grass green.
inline constexpr Ramp kLeaf{1, 63};
// Near-black blue-green to pale sea green.
inline constexpr Ramp kSea{64, 64};
// Olive to yellow-green to pale lime.
inline constexpr Ramp kMoss{128, 64};
// Grey-green to white-green, for metal and highlights. Entries of 192 and above cost a run code
// each in a PCX file, so dithered areas keep to the three ramps below 192.
inline constexpr Ramp kPale{192, 52};
// The nine slide text colours, stepped through in this order: dark, up to the light hold colour
// at 248, and back down (249..252 mirror 247..244).
inline constexpr uint8_t kTextFirst = 244;
inline constexpr int kTextSteps = 9;
inline constexpr uint8_t kTextHold = 248;
// Near-black green for outlines (never 0, which would be transparent).
inline constexpr uint8_t kInk = 253;
inline constexpr uint8_t kGleam = 254;
inline constexpr uint8_t kWhite = 255;

// Returns the 256 red, green, blue triples (0..255, multiples of 4 so the DAC's 6 bits keep them).
std::array<uint8_t, 768> ShowPalette();

}  // namespace vurmat::pictures
