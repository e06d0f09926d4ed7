// Sharp scaling for the 4:3 picture: each source pixel is first repeated a whole number of
// times per axis (the smallest multiple that covers the target), then only that remainder is
// smoothed by a bilinear resample down to the target size.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/picture/rgb_image.h"

namespace vurmat::host::picture {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// Returns the whole-number pre-scale per axis for showing source at target: ceil(target/source),
// at least 1.
Size PreScale(Size source, Size target);

// Returns the largest 4:3 rectangle centred in an area of the given size (black bars around).
Rect Fit43(Size area);

// Returns source scaled sharply to width x height; expects both at least 1.
RgbImage ScaleSharp(const RgbImage& source, int width, int height);

// The same, keeping its tables and buffers from one picture to the next (for a presenter
// that scales every frame to the same size).
class SharpScaler {
 public:
  // Scales source into out (resized to width x height); same result as ScaleSharp.
  void Scale(const RgbImage& source, int width, int height, RgbImage& out);
  // The same for out holding what the last Update made at these sizes (else it scales all):
  // makes again only the rows of out that take a source row that changed since; returns
  // them as [first, end) (empty when nothing changed).
  std::pair<int, int> Update(const RgbImage& source, int width, int height, RgbImage& out);

 private:
  struct Tap {
    int first = 0;
    int second = 0;
    int weight = 0;  // of the second, in 1/256
  };
  static void AxisTaps(int source, int factor, int target, std::vector<Tap>& taps);
  void Prepare(const RgbImage& source, int width, int height);
  void HorizontalPass(const RgbImage& source, int y);
  // Makes the rows of out (all, or those that take a row marked in dirty) from rows_.
  void VerticalPass(RgbImage& out, const std::vector<uint8_t>* dirty) const;

  Size source_{};
  Size target_{};
  std::vector<Tap> xs_;
  std::vector<Tap> ys_;
  std::vector<uint16_t> rows_;
  RgbImage previous_;  // the source of the last Update
  std::vector<uint8_t> dirty_;
};

// Returns source shown at 4:3 with the given height (width = height * 4 / 3, rounded).
RgbImage ScaleTo43(const RgbImage& source, int height);

}  // namespace vurmat::host::picture
