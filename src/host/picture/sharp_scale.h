// Sharp scaling for the 4:3 picture: each source pixel is first repeated a whole number of
// times per axis (the smallest multiple that covers the target), then only that remainder is
// smoothed by a bilinear resample down to the target size.
#pragma once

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

// Returns source shown at 4:3 with the given height (width = height * 4 / 3, rounded).
RgbImage ScaleTo43(const RgbImage& source, int height);

}  // namespace vurmat::host::picture
