/*
 * Resamples a picture in two passes driven by a table per axis, in which each target position
 * names two source positions and a weight. Prepare rebuilds the tables when a size changes,
 * HorizontalPass turns a source row into a target-width row of 16-bit values in rows_, and
 * VerticalPass blends those rows into the output bytes. Scale processes the whole picture; Update
 * compares it with previous_ and redoes only what changed, which requires rows_ and previous_ to
 * describe the same picture. The pre-scaled picture is never stored and exists only in the table
 * arithmetic.
 */
#include "host/picture/sharp_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vurmat::host::picture {

Size PreScale(Size source, Size target) {
  // Rounds the quotient up: 400 lines shown at 1080 give (1080 + 399) / 400 = 3. The source size
  // must not be zero.
  const auto factor = [](int s, int t) { return std::max(1, (t + s - 1) / s); };
  return Size{factor(source.width, target.width), factor(source.height, target.height)};
}

Rect Fit43(Size area) {
  Rect r;
  // Compares the ratios without division, in 64 bits so that large sizes do not overflow. An area
  // of 1920x1080 is wider than 4:3, so the height stays 1080, the width becomes 1440 and x is 240.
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

void SharpScaler::AxisTaps(int source, int factor, int target, std::vector<Tap>& taps) {
  // Target pixel centres mapped onto the pre-scaled axis of source * factor pixels; each
  // blends the two pre-scaled pixels around it, which are the same source pixel except at
  // a boundary.
  taps.resize(static_cast<size_t>(target));
  const int scaled = source * factor;
  for (int t = 0; t < target; ++t) {
    // With source 2, factor 2 and target 3, t = 1 maps to 1.5 * 4 / 3 - 0.5 = 1.5, between
    // pre-scaled pixels 1 and 2. These belong to source pixels 0 and 1, so the tap is {0, 1, 128},
    // an even blend. t = 0 lands between pixels 0 and 1, both from source pixel 0, and stays
    // sharp.
    const double at = (t + 0.5) * scaled / target - 0.5;
    const double clamped = std::clamp(at, 0.0, static_cast<double>(scaled - 1));
    const int i = static_cast<int>(std::floor(clamped));
    const int next = std::min(i + 1, scaled - 1);
    // The range is 0 to 256 inclusive, since a fraction just below 1 rounds up to 256.
    const int weight = static_cast<int>(std::lround((clamped - i) * 256));
    taps[static_cast<size_t>(t)] = Tap{i / factor, next / factor, weight};
  }
}

void SharpScaler::Prepare(const RgbImage& source, int width, int height) {
  const Size source_size{source.width, source.height};
  const Size target{width, height};
  if (!(source_size == source_) || !(target == target_)) {
    const Size factor = PreScale(source_size, target);
    AxisTaps(source.width, factor.width, width, xs_);
    AxisTaps(source.height, factor.height, height, ys_);
    source_ = source_size;
    target_ = target;
    // Rows made with the old tables are useless now; an empty previous_ makes Update scale
    // everything.
    previous_ = RgbImage();
  }
  // With unchanged sizes this leaves the contents alone, which Update needs for the rows it does
  // not redo.
  rows_.resize(static_cast<size_t>(source.height) * width * 3);
}

void SharpScaler::HorizontalPass(const RgbImage& source, int y) {
  // Kept at 8 extra bits for the vertical pass.
  const uint8_t* in = source.rgb.data() + static_cast<size_t>(y) * source.width * 3;
  uint16_t* row = rows_.data() + static_cast<size_t>(y) * target_.width * 3;
  for (const Tap& tx : xs_) {
    const uint8_t* a = in + static_cast<size_t>(tx.first) * 3;
    const uint8_t* b = in + static_cast<size_t>(tx.second) * 3;
    // The weights add up to 256, so the largest sum is 255 * 256 = 65280 and fits 16 bits.
    const int wa = 256 - tx.weight, wb = tx.weight;
    row[0] = static_cast<uint16_t>(a[0] * wa + b[0] * wb);
    row[1] = static_cast<uint16_t>(a[1] * wa + b[1] * wb);
    row[2] = static_cast<uint16_t>(a[2] * wa + b[2] * wb);
    row += 3;
  }
}

void SharpScaler::VerticalPass(RgbImage& out, const std::vector<uint8_t>* dirty) const {
  const size_t row_values = static_cast<size_t>(target_.width) * 3;
  // A target row that takes one source row alone (most of them: only the rows at a source
  // row's edge blend two) is that row rounded, the same for each such row in a run.
  int plain_row = -1;
  for (size_t t = 0; t < ys_.size(); ++t) {
    const Tap& ty = ys_[t];
    const bool plain = ty.weight == 0 || ty.first == ty.second;
    if (dirty && !(*dirty)[static_cast<size_t>(ty.first)] &&
        !(*dirty)[static_cast<size_t>(ty.second)]) {
      // The skipped row is already right in out, so it can still begin a run: a following plain
      // row that is marked only through its second tap may copy it.
      plain_row = plain ? ty.first : -1;
      continue;
    }
    uint8_t* o = out.rgb.data() + t * row_values;
    const uint16_t* top = rows_.data() + static_cast<size_t>(ty.first) * row_values;
    if (plain && plain_row == ty.first) {
      // The row above holds the same source row, already rounded. plain_row starts at -1, so the
      // first target row never gets here.
      std::memcpy(o, o - row_values, row_values);
    } else if (plain) {
      // Adding 128 rounds to nearest: a stored 51200 gives 51328 >> 8 = 200.
      for (size_t i = 0; i < row_values; ++i) o[i] = static_cast<uint8_t>((top[i] + 128u) >> 8);
    } else {
      const uint16_t* bottom = rows_.data() + static_cast<size_t>(ty.second) * row_values;
      const uint32_t wa = static_cast<uint32_t>(256 - ty.weight),
                     wb = static_cast<uint32_t>(ty.weight);
      // Both passes scale by 256, hence the shift by 16 with half of 65536 added for rounding; the
      // largest sum stays well inside 32 bits.
      for (size_t i = 0; i < row_values; ++i)
        o[i] = static_cast<uint8_t>((top[i] * wa + bottom[i] * wb + (1u << 15)) >> 16);
    }
    plain_row = plain ? ty.first : -1;
  }
}

void SharpScaler::Scale(const RgbImage& source, int width, int height, RgbImage& out) {
  Prepare(source, width, height);
  if (previous_.width > 0) previous_ = RgbImage();  // rows_ are no longer its
  for (int y = 0; y < source.height; ++y) HorizontalPass(source, y);
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<size_t>(height) * width * 3);
  VerticalPass(out, nullptr);
}

std::pair<int, int> SharpScaler::Update(const RgbImage& source, int width, int height,
                                        RgbImage& out) {
  Prepare(source, width, height);
  const bool same_sizes = previous_.width == source.width && previous_.height == source.height &&
                          out.width == width && out.height == height;
  if (!same_sizes) {
    Scale(source, width, height, out);
    // Has to follow Scale, which empties previous_.
    previous_ = source;
    return {0, height};
  }
  const size_t stride = static_cast<size_t>(source.width) * 3;
  dirty_.assign(static_cast<size_t>(source.height), 0);
  bool any = false;
  for (int y = 0; y < source.height; ++y) {
    const size_t at = static_cast<size_t>(y) * stride;
    // An unchanged source row keeps its line in rows_ from an earlier call, so blending it with a
    // changed neighbour still works.
    if (std::memcmp(source.rgb.data() + at, previous_.rgb.data() + at, stride) == 0) continue;
    std::memcpy(previous_.rgb.data() + at, source.rgb.data() + at, stride);
    HorizontalPass(source, y);
    dirty_[static_cast<size_t>(y)] = 1;
    any = true;
  }
  if (!any) return {0, 0};
  VerticalPass(out, &dirty_);
  // The range runs from the first to the last remade row and can include untouched rows between
  // two separate changes.
  int first = height, end = 0;
  for (int t = 0; t < height; ++t) {
    const Tap& ty = ys_[static_cast<size_t>(t)];
    if (dirty_[static_cast<size_t>(ty.first)] || dirty_[static_cast<size_t>(ty.second)]) {
      first = std::min(first, t);
      end = t + 1;
    }
  }
  return {first, end};
}

RgbImage ScaleSharp(const RgbImage& source, int width, int height) {
  SharpScaler scaler;
  RgbImage out;
  scaler.Scale(source, width, height, out);
  return out;
}

RgbImage ScaleTo43(const RgbImage& source, int height) {
  // Adding 1 before dividing by 3 rounds to nearest: height 400 gives 1601 / 3 = 533.
  return ScaleSharp(source, static_cast<int>((static_cast<int64_t>(height) * 4 + 1) / 3), height);
}

}  // namespace vurmat::host::picture
