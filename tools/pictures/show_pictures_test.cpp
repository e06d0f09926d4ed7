// How the pictures look on the 4:3 screen, measured on what the generator draws.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "backdrops.h"
#include "show_palette.h"
#include "singer.h"

namespace vurmat::pictures {
namespace {

constexpr double kShownPixelHeight = 1.2;  // 320 x 200 shown at 4:3

// The pixels 4-connected to the seed whose index passes the test.
template <typename Pred>
std::vector<std::pair<int, int>> Region(const IndexedImage& image, int x0, int y0, Pred in) {
  std::vector<std::pair<int, int>> region, todo{{x0, y0}};
  std::vector<bool> seen(image.pixels.size());
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    if (!image.Contains(x, y) || seen[static_cast<size_t>(y) * image.width + x]) continue;
    seen[static_cast<size_t>(y) * image.width + x] = true;
    if (!in(image.At(x, y))) continue;
    region.emplace_back(x, y);
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
      todo.emplace_back(x + dx, y + dy);
  }
  return region;
}

// Height over width of a filled region as the screen shows it, from its second moments (an
// ellipse's variance along an axis is a quarter of its semi-axis squared), corrected for the
// pixels' own extent.
double ShownAspect(const std::vector<std::pair<int, int>>& region) {
  double sx = 0, sy = 0, sxx = 0, syy = 0;
  for (const auto& [x, y] : region) {
    sx += x;
    sy += y;
    sxx += static_cast<double>(x) * x;
    syy += static_cast<double>(y) * y;
  }
  const double n = static_cast<double>(region.size());
  const double var_x = sxx / n - (sx / n) * (sx / n) + 1.0 / 12;
  const double var_y = syy / n - (sy / n) * (sy / n) + 1.0 / 12;
  return std::sqrt(var_y) * kShownPixelHeight / std::sqrt(var_x);
}

TEST(ShowPictures, TheMicrophoneIsRoundOnTheScreen) {
  const IndexedImage singer = DrawSinger();
  // The grille: metal inside its dark outline, around (92, 67).
  const auto grille = Region(singer, 92, 67, [](uint8_t index) {
    return index >= kPale.first && index < kPale.first + kPale.count;
  });
  ASSERT_GT(grille.size(), 100u);
  ASSERT_LT(grille.size(), 400u);  // the outline keeps the handle out
  EXPECT_NEAR(ShownAspect(grille), 1.0, 0.05);
}

// The colour the DAC shows for an entry, as relative luminance (sRGB).
double Luminance(const std::array<uint8_t, 768>& palette, uint8_t index) {
  double y = 0;
  const double weight[3] = {0.2126, 0.7152, 0.0722};
  for (int c = 0; c < 3; ++c) {
    const double v = (palette[3 * index + c] >> 2) / 63.0;
    y += weight[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
  }
  return y;
}

TEST(ShowPictures, ThePlainBackgroundGlowsInManyShadesBelowEveryTextColour) {
  const IndexedImage plain = DrawPlainBackground();
  const std::array<uint8_t, 768> palette = ShowPalette();
  std::set<int> shown;
  double brightest = 0;
  for (const uint8_t index : plain.pixels) {
    shown.insert((palette[3 * index] >> 2) << 12 | (palette[3 * index + 1] >> 2) << 6 |
                 palette[3 * index + 2] >> 2);
    brightest = std::max(brightest, Luminance(palette, index));
  }
  EXPECT_GE(shown.size(), 9u);
  EXPECT_GT(brightest, 0.01);  // not plain black
  // Every slide colour, the darkest first step too, keeps a contrast of 2.25:1 or more.
  for (int step = 0; step < kTextSteps; ++step) {
    const double text = Luminance(palette, static_cast<uint8_t>(kTextFirst + step));
    EXPECT_GE((text + 0.05) / (brightest + 0.05), 2.25) << "colour " << kTextFirst + step;
  }
}

}  // namespace
}  // namespace vurmat::pictures
