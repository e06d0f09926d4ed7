/*
 * Loads glyph outlines through FreeType, flattens their curves into polygons in font units, and
 * scan-converts polygons into per-pixel coverage. A glyph request loads the glyph into the face's
 * one slot, then has FreeType walk the outline and call back with moves, lines and curves, which
 * collect in a Flattener. Text layout shifts these polygons along a pen; a caller then maps them
 * to pixel coordinates before asking for coverage. The slot is shared state even though the font's
 * methods are const, so each one that reads it loads its own glyph first.
 */
#include "outline_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vurmat::pictures {
namespace {

// Straight pieces per curve; the glyphs are drawn at most about 100 pixels tall.
constexpr int kCurvePieces = 16;

// Travels through FreeType's untyped user pointer. The callbacks receive control and end points
// but not the start of a segment, so at keeps the last end point for the curves to start from.
struct Flattener {
  Contours contours;
  Point at;
};

Point ToPoint(const FT_Vector* v) {
  return {static_cast<double>(v->x), static_cast<double>(v->y)};
}

// Opens a new contour. The other callbacks append to contours.back(), so they rely on FreeType
// starting each contour with a move. A nonzero return would abort the walk.
int MoveTo(const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  f->contours.emplace_back();
  f->at = ToPoint(to);
  f->contours.back().push_back(f->at);
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  f->at = ToPoint(to);
  f->contours.back().push_back(f->at);
  return 0;
}

// Evaluates the quadratic curve at t = 1/16 to 16/16. The start point is already in the contour,
// so i begins at 1; at i = 16 the weights are 0, 0, 1 and the piece ends exactly on p2. From (0,
// 0) with control (50, 100) to (100, 0), i = 8 gives (50, 50).
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  const Point p0 = f->at;
  const Point p1 = ToPoint(control);
  const Point p2 = ToPoint(to);
  for (int i = 1; i <= kCurvePieces; ++i) {
    const double t = static_cast<double>(i) / kCurvePieces;
    const double u = 1.0 - t;
    f->contours.back().push_back({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                                  u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
  }
  f->at = p2;
  return 0;
}

// The same stepping for a cubic; the four weights sum to 1, for example 1/8, 3/8, 3/8, 1/8 at i =
// 8.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  const Point p0 = f->at;
  const Point p1 = ToPoint(c1);
  const Point p2 = ToPoint(c2);
  const Point p3 = ToPoint(to);
  for (int i = 1; i <= kCurvePieces; ++i) {
    const double t = static_cast<double>(i) / kCurvePieces;
    const double u = 1.0 - t;
    const double a = u * u * u;
    const double b = 3 * u * u * t;
    const double c = 3 * u * t * t;
    const double d = t * t * t;
    f->contours.back().push_back(
        {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
  f->at = p3;
  return 0;
}

}  // namespace

struct OutlineFont::Library {
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  // The face goes first, because FT_Done_FreeType also releases the faces still open in the
  // library. The null checks cover a constructor that stopped halfway.
  ~Library() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  // Leaves the unscaled outline and metrics in face->glyph, where they last until the next load.
  // Index 0 is FreeType's answer for a code the font does not map.
  FT_UInt Load(char32_t code) const {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) throw std::runtime_error("font has no glyph for U+" + std::to_string(code));
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) !=
            0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      throw std::runtime_error("cannot load the outline of U+" + std::to_string(code));
    }
    return index;
  }
};

// library_ is complete before the body runs, so a throw below still destroys it and releases
// whatever was opened.
OutlineFont::OutlineFont(const std::string& path) : library_(std::make_unique<Library>()) {
  if (FT_Init_FreeType(&library_->library) != 0)
    throw std::runtime_error("FreeType failed to start");
  if (FT_New_Face(library_->library, path.c_str(), 0, &library_->face) != 0) {
    throw std::runtime_error("cannot open font " + path);
  }
  if (!FT_IS_SCALABLE(library_->face)) throw std::runtime_error("font has no outlines: " + path);
}

// Defined here because unique_ptr needs the complete Library type to delete it.
OutlineFont::~OutlineFont() = default;

int OutlineFont::UnitsPerEm() const {
  return library_->face->units_per_EM;
}

Contours OutlineFont::Glyph(char32_t code) const {
  library_->Load(code);
  FT_Outline_Funcs funcs{};
  funcs.move_to = &MoveTo;
  funcs.line_to = &LineTo;
  funcs.conic_to = &ConicTo;
  funcs.cubic_to = &CubicTo;
  Flattener flattener;
  if (FT_Outline_Decompose(&library_->face->glyph->outline, &funcs, &flattener) != 0) {
    throw std::runtime_error("cannot decompose the outline of U+" + std::to_string(code));
  }
  return flattener.contours;
}

double OutlineFont::Advance(char32_t code) const {
  library_->Load(code);
  return static_cast<double>(library_->face->glyph->metrics.horiAdvance);
}

Contours LaidOutText(const OutlineFont& font, std::u32string_view text, double extra_units) {
  Contours out;
  double pen = 0.0;
  for (char32_t code : text) {
    Affine at{};
    // Affine flips y by default; 1 keeps the text in font units with y up. With an advance of 600
    // and extra_units of -40, the second glyph starts at x = 560.
    at.yy = 1.0;
    at.dx = pen;
    const Contours glyph = Transformed(font.Glyph(code), at);
    out.insert(out.end(), glyph.begin(), glyph.end());
    pen += font.Advance(code) + extra_units;
  }
  return out;
}

Bounds BoundsOf(const Contours& contours) {
  // An inverted box, so that the first point replaces all four limits.
  Bounds b{1e300, 1e300, -1e300, -1e300};
  bool any = false;
  for (const auto& contour : contours) {
    for (const Point& p : contour) {
      b.x_min = std::min(b.x_min, p.x);
      b.y_min = std::min(b.y_min, p.y);
      b.x_max = std::max(b.x_max, p.x);
      b.y_max = std::max(b.y_max, p.y);
      any = true;
    }
  }
  return any ? b : Bounds{};
}

Contours Transformed(const Contours& contours, const Affine& transform) {
  Contours out = contours;
  for (auto& contour : out) {
    for (Point& p : contour) p = transform.Apply(p);
  }
  return out;
}

// Walks sample rows, finds where the edges cross each one and adds a weight for each sample
// inside. With samples = 4 a sample weighs 1/16, and the first row lies at y = 0.125.
std::vector<double> Coverage(const Contours& contours, int width, int height, int samples) {
  std::vector<double> coverage(static_cast<size_t>(width) * height, 0.0);
  const double weight = 1.0 / (samples * samples);
  struct Crossing {
    double x = 0.0;
    int winding = 0;
  };
  std::vector<Crossing> crossings;
  for (int sy = 0; sy < height * samples; ++sy) {
    const double y = (sy + 0.5) / samples;
    crossings.clear();
    for (const auto& contour : contours) {
      const size_t n = contour.size();
      for (size_t i = 0; i < n; ++i) {
        const Point& a = contour[i];
        const Point& b = contour[(i + 1) % n];
        // A level edge never crosses a sample row and would divide by zero below; this also skips
        // a repeated closing point.
        if (a.y == b.y) continue;
        // Half-open in y so that a vertex shared by two edges is counted once.
        const bool down = a.y < b.y;
        const double y0 = down ? a.y : b.y;
        const double y1 = down ? b.y : a.y;
        if (y < y0 || y >= y1) continue;
        const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        crossings.push_back({x, down ? 1 : -1});
      }
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
    // Going left to right, the running sum is the winding number of the span up to the next
    // crossing. A hole drawn against its outer contour brings 1 back to 0, while overlapping
    // glyphs of the same direction reach 2 and stay filled.
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += crossings[i].winding;
      if (winding == 0) continue;
      // Sample columns sx whose centre (sx + 0.5) / samples lies in [x_from, x_to).
      const int from = std::max(0, static_cast<int>(std::ceil(crossings[i].x * samples - 0.5)));
      const int to = std::min(width * samples,
                              static_cast<int>(std::ceil(crossings[i + 1].x * samples - 0.5)));
      const size_t row = static_cast<size_t>(sy / samples) * width;
      for (int sx = from; sx < to; ++sx) coverage[row + sx / samples] += weight;
    }
  }
  return coverage;
}

}  // namespace vurmat::pictures
