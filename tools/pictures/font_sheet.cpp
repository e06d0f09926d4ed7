#include "font_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "show_palette.h"

namespace vurmat::pictures {
namespace {

// Vertical metrics in rows of the cell: the baseline is the top edge of row 24, the x-height
// spans 15 rows, so ascenders reach row 3 and descenders row 29; a line of text is 28 rows.
constexpr double kBaselineRow = 24.0;
constexpr double kXHeightRows = 15.0;
// Letters are narrowed to this fraction of their drawn width, and no glyph is wider than the
// cell less one column, which keeps a gap between neighbours. Glyphs are centred on the middle
// of those 13 columns.
constexpr double kNarrowing = 0.78;
constexpr double kMostInkColumns = 13.0;
constexpr double kCentreColumn = kMostInkColumns / 2.0;
// The outline is thickened by up to these pixels on each side (sideways and up and down), by
// adding shifted copies of it: under the nonzero rule the copies fill their union. A glyph
// squeezed to fit the cell (m, w) is thickened less, in proportion, to keep its counters open.
constexpr double kBoldSideways = 0.4;
constexpr double kBoldUpDown = 0.0;
// Coverage from 8 x 8 samples; a pixel at least this full is ink.
constexpr int kSamples = 8;
constexpr double kInkCoverage = 0.5;
// Horizontal placements tried, in eighths of a pixel either side of centred.
constexpr int kShiftSteps = 4;

struct Placed {
  std::vector<double> coverage;
  double crispness = 0.0;
};

Placed Place(const Contours& glyph, const Bounds& bounds, double sx, double sy, double bold,
             double shift_px) {
  Affine to_cell{};
  to_cell.xx = sx;
  to_cell.dx = kCentreColumn - sx * (bounds.x_min + bounds.x_max) / 2.0 + shift_px;
  to_cell.yy = -sy;
  to_cell.dy = kBaselineRow;
  const Contours in_cell = Transformed(glyph, to_cell);
  // Glyphs that would leave the cell at the bottom (the underscore) are lifted into it.
  const double overhang = BoundsOf(in_cell).y_max + kBoldUpDown - kGlyphHeight;
  Contours thick;
  for (const Point shift : {Point{bold * kBoldSideways, 0.0}, Point{-bold * kBoldSideways, 0.0},
                            Point{0.0, bold * kBoldUpDown}, Point{0.0, -bold * kBoldUpDown}}) {
    Affine move{};
    move.yy = 1.0;
    move.dx = shift.x;
    move.dy = shift.y - std::max(0.0, overhang);
    const Contours copy = Transformed(in_cell, move);
    thick.insert(thick.end(), copy.begin(), copy.end());
  }
  Placed placed;
  placed.coverage = Coverage(thick, kGlyphWidth, kGlyphHeight, kSamples);
  for (double c : placed.coverage) placed.crispness += std::abs(c - 0.5);
  return placed;
}

// The ink colour by row, a light green at the top to a deeper one at the bottom (the slides
// only test for nonzero).
uint8_t InkOfRow(int row) {
  return kLeaf.Nearest(0.98 - 0.35 * row / (kGlyphHeight - 1));
}

}  // namespace

IndexedImage DrawFontSheet(const OutlineFont& font) {
  const double sy = kXHeightRows / BoundsOf(font.Glyph(U'x')).y_max;
  IndexedImage sheet(kFontSheetWidth, kGlyphHeight, kTransparent);
  for (int g = 0; g < kGlyphCount; ++g) {
    const Contours glyph = font.Glyph(kFontOrder[g]);
    const Bounds bounds = BoundsOf(glyph);
    const double drawn_width = bounds.x_max - bounds.x_min;
    const double sx =
        std::min(sy * kNarrowing, (kMostInkColumns - 2 * kBoldSideways) / drawn_width);
    const double bold = sx / (sy * kNarrowing);
    // Snap stems to the pixel grid: the placement whose coverage is closest to all-or-nothing.
    Placed best;
    int best_shift = 0;
    for (int step = -kShiftSteps; step <= kShiftSteps; ++step) {
      Placed placed = Place(glyph, bounds, sx, sy, bold, step / 8.0);
      const bool better = placed.crispness > best.crispness + 1e-9 ||
                          (std::abs(placed.crispness - best.crispness) <= 1e-9 &&
                           std::abs(step) < std::abs(best_shift));
      if (step == -kShiftSteps || better) {
        best = std::move(placed);
        best_shift = step;
      }
    }
    int ink_pixels = 0;
    for (int r = 0; r < kGlyphHeight; ++r) {
      for (int k = 0; k < kGlyphWidth; ++k) {
        if (best.coverage[static_cast<size_t>(r) * kGlyphWidth + k] >= kInkCoverage) {
          sheet.Set(kGlyphWidth * g + k, r, InkOfRow(r));
          ++ink_pixels;
        }
      }
    }
    if (ink_pixels == 0)
      throw std::runtime_error("the font draws nothing for glyph " + std::to_string(g));
  }
  return sheet;
}

}  // namespace vurmat::pictures
