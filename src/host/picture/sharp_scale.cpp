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
  // Horizontal pass over each source row, kept at 8 extra bits; then the vertical pass.
  const size_t row_values = static_cast<size_t>(width) * 3;
  std::vector<uint16_t> rows(static_cast<size_t>(source.height) * row_values);
  for (int y = 0; y < source.height; ++y) {
    const uint8_t* in = source.rgb.data() + static_cast<size_t>(y) * source.width * 3;
    uint16_t* out = rows.data() + static_cast<size_t>(y) * row_values;
    for (const Tap& tx : xs) {
      const uint8_t* a = in + static_cast<size_t>(tx.first) * 3;
      const uint8_t* b = in + static_cast<size_t>(tx.second) * 3;
      for (int c = 0; c < 3; ++c) *out++ = static_cast<uint16_t>(a[c] * (256 - tx.weight) + b[c] * tx.weight);
    }
  }
  RgbImage out(width, height);
  uint8_t* o = out.rgb.data();
  for (const Tap& ty : ys) {
    const uint16_t* top = rows.data() + static_cast<size_t>(ty.first) * row_values;
    const uint16_t* bottom = rows.data() + static_cast<size_t>(ty.second) * row_values;
    const int w = ty.weight;
    for (size_t i = 0; i < row_values; ++i)
      *o++ = static_cast<uint8_t>((top[i] * (256 - w) + bottom[i] * w + (1 << 15)) >> 16);
  }
  return out;
}

RgbImage ScaleTo43(const RgbImage& source, int height) {
  return ScaleSharp(source, static_cast<int>((static_cast<int64_t>(height) * 4 + 1) / 3), height);
}

}  // namespace vurmat::host::picture
