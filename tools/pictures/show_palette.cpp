/*
 * Computes the show's palette and picks entries from its ramps by brightness. ShowPalette fills
 * each ramp from a few key colours through FillRamp, then sets the text colours and the single
 * entries; Put and Dac8 reduce every component on the way. Ramp's methods deal only in entry
 * numbers, so pictures can be drawn without the palette at hand.
 */
#include "show_palette.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "dither.h"

namespace vurmat::pictures {
namespace {

struct Key {
  double at = 0.0;
  int r = 0;
  int g = 0;
  int b = 0;
};

// Stores value rounded down to a multiple of 4 (what the DAC's 6 bits show exactly).
uint8_t Dac8(double value) {
  // Clamping comes first so that the cast cannot wrap; 300 becomes 255 and then 252.
  const int v = std::clamp(static_cast<int>(std::lround(value)), 0, 255);
  return static_cast<uint8_t>(v & ~3);
}

void Put(std::array<uint8_t, 768>& palette, int index, double r, double g, double b) {
  palette[3 * index] = Dac8(r);
  palette[3 * index + 1] = Dac8(g);
  palette[3 * index + 2] = Dac8(b);
}

// Fills the ramp's entries by piecewise-linear interpolation between keys (at 0..1, ascending).
void FillRamp(std::array<uint8_t, 768>& palette, Ramp ramp, std::span<const Key> keys) {
  // Needs two or more keys with strictly rising positions, as their gap is a divisor. In kLeaf, i
  // = 31 gives t = 31 / 62 = 0.5, which lands on the third key, so entry 32 is 16, 112, 28.
  for (int i = 0; i < ramp.count; ++i) {
    const double t = ramp.count > 1 ? static_cast<double>(i) / (ramp.count - 1) : 0.0;
    size_t k = 1;
    while (k + 1 < keys.size() && keys[k].at < t) ++k;
    const Key& a = keys[k - 1];
    const Key& b = keys[k];
    const double u = std::clamp((t - a.at) / (b.at - a.at), 0.0, 1.0);
    Put(palette, ramp.first + i, a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u,
        a.b + (b.b - a.b) * u);
  }
}

constexpr Key kLeafKeys[] = {{0.00, 0, 4, 0},
                             {0.25, 0, 48, 12},
                             {0.50, 16, 112, 28},
                             {0.75, 64, 184, 48},
                             {1.00, 156, 244, 104}};
constexpr Key kSeaKeys[] = {{0.00, 0, 4, 4},
                            {0.30, 0, 44, 36},
                            {0.60, 20, 112, 84},
                            {0.85, 80, 184, 140},
                            {1.00, 172, 240, 204}};
constexpr Key kMossKeys[] = {{0.00, 4, 8, 0},
                             {0.30, 36, 60, 4},
                             {0.60, 100, 140, 20},
                             {0.85, 176, 208, 64},
                             {1.00, 236, 252, 168}};
constexpr Key kPaleKeys[] = {{0.00, 8, 16, 8}, {0.50, 92, 128, 96}, {1.00, 240, 252, 236}};

// The slide colours 244..248, dark to light; 249..252 repeat 247..244.
constexpr Key kTextRamp[] = {
    {0, 36, 108, 40}, {0, 60, 152, 56}, {0, 96, 192, 76}, {0, 152, 228, 112}, {0, 208, 252, 180}};

}  // namespace

uint8_t Ramp::Dithered(double level, int x, int y) const {
  // Level 0.61 in kLeaf gives position 37.82: entry 38, or 39 at pixels whose threshold is below
  // 0.82.
  const double position = std::clamp(level, 0.0, 1.0) * (count - 1);
  int base = static_cast<int>(std::floor(position));
  if (position - base > BayerThreshold(x, y)) ++base;
  return static_cast<uint8_t>(first + std::min(base, count - 1));
}

uint8_t Ramp::Nearest(double level) const {
  // Ignores the pixel position, which suits flat areas: level 0.12 in kLeaf gives 7.44, so entry
  // 8.
  const double position = std::clamp(level, 0.0, 1.0) * (count - 1);
  return static_cast<uint8_t>(first + std::lround(position));
}

std::array<uint8_t, 768> ShowPalette() {
  // Zeroed so that entry 0 stays black; the writes below cover 1 to 255 without overlapping.
  std::array<uint8_t, 768> palette{};
  FillRamp(palette, kLeaf, kLeafKeys);
  FillRamp(palette, kSea, kSeaKeys);
  FillRamp(palette, kMoss, kMossKeys);
  FillRamp(palette, kPale, kPaleKeys);
  for (int step = 0; step < kTextSteps; ++step) {
    // The 8 is kTextSteps - 1, so step 6 uses key 2.
    const Key& key = kTextRamp[step <= 4 ? step : 8 - step];
    Put(palette, kTextFirst + step, key.r, key.g, key.b);
  }
  Put(palette, kInk, 0, 20, 4);
  Put(palette, kGleam, 200, 252, 200);
  Put(palette, kWhite, 252, 252, 252);
  return palette;
}

}  // namespace vurmat::pictures
