/*
 * Builds shapes as functions that give the signed distance at a point, combines them, and paints
 * them into an indexed image. The factories return closures holding copies of their inputs, so
 * fields can be nested and outlive their arguments. FieldOfContours instead turns outlines into a
 * mask, and DistanceTo and DistanceLine turn that into a grid of distances to look up. The
 * painters sample a field at pixel centres: PaintLit and PaintFlat write only where it is
 * negative, PaintOutline only where it is not, so fill and outline of one shape never overwrite
 * each other.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace vurmat::pictures {
namespace {

// Marks a cell with no target found yet. It is finite because DistanceLine subtracts two such
// values, which gives 0 where infinities would give NaN.
constexpr double kHuge = 1e20;

double Length(double x, double y) {
  return std::sqrt(x * x + y * y);
}

// Squared Euclidean distance transform of one line (Felzenszwalb and Huttenlocher).
void DistanceLine(const std::vector<double>& f, std::vector<double>& d) {
  const int n = static_cast<int>(f.size());
  // v lists, left to right, the cells whose parabolas f[p] + (x - p)^2 form the lowest curve; v[i]
  // is lowest between z[i] and z[i + 1]. The line needs at least one cell. With f = {kHuge, kHuge,
  // 0, kHuge}, d becomes {4, 1, 0, 1}.
  std::vector<int> v(n);
  std::vector<double> z(n + 1);
  int k = 0;
  v[0] = 0;
  z[0] = -kHuge;
  z[1] = kHuge;
  for (int q = 1; q < n; ++q) {
    const auto meet = [&](int p) {
      return ((f[q] + q * q) - (f[p] + p * p)) / (2.0 * q - 2.0 * p);
    };
    double s = meet(v[k]);
    // Drops parabolas that the new one undercuts from their start on. For values in 0..kHuge no
    // meeting point lies below about -kHuge / 2, so the loop stops at z[0] and k stays at 0 or
    // above.
    while (s <= z[k]) {
      --k;
      s = meet(v[k]);
    }
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = kHuge;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    d[q] = (q - v[k]) * (q - v[k]) + f[v[k]];
  }
}

// Returns the distance from each cell to the nearest cell where `target` is set.
std::vector<double> DistanceTo(const std::vector<bool>& target, int w, int h) {
  std::vector<double> grid(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < grid.size(); ++i) grid[i] = target[i] ? 0.0 : kHuge;
  std::vector<double> f(std::max(w, h));
  std::vector<double> d(std::max(w, h));
  // Columns first, then rows over the squared results; the root waits for the second pass, which
  // still adds squares. A target 3 columns and 4 rows away gives 16, then 25, then 5.
  for (int x = 0; x < w; ++x) {
    f.resize(h);
    d.resize(h);
    for (int y = 0; y < h; ++y) f[y] = grid[static_cast<size_t>(y) * w + x];
    DistanceLine(f, d);
    for (int y = 0; y < h; ++y) grid[static_cast<size_t>(y) * w + x] = d[y];
  }
  for (int y = 0; y < h; ++y) {
    f.assign(grid.begin() + static_cast<ptrdiff_t>(y) * w,
             grid.begin() + static_cast<ptrdiff_t>(y + 1) * w);
    d.resize(w);
    DistanceLine(f, d);
    for (int x = 0; x < w; ++x) grid[static_cast<size_t>(y) * w + x] = std::sqrt(d[x]);
  }
  return grid;
}

}  // namespace

Field Circle(double cx, double cy, double r) {
  return [=](double x, double y) { return Length(x - cx, (y - cy) * kPixelAspect) - r; };
}

Field Ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) {
    const double u = (x - cx) / rx;
    const double v = (y - cy) * kPixelAspect / ry;
    const double k = Length(u, v);
    // At the centre the gradient below would be 0 / 0; the nearest edge is the smaller radius
    // away.
    if (k == 0.0) return -std::min(rx, ry);
    // First-order distance: scaled radius over the gradient length.
    const double gradient = Length(u / rx, v / ry) / k;
    return (k - 1.0) / gradient;
  };
}

Field Capsule(Point a, double ra, Point b, double rb) {
  return [=](double x, double y) {
    const double bx = b.x - a.x;
    const double by = (b.y - a.y) * kPixelAspect;
    const double px = x - a.x;
    const double py = (y - a.y) * kPixelAspect;
    const double len2 = bx * bx + by * by;
    // t is the nearest point's place along the segment, and the radius is interpolated there:
    // radii 2 and 4 give 3 halfway. If a and b coincide, t is 0 and the shape is a circle of
    // radius ra.
    double t = len2 > 0.0 ? (px * bx + py * by) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return Length(px - t * bx, py - t * by) - (ra + (rb - ra) * t);
  };
}

Field Polygon(std::vector<Point> points) {
  return [pts = std::move(points)](double x, double y) {
    double best = kHuge;
    bool inside = false;
    const size_t n = pts.size();
    // j trails i and starts at the last point, so the closing edge is included.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const Point& a = pts[j];
      const Point& b = pts[i];
      const double ex = b.x - a.x;
      const double ey = b.y - a.y;
      const double px = x - a.x;
      const double py = y - a.y;
      const double len2 = ex * ex + ey * ey * kPixelAspect * kPixelAspect;
      const double t =
          len2 > 0.0
              ? std::clamp((px * ex + py * ey * kPixelAspect * kPixelAspect) / len2, 0.0, 1.0)
              : 0.0;
      best = std::min(best, Length(px - t * ex, (py - t * ey) * kPixelAspect));
      // Even-odd rule: each edge crossed to the right of the point flips inside. The first test
      // also rules out ey = 0 before the division and counts a shared vertex once.
      if ((a.y > y) != (b.y > y) && x < a.x + py * ex / ey) inside = !inside;
    }
    return inside ? -best : best;
  };
}

// The sign is right everywhere, but inside an overlap the depth is that of the deeper shape alone,
// so PaintLit shows a crease where two shapes meet.
Field Union(Field a, Field b) {
  return [=](double x, double y) { return std::min(a(x, y), b(x, y)); };
}

Field Subtract(Field a, Field b) {
  return [=](double x, double y) { return std::max(a(x, y), -b(x, y)); };
}

Field Intersect(Field a, Field b) {
  return [=](double x, double y) { return std::max(a(x, y), b(x, y)); };
}

// px counts in display units like the distance itself: growing by 3 reaches 3 columns sideways but
// 2.5 rows up or down.
Field Grown(Field a, double px) {
  return [=](double x, double y) { return a(x, y) - px; };
}

Field Shifted(Field a, double dx, double dy) {
  return [=](double x, double y) { return a(x - dx, y - dy); };
}

Field FieldOfContours(const Contours& contours, int width, int height, int scale) {
  // The mask's cells are square on the screen: scale columns per pixel column, scale x 1.2 rows
  // per pixel row.
  const double row_scale = scale * kPixelAspect;
  const int w = width * scale;
  const int h = static_cast<int>(std::ceil(height * row_scale));
  Affine up{};
  up.xx = scale;
  up.yy = row_scale;
  const std::vector<double> cover = Coverage(Transformed(contours, up), w, h, 1);
  std::vector<bool> in(cover.size());
  std::vector<bool> out(cover.size());
  for (size_t i = 0; i < cover.size(); ++i) {
    in[i] = cover[i] >= 0.5;
    out[i] = !in[i];
  }
  const std::vector<double> to_in = DistanceTo(in, w, h);
  const std::vector<double> to_out = DistanceTo(out, w, h);
  // Shared, so that copying the returned field, as the combining functions do, does not copy the
  // grid.
  auto field = std::make_shared<std::vector<double>>(cover.size());
  // At scale 4, cells on either side of an edge are 1 cell apart and get -0.125 and 0.125, which
  // puts the zero line midway between them.
  for (size_t i = 0; i < cover.size(); ++i) {
    // Cell centres: half a cell from the edge on either side.
    (*field)[i] = (in[i] ? -(to_out[i] - 0.5) : (to_in[i] - 0.5)) / scale;
  }
  return [=](double x, double y) {
    // Bilinear lookup between cell centres.
    const double gx = std::clamp(x * scale - 0.5, 0.0, w - 1.0);
    const double gy = std::clamp(y * row_scale - 0.5, 0.0, h - 1.0);
    // Stopping at w - 2 keeps x0 + 1 inside the grid; at the last cell fx is then 1. Points beyond
    // the picture take the value at its border.
    const int x0 = std::min(static_cast<int>(gx), w - 2);
    const int y0 = std::min(static_cast<int>(gy), h - 2);
    const double fx = gx - x0;
    const double fy = gy - y0;
    const auto at = [&](int cx, int cy) { return (*field)[static_cast<size_t>(cy) * w + cx]; };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
  };
}

void PaintLit(IndexedImage& image, const Field& shape, const Material& m) {
  // Light from the upper left and in front (y grows downwards).
  const double lx = -0.48, ly = -0.62, lz = 0.62;
  const double ll = Length(Length(lx, ly), lz);
  // Half vector between the light and a viewer straight in front.
  const double hx = lx / ll, hy = ly / ll, hz = lz / ll + 1.0;
  const double hl = Length(Length(hx, hy), hz);
  // Surface height over a point: a quarter-circle rise across the bevel, then flat. With a bevel
  // of 4, a depth of 2 gives 4 * sqrt(0.75) = 3.46. A bevel equal to a circle's radius makes it a
  // ball.
  const auto height = [&](double x, double y) {
    const double inside = -shape(x, y);
    if (inside <= 0.0) return 0.0;
    if (inside >= m.bevel_px) return m.bevel_px;
    const double u = 1.0 - inside / m.bevel_px;
    return m.bevel_px * std::sqrt(1.0 - u * u);
  };
  constexpr double e = 0.5;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double cx = x + 0.5;
      const double cy = y + 0.5;
      if (shape(cx, cy) >= 0.0) continue;
      const double gx = (height(cx + e, cy) - height(cx - e, cy)) / (2 * e);
      // Rows are kPixelAspect display units apart.
      const double gy = (height(cx, cy + e) - height(cx, cy - e)) / (2 * e * kPixelAspect);
      // The normal of the height surface is (-gx, -gy, 1) normalised. On flat parts it faces the
      // viewer, so diffuse is about 0.62 and the default material reaches a level of about 0.65
      // with its shine.
      const double nl = Length(Length(gx, gy), 1.0);
      const double nx = -gx / nl, ny = -gy / nl, nz = 1.0 / nl;
      const double diffuse = std::max(0.0, (nx * lx + ny * ly + nz * lz) / ll);
      const double specular = std::pow(std::max(0.0, (nx * hx + ny * hy + nz * hz) / hl), m.gloss);
      double level = m.dark + (m.light - m.dark) * diffuse + m.shine * specular;
      // An empty tint must be skipped, as calling it would throw. The sum may leave 0..1; Dithered
      // clamps it.
      if (m.tint) level += m.tint(cx, cy);
      image.Set(x, y, m.ramp.Dithered(level, x, y));
    }
  }
}

// Nested outlines have to be painted widest first, since a later, wider one covers the narrower.
void PaintOutline(IndexedImage& image, const Field& shape, double width_px, uint8_t index) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double cx = x + 0.5;
      const double cy = y + 0.5;
      const double d = shape(cx, cy);
      if (d < 0.0) continue;
      // Within width_px of the edge sideways, or as many rows above or below it (a row is
      // kPixelAspect display units), so that the outline is closed at every angle.
      const bool near =
          d < width_px || shape(cx, cy + width_px) < 0.0 || shape(cx, cy - width_px) < 0.0;
      if (near) image.Set(x, y, index);
    }
  }
}

void PaintFlat(IndexedImage& image, const Field& shape, uint8_t index) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (shape(x + 0.5, y + 0.5) < 0.0) image.Set(x, y, index);
    }
  }
}

}  // namespace vurmat::pictures
