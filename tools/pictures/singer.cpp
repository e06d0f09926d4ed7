#include "singer.h"

#include <cmath>

#include "shapes.h"
#include "show_palette.h"

namespace vurmat::pictures {
namespace {

constexpr int kWidth = 168;
constexpr int kHeight = 176;

Material Lit(Ramp ramp, double dark, double light, double bevel_px, double shine) {
  Material m;
  m.ramp = ramp;
  m.dark = dark;
  m.light = light;
  m.bevel_px = bevel_px;
  m.shine = shine;
  return m;
}

// Paints a shape with a one-pixel dark outline.
void Part(IndexedImage& image, const Field& shape, const Material& material) {
  PaintOutline(image, shape, 1.0, kInk);
  PaintLit(image, shape, material);
}

void DrawHair(IndexedImage& image) {
  // Curls around the top and sides of the head, each a lit ball.
  const Material curls = Lit(kLeaf, 0.10, 0.70, 7.0, 0.25);
  Field hair = Circle(70.0, 49.0, 31.0);
  for (int i = 0; i < 14; ++i) {
    const double a = -3.4 + i * 0.26 * 2.0 * 1.15;
    hair = Union(hair,
                 Circle(70.0 + 32.0 * std::cos(a), 51.0 + 32.0 * std::sin(a) / kPixelAspect, 11.0));
  }
  Part(image, hair, curls);
}

void DrawBody(IndexedImage& image) {
  const Material skin = Lit(kMoss, 0.30, 0.95, 5.0, 0.25);
  Part(image, Union(Capsule({70, 74}, 8, {70, 92}, 8.5), Polygon({{56, 92}, {84, 92}, {70, 112}})),
       skin);
  const Material dress = Lit(kSea, 0.15, 0.80, 8.0, 0.2);
  const Field body = Polygon({{46, 96}, {94, 96}, {118, 176}, {20, 176}});
  const Field shoulders = Ellipse(70.0, 106.0, 28.0, 16.0);
  const Field neckline = Polygon({{58, 90}, {82, 90}, {70, 110}});
  Part(image, Subtract(Union(body, shoulders), neckline), dress);
  // A string of pearls around the neck.
  for (int i = 0; i <= 8; ++i) {
    const double a = 0.35 + i * (3.14159 - 0.7) / 8.0;
    const Field pearl = Circle(70.0 + 13.0 * std::cos(a), 91.0 + 10.0 * std::sin(a), 2.0);
    PaintOutline(image, pearl, 1.0, kInk);
    PaintLit(image, pearl, Lit(kPale, 0.35, 1.0, 2.0, 0.6));
  }
  // The free arm raised in a singer's gesture, palm open.
  Part(image, Capsule({50, 104}, 6.5, {30, 134}, 5.5), dress);
  Part(image, Capsule({30, 134}, 5.0, {20, 108}, 4.5), skin);
  Part(image, Union(Ellipse(19.0, 101.0, 6.0, 7.5), Capsule({14, 104}, 2.0, {9, 98}, 1.8)), skin);
}

void DrawFace(IndexedImage& image) {
  const Material skin = Lit(kMoss, 0.30, 0.95, 9.0, 0.3);
  Part(image, Ellipse(70.0, 57.0, 22.0, 28.0), skin);
  // Rosy (lighter) cheeks.
  for (double cx : {57.0, 83.0}) {
    PaintLit(image, Ellipse(cx, 62.0, 4.5, 3.0), Lit(kMoss, 0.55, 1.0, 3.0, 0.1));
  }
  // Closed, happy eyes: short dark arcs, with brows above.
  for (double cx : {61.0, 79.0}) {
    const Field arc = Subtract(Circle(cx, 52.0, 5.0), Circle(cx, 54.5, 4.8));
    PaintFlat(image,
              Intersect(arc, Polygon({{cx - 6, 44}, {cx + 6, 44}, {cx + 6, 53}, {cx - 6, 53}})),
              kInk);
    PaintFlat(image, Capsule({cx - 4.0, 43.5}, 0.9, {cx + 4.0, 42.5}, 0.9), kLeaf.Nearest(0.2));
  }
  // Nose and the singing mouth.
  PaintFlat(image, Capsule({70.5, 56.0}, 0.8, {72.0, 60.0}, 0.9), kMoss.Nearest(0.35));
  PaintFlat(image, Ellipse(72.0, 68.5, 6.0, 7.0), kInk);
  PaintFlat(image, Ellipse(72.0, 71.5, 4.0, 2.5), kLeaf.Nearest(0.45));
  // Hoop earrings.
  for (double cx : {49.0, 91.0}) {
    const Field hoop = Subtract(Circle(cx, 68.0, 4.0), Circle(cx, 68.0, 2.4));
    PaintOutline(image, hoop, 1.0, kInk);
    PaintLit(image, hoop, Lit(kPale, 0.40, 1.0, 1.0, 0.6));
  }
}

void DrawMicrophone(IndexedImage& image) {
  const Material metal = Lit(kPale, 0.15, 0.90, 3.0, 0.5);
  // Stand with a tripod foot.
  Part(image, Capsule({134, 172}, 2, {134, 92}, 2), metal);
  Part(image, Capsule({134, 170}, 2, {118, 175}, 1.5), metal);
  Part(image, Capsule({134, 170}, 2, {152, 175}, 1.5), metal);
  Part(image, Capsule({134, 94}, 2, {104, 82}, 2), metal);
  // Handle and grille.
  Part(image, Capsule({104, 82}, 3.5, {96, 72}, 4.5), metal);
  Part(image, Circle(92.0, 67.0, 7.5), Lit(kPale, 0.10, 0.75, 7.5, 0.6));
  // The arm in its sleeve and the hand gripping the handle.
  const Material skin = Lit(kMoss, 0.30, 0.95, 4.0, 0.25);
  Part(image, Capsule({92, 104}, 6.5, {110, 126}, 6), Lit(kSea, 0.15, 0.80, 6.0, 0.2));
  Part(image, Capsule({110, 126}, 5.5, {104, 86}, 5), skin);
  Part(image, Circle(102.0, 80.0, 6.0), skin);
}

// An eighth note: a tilted head, a stem and a curved flag.
void DrawNote(IndexedImage& image, double x, double y) {
  const Field head = Ellipse(x, y, 4.5, 3.2);
  const Field stem = Capsule({x + 3.5, y - 1}, 1.0, {x + 3.5, y - 17}, 1.0);
  const Field flag = Union(Capsule({x + 3.5, y - 17}, 1.3, {x + 9, y - 11}, 1.0),
                           Capsule({x + 9, y - 11}, 1.0, {x + 8, y - 6}, 0.8));
  const Field note = Union(head, Union(stem, flag));
  PaintOutline(image, note, 1.0, kInk);
  PaintFlat(image, note, kGleam);
}

}  // namespace

IndexedImage DrawSinger() {
  IndexedImage image(kWidth, kHeight, kTransparent);
  DrawHair(image);
  DrawBody(image);
  DrawFace(image);
  DrawMicrophone(image);
  DrawNote(image, 128.0, 30.0);
  DrawNote(image, 150.0, 52.0);
  DrawNote(image, 136.0, 76.0);
  return image;
}

}  // namespace vurmat::pictures
