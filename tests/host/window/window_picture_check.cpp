// Compares a screenshot of the window with the raw frame of a headless run: the frame shown
// at 4:3 in the middle of the window, black bars around it.
// Usage: window_picture_check SCREENSHOT.png RAW_FRAME.png
// Prints what it found; exits 0 when they match, 1 when not, 2 on bad input.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/picture/png_file.h"
#include "host/picture/sharp_scale.h"

using namespace vurmat::host::picture;

namespace {

// The mean difference of the three components over a block of the screen, 0..255.
double BlockDifference(const RgbImage& a, const RgbImage& b, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb p = a.At(x, y);
      const Rgb q = b.At(x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
  return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SCREENSHOT.png RAW_FRAME.png\n", argv[0]);
    return 2;
  }
  std::string error;
  const auto screen = ReadPng(argv[1], &error);
  const auto raw = ReadPng(argv[2], &error);
  if (!screen || !raw) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  const bool graphics = raw->width == 320 && raw->height == 200;
  const Rect r = Fit43(Size{screen->width, screen->height});
  // What the window should show, at the size it shows it, in a screen-sized canvas.
  const RgbImage scaled = ScaleSharp(*raw, r.width, r.height);
  RgbImage expected(screen->width, screen->height);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) expected.Set(r.x + x, r.y + y, scaled.At(x, y));

  // Blocks of one text cell (9x16 raw dots) or of 4x4 graphics pixels, as shown.
  const int columns = 80;
  const int rows = graphics ? 50 : 25;
  double worst = 0;
  double total = 0;
  int worst_column = 0, worst_row = 0;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const int x0 = r.x + column * r.width / columns, x1 = r.x + (column + 1) * r.width / columns;
      const int y0 = r.y + row * r.height / rows, y1 = r.y + (row + 1) * r.height / rows;
      const double d = BlockDifference(*screen, expected, x0, y0, x1, y1);
      total += d;
      if (d > worst) worst = d, worst_column = column, worst_row = row;
    }
  const double mean = total / (columns * rows);
  // The bars must be black.
  double bars = 0;
  if (r.x > 0) bars = std::max(bars, BlockDifference(*screen, expected, 0, 0, r.x, screen->height));
  if (r.y > 0) bars = std::max(bars, BlockDifference(*screen, expected, 0, 0, screen->width, r.y));
  std::printf(
      "%s %dx%d shown in %dx%d at %d,%d: mean difference %.2f, worst block %.2f at (%d,%d), bars "
      "%.2f\n",
      graphics ? "mode 13h" : "mode 3", raw->width, raw->height, r.width, r.height, r.x, r.y, mean,
      worst, worst_column, worst_row, bars);
  // Scaling by the window's renderer differs from ours by rounding at edges; a wrong glyph or
  // colour in any block differs by far more.
  const bool match = mean < 2.0 && worst < 12.0 && bars < 1.0;
  return match ? 0 : 1;
}
