#include "host/picture/sharp_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vurmat::host::picture {

namespace {

// For one axis: which two source pixels each target pixel blends, and the weight of the second
// in 1/256. The pre-scaled axis has source * factor pixels; target pixel centres map onto it.
struct Tap {
  int first = 0;
  int second = 0;
  int weight = 0;
};

std::vector<Tap> AxisTaps(int source, int factor, int target) {
  std::vector<Tap> taps(static_cast<size_t>(target));
  const int scaled = source * factor;
  for (int t = 0; t < target; ++t) {
    const double at = (t + 0.5) * scaled / target - 0.5;
    const double clamped = std::clamp(at, 0.0, static_cast<double>(scaled - 1));
    const int i = static_cast<int>(std::floor(clamped));
    const int next = std::min(i + 1, scaled - 1);
    const int weight = static_cast<int>(std::lround((clamped - i) * 256));
    taps[static_cast<size_t>(t)] = Tap{i / factor, next / factor, weight};
  }
  return taps;
}

}  // namespace

Size PreScale(Size source, Size target) {
  const auto factor = [](int s, int t) { return std::max(1, (t + s - 1) / s); };
  return Size{factor(source.width, target.width), factor(source.height, target.height)};
}

Rect Fit43(Size area) {
  Rect r;
  if (static_cast<int64_t>(area.width) * 3 > static_cast<int64_t>(area.height) * 4) {
    r.height = area.height;
    r.width = static_cast<int>((static_cast<int64_t>(area.height) * 4 + 1) / 3);
  } else {
    r.width = area.width;
    r.height = static_cast<int>((static_cast<int64_t>(area.width) * 3 + 2) / 4);
  }
  r.width = std::min(r.width, area.width);
  r.height = std::min(r.height, area.height);
  r.x = (area.width - r.width) / 2;
  r.y = (area.height - r.height) / 2;
  return r;
}

RgbImage ScaleSharp(const RgbImage& source, int width, int height) {
  const Size factor = PreScale(Size{source.width, source.height}, Size{width, height});
  const std::vector<Tap> xs = AxisTaps(source.width, factor.width, width);
  const std::vector<Tap> ys = AxisTaps(source.height, factor.height, height);
  RgbImage out(width, height);
  const auto row_of = [&](int y) { return source.rgb.data() + static_cast<size_t>(y) * source.width * 3; };
  uint8_t* o = out.rgb.data();
  for (const Tap& ty : ys) {
    const uint8_t* top = row_of(ty.first);
    const uint8_t* bottom = row_of(ty.second);
    for (const Tap& tx : xs) {
      const size_t a = static_cast<size_t>(tx.first) * 3;
      const size_t b = static_cast<size_t>(tx.second) * 3;
      for (int c = 0; c < 3; ++c) {
        const int upper = top[a + c] * (256 - tx.weight) + top[b + c] * tx.weight;
        const int lower = bottom[a + c] * (256 - tx.weight) + bottom[b + c] * tx.weight;
        const int v = upper * (256 - ty.weight) + lower * ty.weight;
        *o++ = static_cast<uint8_t>((v + (1 << 15)) >> 16);
      }
    }
  }
  return out;
}

RgbImage ScaleTo43(const RgbImage& source, int height) {
  return ScaleSharp(source, static_cast<int>((static_cast<int64_t>(height) * 4 + 1) / 3), height);
}

}  // namespace vurmat::host::picture
