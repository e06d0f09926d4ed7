// A picture of palette indices, row by row from the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vurmat::pictures {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  IndexedImage() = default;
  IndexedImage(int w, int h, uint8_t fill = 0)
      : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Stores index at (x, y); points outside the picture are ignored.
  void Set(int x, int y, uint8_t index) {
    if (Contains(x, y)) pixels[static_cast<size_t>(y) * width + x] = index;
  }
};

}  // namespace vurmat::pictures
