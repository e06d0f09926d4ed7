#include "backdrops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "dither.h"
#include "noise.h"
#include "shapes.h"
#include "show_palette.h"

namespace vurmat::pictures {
namespace {

constexpr double kPi = std::numbers::pi;

// The plain background's glow peaks at this level of kLeaf: bright enough for a dozen distinct
// shades, dark enough that the darkest slide colour stands out over it.
constexpr double kGlowPeak = 0.22;

// The text area of the slides: rows 25 to 170 stay calm.
constexpr int kCalmTop = 25;
constexpr int kCalmBottom = 170;

// Level of the plasma, 0..1: a sum of slow waves.
double Plasma(double x, double y) {
  const double a = std::sin(x * 0.041 + 1.3 * std::sin(y * 0.029));
  const double b = std::sin(y * 0.053 + x * 0.012 + 0.7);
  const double c = std::sin(std::hypot(x - 230.0, y - 60.0) * 0.058);
  const double d = std::sin(std::hypot(x - 60.0, y - 150.0) * 0.047 + 2.0);
  return (a + b + c + d + 4.0) / 8.0;
}

// The night sky: the plasma, darkest at the top, a faint glow towards the horizon.
void DrawSky(IndexedImage& image) {
  for (int y = 0; y < image.height; ++y) {
    const double glow = std::clamp((y - 70.0) / 110.0, 0.0, 1.0);
    for (int x = 0; x < image.width; ++x) {
      const double level = 0.05 + 0.11 * Plasma(x, y) + 0.10 * glow * glow;
      image.Set(x, y, kSea.Dithered(level, x, y));
    }
  }
}

// Dim stars scattered over the upper sky, one pixel each.
void DrawStars(IndexedImage& image) {
  Noise noise(0x2545f491u);
  for (int i = 0; i < 70; ++i) {
    const int x = static_cast<int>(noise.Uniform(0.0, kScreenWidth));
    const int y = static_cast<int>(noise.Uniform(24.0, 135.0));
    const double brightness = noise.Uniform(0.0, 1.0);
    image.Set(x, y, kSea.Nearest(0.30 + 0.25 * brightness * brightness));
  }
}

// A faint ringed planet in the upper right, kept dim so that text reads over it.
void DrawPlanet(IndexedImage& image) {
  constexpr double cx = 246.0, cy = 70.0, r = 30.0;
  const Field ring = Subtract(Ellipse(cx, cy + 2.0, 52.0, 9.0), Ellipse(cx, cy + 2.0, 40.0, 5.5));
  const Field ring_front = Intersect(ring, [=](double, double y) { return cy + 2.0 - y; });
  Material dust;
  dust.ramp = kSea;
  dust.dark = 0.10;
  dust.light = 0.26;
  dust.bevel_px = 2.0;
  dust.shine = 0.0;
  PaintLit(image, ring, dust);
  Material globe;
  globe.ramp = kSea;
  globe.dark = 0.06;
  globe.light = 0.30;
  globe.bevel_px = r;
  globe.shine = 0.04;
  PaintLit(image, Circle(cx, cy, r), globe);
  PaintLit(image, ring_front, dust);
}

// Two ranges of rolling hills along the bottom, the far one paler.
void DrawHills(IndexedImage& image) {
  for (int x = 0; x < image.width; ++x) {
    const double far_top =
        146.0 + 7.0 * std::sin(x * 0.021 + 0.4) + 4.0 * std::sin(x * 0.057 + 1.9);
    const double near_top = 162.0 + 6.0 * std::sin(x * 0.034 + 2.6) + 3.0 * std::sin(x * 0.083);
    for (int y = 0; y < image.height; ++y) {
      if (y >= near_top) {
        const double depth = std::clamp((y - near_top) / 20.0, 0.0, 1.0);
        image.Set(x, y, kLeaf.Dithered(0.20 - 0.10 * depth, x, y));
      } else if (y >= far_top) {
        const double depth = std::clamp((y - far_top) / 20.0, 0.0, 1.0);
        image.Set(x, y, kSea.Dithered(0.24 - 0.08 * depth, x, y));
      }
    }
  }
}

// A horizontal copper bar: a cosine profile from dark edges to a bright middle, one colour per row.
void DrawCopperBar(IndexedImage& image, int top, int bottom, Ramp ramp) {
  const double middle = (top + bottom) / 2.0;
  const double half = (bottom - top + 1) / 2.0;
  for (int y = top; y <= bottom; ++y) {
    const double u = (y + 0.5 - middle - 0.5) / half;
    const double level = 0.12 + 0.84 * std::cos(std::clamp(u, -1.0, 1.0) * kPi / 2);
    for (int x = 0; x < image.width; ++x) image.Set(x, y, ramp.Nearest(level));
  }
  for (int x = 0; x < image.width; ++x) {
    image.Set(x, top - 1, kInk);
    image.Set(x, bottom + 1, kInk);
  }
}

// A worm of shaded segments crawling left along the top bar, its head at the left.
void DrawBarWorm(IndexedImage& image) {
  Material body;
  body.ramp = kMoss;
  body.dark = 0.10;
  body.light = 0.92;
  body.shine = 0.30;
  constexpr int kSegments = 17;
  constexpr double kHeadX = 112.0;
  for (int i = kSegments - 1; i >= 0; --i) {
    const double cx = kHeadX + i * 6.5;
    const double cy = 11.5 - 2.0 * std::sin(i * 0.55);
    const double r = i == 0 ? 8.5 : 7.2 - 0.22 * i;
    const Field segment = Circle(cx, cy, r);
    PaintOutline(image, segment, 1.0, kInk);
    body.bevel_px = r;
    PaintLit(image, segment, body);
  }
  // Eye and a grin on the head.
  PaintFlat(image, Circle(kHeadX - 2.0, 8.5, 2.6), kInk);
  PaintFlat(image, Circle(kHeadX - 2.0, 8.5, 1.8), kGleam);
  PaintFlat(image, Circle(kHeadX - 2.8, 8.7, 0.9), kInk);
  const Field grin = Subtract(Circle(kHeadX - 3.0, 11.0, 4.5), Circle(kHeadX - 3.0, 9.8, 4.6));
  PaintFlat(image, Intersect(grin, [=](double x, double) { return x - kHeadX; }), kInk);
}

// Grass blades along the bottom edge, leaning a little, lit from the upper left.
void DrawGrass(IndexedImage& image) {
  Material blade;
  blade.ramp = kLeaf;
  blade.dark = 0.25;
  blade.light = 0.95;
  blade.bevel_px = 2.0;
  blade.shine = 0.2;
  Noise noise(0x6c8e9cf5u);
  for (int i = 0; i < 110; ++i) {
    const double x = noise.Uniform(-4.0, 324.0);
    // Mostly short tufts, every fourth blade taller.
    const double tip_y =
        i % 4 == 0 ? noise.Uniform(kCalmBottom + 2.0, 182.0) : noise.Uniform(184.0, 194.0);
    const double lean = noise.Uniform(-8.0, 8.0);
    const Field shape = Capsule({x, 202.0}, noise.Uniform(1.6, 2.6), {x + lean, tip_y}, 0.4);
    PaintOutline(image, shape, 1.0, kInk);
    PaintLit(image, shape, blade);
  }
}

}  // namespace

IndexedImage DrawBackdrop() {
  IndexedImage image(kScreenWidth, kScreenHeight, kTransparent);
  DrawSky(image);
  DrawStars(image);
  DrawPlanet(image);
  DrawHills(image);
  DrawCopperBar(image, 3, 20, kLeaf);
  DrawBarWorm(image);
  DrawCopperBar(image, 180, 196, kLeaf);
  DrawGrass(image);
  return image;
}

IndexedImage DrawPlainBackground() {
  // The glow's entries: kLeaf from black up to kGlowPeak, without the neighbours the DAC's six
  // bits show as the same colour, so that every dither step is a visible one.
  const std::array<uint8_t, 768> palette = ShowPalette();
  const auto shown = [&](uint8_t index) {
    return (palette[3 * index] >> 2) << 12 | (palette[3 * index + 1] >> 2) << 6 |
           palette[3 * index + 2] >> 2;
  };
  std::vector<uint8_t> steps;
  for (uint8_t index = kLeaf.first; index <= kLeaf.Nearest(kGlowPeak); ++index) {
    if (steps.empty() || shown(index) != shown(steps.back())) steps.push_back(index);
  }
  const double top = static_cast<double>(steps.size() - 1);
  IndexedImage image(kScreenWidth, kScreenHeight, kTransparent);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Distances are on the 4:3 screen: rows count 1.2 times columns.
      const double dx = (x - 160.0) / 200.0;
      const double dy = (y - 80.0) * kPixelAspect / 170.0;
      const double position = top * std::exp(-1.6 * (dx * dx + dy * dy));
      int step = static_cast<int>(std::floor(position));
      if (position - step > BayerThreshold(x, y)) ++step;
      image.Set(x, y, steps[static_cast<size_t>(std::min(step, static_cast<int>(top)))]);
    }
  }
  return image;
}

}  // namespace vurmat::pictures
