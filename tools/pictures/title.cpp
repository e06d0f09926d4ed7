#include "title.h"

#include <algorithm>
#include <cmath>

#include "shapes.h"
#include "show_palette.h"

namespace vurmat::pictures {
namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 120;
constexpr double kMarginPx = 4.0;
constexpr double kShadowPx = 3.0;
// "vurmat" fills the width; "ilkat" below it, right-aligned, leaves room for the worm's head.
constexpr double kLineGapPx = 6.0;

// The worm's spine from tail (t = 0, lower right) to head (t = 1, left, looking up).
Point Spine(double t) {
  if (t < 0.7) {
    const double u = t / 0.7;
    return {226.0 - 176.0 * u, 105.0 + 3.0 * std::sin(u * 9.0)};
  }
  const double a = (t - 0.7) / 0.3 * 2.2;  // a quarter and more of a turn up to the left
  return {50.0 - 26.0 * std::sin(a), 105.0 - 34.0 * (1.0 - std::cos(a)) / 1.6};
}

void DrawWorm(IndexedImage& image) {
  Material skin;
  skin.ramp = kLeaf;
  skin.dark = 0.18;
  skin.light = 0.92;
  skin.shine = 0.35;
  constexpr int kSegments = 34;
  for (int i = 0; i < kSegments; ++i) {
    const double t = static_cast<double>(i) / (kSegments - 1);
    const Point p = Spine(t);
    const double r = 4.5 + 7.0 * std::sqrt(t);
    const Field segment = Circle(p.x, p.y, r);
    skin.bevel_px = r;
    // Every other ring a shade darker.
    skin.light = i % 2 == 0 ? 0.92 : 0.80;
    PaintOutline(image, segment, 1.0, kInk);
    PaintLit(image, segment, skin);
  }
  const Point head = Spine(1.0);
  for (double side : {-5.0, 5.0}) {
    PaintFlat(image, Ellipse(head.x + side, head.y - 4.0, 3.6, 4.2), kInk);
    PaintFlat(image, Ellipse(head.x + side, head.y - 4.0, 2.7, 3.3), kGleam);
    PaintFlat(image, Circle(head.x + side + 1.0, head.y - 5.0, 1.3), kInk);
  }
  const Field smile =
      Subtract(Circle(head.x, head.y + 1.0, 5.0), Circle(head.x, head.y - 0.5, 5.2));
  PaintFlat(image, Intersect(smile, [=](double, double y) { return head.y + 1.5 - y; }), kInk);
}

// Places a line of text at `scale` pixels per font unit with its left edge at x and its
// baseline at y.
Contours Line(const OutlineFont& font, std::u32string_view text, double scale, double x, double y) {
  const Contours glyphs = LaidOutText(font, text, 0.0);
  Affine place{};
  place.xx = scale;
  // Rows are 1.2 times as tall as columns are wide: the letters take 5/6 as many rows.
  place.yy = -scale / kPixelAspect;
  place.dx = x - scale * BoundsOf(glyphs).x_min;
  place.dy = y;
  return Transformed(glyphs, place);
}

}  // namespace

IndexedImage DrawTitle(const OutlineFont& font) {
  const Bounds first = BoundsOf(LaidOutText(font, U"vurmat", 0.0));
  const Bounds second = BoundsOf(LaidOutText(font, U"ilkat", 0.0));
  const double scale = (kWidth - 2 * kMarginPx - kShadowPx) / (first.x_max - first.x_min);
  const double rows = scale / kPixelAspect;
  const double baseline1 = kMarginPx + 2.0 + rows * first.y_max;
  const double baseline2 = baseline1 + kLineGapPx + rows * second.y_max;
  Contours text = Line(font, U"vurmat", scale, kMarginPx, baseline1);
  const Contours line2 =
      Line(font, U"ilkat", scale,
           kWidth - kMarginPx - kShadowPx - scale * (second.x_max - second.x_min), baseline2);
  text.insert(text.end(), line2.begin(), line2.end());
  const Field letters = Grown(FieldOfContours(text, kWidth, kHeight, 4), 1.0);

  IndexedImage image(kWidth, kHeight, kTransparent);
  PaintFlat(image, Grown(Shifted(letters, kShadowPx, kShadowPx / kPixelAspect), 1.0),
            kLeaf.Nearest(0.12));
  PaintOutline(image, letters, 3.0, kMoss.Nearest(0.45));
  PaintOutline(image, letters, 2.0, kInk);
  Material lime;
  lime.ramp = kMoss;
  lime.dark = 0.25;
  lime.light = 0.98;
  lime.bevel_px = 5.0;
  lime.shine = 0.45;
  // Lighter at the top of each line, deeper towards its baseline.
  lime.tint = [=](double, double y) {
    const double base = y < baseline1 + 2.0 ? baseline1 : baseline2;
    return 0.12 - 0.25 * std::clamp((y - (base - 40.0)) / 40.0, 0.0, 1.0);
  };
  PaintLit(image, letters, lime);
  DrawWorm(image);
  return image;
}

}  // namespace vurmat::pictures
