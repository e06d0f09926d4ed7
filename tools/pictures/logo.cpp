#include "logo.h"

#include <cmath>

#include "shapes.h"
#include "show_palette.h"

namespace vurmat::pictures {
namespace {

constexpr int kWidth = 188;
constexpr double kMarginPx = 6.0;
constexpr double kShadowPx = 4.0;
constexpr double kSwooshGapPx = 9.0;

// A chrome band: light sky above the letters' middle, a dark horizon, rising light below.
double Chrome(double y, double top, double bottom) {
  const double u = (y - top) / (bottom - top);
  if (u < 0.52) return 0.30 - 0.75 * u;
  return -0.55 + 1.3 * (u - 0.52);
}

// A four-pointed sparkle of flat highlight pixels.
void Sparkle(IndexedImage& image, int cx, int cy, int arm) {
  for (int i = -arm; i <= arm; ++i) {
    const uint8_t index = std::abs(i) <= arm / 3 ? kWhite : kGleam;
    image.Set(cx + i, cy, index);
    image.Set(cx, cy + i, index);
  }
  image.Set(cx - 1, cy - 1, kGleam);
  image.Set(cx + 1, cy - 1, kGleam);
  image.Set(cx - 1, cy + 1, kGleam);
  image.Set(cx + 1, cy + 1, kGleam);
}

}  // namespace

IndexedImage DrawLogo(const OutlineFont& font) {
  const Contours text = LaidOutText(font, U"Brx.", -40.0);
  const Bounds b = BoundsOf(text);
  const double scale = (kWidth - 2 * kMarginPx - kShadowPx) / (b.x_max - b.x_min);
  Affine place{};
  place.xx = scale;
  // Rows are 1.2 times as tall as columns are wide: the letters take 5/6 as many rows.
  place.yy = -scale / kPixelAspect;
  place.dx = kMarginPx - scale * b.x_min;
  place.dy = kMarginPx + place.yy * -b.y_max;
  const double top = kMarginPx;
  const double bottom = kMarginPx + scale * (b.y_max - b.y_min) / kPixelAspect;
  // Below the letters runs a swoosh, a bar tapering to both ends.
  const double swoosh_y = bottom + kSwooshGapPx;
  const int height = static_cast<int>(std::ceil(swoosh_y + 4.5 + kShadowPx + 3.0));
  const Contours letters = Transformed(text, place);
  // Thickened a little, so that the serifs and hairlines hold their bevel.
  const Field shape = Grown(FieldOfContours(letters, kWidth, height, 4), 1.2);
  const Field swoosh = Union(Capsule({14.0, swoosh_y + 1.0}, 1.0, {96.0, swoosh_y}, 5.4),
                             Capsule({96.0, swoosh_y}, 5.4, {kWidth - 10.0, swoosh_y - 3.0}, 1.0));

  IndexedImage image(kWidth, height, kTransparent);
  const Field both = Union(shape, swoosh);
  PaintFlat(image, Grown(Shifted(both, kShadowPx, kShadowPx / kPixelAspect), 1.0),
            kLeaf.Nearest(0.12));
  PaintOutline(image, both, 3.0, kLeaf.Nearest(0.55));
  PaintOutline(image, both, 2.0, kInk);
  Material chrome;
  chrome.ramp = kLeaf;
  chrome.dark = 0.30;
  chrome.light = 0.95;
  chrome.bevel_px = 5.0;
  chrome.shine = 0.45;
  chrome.tint = [=](double, double y) { return Chrome(y, top, bottom); };
  PaintLit(image, shape, chrome);
  Material lime;
  lime.ramp = kMoss;
  lime.dark = 0.35;
  lime.light = 1.0;
  lime.bevel_px = 4.5;
  lime.shine = 0.5;
  PaintLit(image, swoosh, lime);
  Sparkle(image, 58, 12, 7);
  Sparkle(image, kWidth - 16, static_cast<int>(swoosh_y) - 4, 5);
  return image;
}

}  // namespace vurmat::pictures
