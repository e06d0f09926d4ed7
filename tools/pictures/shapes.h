// Shapes as signed distance fields (pixels; negative inside) and their lit painting.
#pragma once

#include <functional>
#include <vector>

#include "indexed_image.h"
#include "outline_font.h"
#include "show_palette.h"

namespace vurmat::pictures {

// The show's 320 x 200 pictures are seen at 4:3, so a pixel is 1.2 times as tall as it is wide.
inline constexpr double kPixelAspect = 1.2;

// A shape's signed distance at a point given in pixels (x in columns, y in rows), measured in
// display units, the width of a pixel: a circle of radius r spans 2r columns and 2r / 1.2 rows,
// and looks round on the screen. Positions are pixels, lengths (radii, widths) display units.
using Field = std::function<double(double x, double y)>;

Field Circle(double cx, double cy, double r);
// An ellipse; the distance is exact on the axes and close elsewhere.
Field Ellipse(double cx, double cy, double rx, double ry);
// A segment from a to b, radius ra at a and rb at b.
Field Capsule(Point a, double ra, Point b, double rb);
// A closed polygon (either winding).
Field Polygon(std::vector<Point> points);
Field Union(Field a, Field b);
Field Subtract(Field a, Field b);
Field Intersect(Field a, Field b);
// The field grown (positive) or shrunk (negative) by the given pixels.
Field Grown(Field a, double px);
Field Shifted(Field a, double dx, double dy);

// A field from contours already in pixel coordinates of a width x height picture, computed from
// a mask of `scale` samples per display unit.
Field FieldOfContours(const Contours& contours, int width, int height, int scale);

// How a shape is lit: a pillow-like bevel of bevel_px (display units) at its edge, a light from
// the upper left.
struct Material {
  Ramp ramp = kLeaf;
  double dark = 0.05;   // level at no light
  double light = 0.95;  // level at full diffuse light
  double bevel_px = 4.0;
  double shine = 0.35;  // specular strength added to the level
  double gloss = 20.0;  // specular exponent
  // Optional extra level by position (a chrome band, a gradient).
  std::function<double(double x, double y)> tint;
};

// Paints the pixels whose centre lies inside the field with the lit material, dithered.
void PaintLit(IndexedImage& image, const Field& shape, const Material& material);
// Paints the pixels whose centre lies outside the field within width_px columns or rows of its
// edge with index.
void PaintOutline(IndexedImage& image, const Field& shape, double width_px, uint8_t index);
// Paints the pixels inside the field with one index.
void PaintFlat(IndexedImage& image, const Field& shape, uint8_t index);

}  // namespace vurmat::pictures
