// Glyph outlines from a font file, flattened to polygons, and their rasterisation to coverage.
//
// FreeType only parses the font: outlines are loaded unscaled and unhinted, and the scan
// conversion is our own, so the pictures depend on the font's outline data alone.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vurmat::pictures {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// Closed polygons (the last point joins the first); the nonzero rule fills them.
using Contours = std::vector<std::vector<Point>>;

// Maps font units (y up) to pixels (y down): px = xx * x + xy * y + dx, py = yx * x + yy * y + dy.
struct Affine {
  double xx = 1.0;
  double xy = 0.0;
  double dx = 0.0;
  double yx = 0.0;
  double yy = -1.0;
  double dy = 0.0;

  Point Apply(Point p) const { return {xx * p.x + xy * p.y + dx, yx * p.x + yy * p.y + dy}; }
};

struct Bounds {
  double x_min = 0.0;
  double y_min = 0.0;
  double x_max = 0.0;
  double y_max = 0.0;
};

class OutlineFont {
 public:
  // Opens the font file. Throws std::runtime_error if it cannot be read.
  explicit OutlineFont(const std::string& path);
  ~OutlineFont();
  OutlineFont(const OutlineFont&) = delete;
  OutlineFont& operator=(const OutlineFont&) = delete;

  int UnitsPerEm() const;
  // Returns the glyph of a Unicode code point in font units, curves split into straight pieces.
  // Throws std::runtime_error if the font has no such glyph.
  Contours Glyph(char32_t code) const;
  // Returns the advance width of the glyph in font units.
  double Advance(char32_t code) const;

 private:
  struct Library;
  std::unique_ptr<Library> library_;
};

// Returns the glyphs of text set side by side from x = 0 by their advances plus extra_units.
Contours LaidOutText(const OutlineFont& font, std::u32string_view text, double extra_units);

// Returns the bounding box of the contours' points (zero box for no points).
Bounds BoundsOf(const Contours& contours);

// Returns the contours with every point mapped by the transform.
Contours Transformed(const Contours& contours, const Affine& transform);

// Returns the fraction 0..1 of each pixel of a width x height grid covered by the contours
// (already in pixel coordinates), from samples x samples points per pixel.
std::vector<double> Coverage(const Contours& contours, int width, int height, int samples);

}  // namespace vurmat::pictures
