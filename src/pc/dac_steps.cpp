#include "pc/dac_steps.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "base/exact_time.h"

namespace vurmat::pc {

namespace {

// The modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
  double sum = 1;
  double term = 1;
  for (int k = 1; k < 64 && term > sum * 1e-17; ++k) {
    const double half = x / (2 * k);
    term *= half * half;
    sum += term;
  }
  return sum;
}

double Impulse(double t) {
  const double half_width = kStepWidthFrames / 2;
  if (std::abs(t) >= half_width) return 0;
  const double x = 2 * kStepCutoff * t;
  const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
  const double r = t / half_width;
  return 2 * kStepCutoff * sinc * BesselI0(kStepKaiserBeta * std::sqrt(1 - r * r)) /
         BesselI0(kStepKaiserBeta);
}

// Row p holds, for the frames n + 1 .. n + kStepTaps after a step at frame n + p / kStepPhases,
// the differences of the step's samples in units of 1 << scale_bits. The step is integrated on
// a grid of 1 / kStepPhases frames (Simpson's rule) and rounded once per grid point, so each
// row's differences add up to exactly 1 << scale_bits: the level never drifts.
std::vector<int16_t> BuildKernel(int scale_bits) {
  constexpr int64_t kGrid = static_cast<int64_t>(kStepWidthFrames) * kStepPhases;
  const double dt = 1.0 / kStepPhases;
  std::vector<double> step(kGrid + 1, 0.0);
  double left = Impulse(-kStepWidthFrames / 2);
  for (int64_t k = 0; k < kGrid; ++k) {
    const double a = -kStepWidthFrames / 2 + static_cast<double>(k) * dt;
    const double right = Impulse(a + dt);
    step[k + 1] = step[k] + dt / 6 * (left + 4 * Impulse(a + dt / 2) + right);
    left = right;
  }
  const double scale = std::ldexp(1.0, scale_bits) / step[kGrid];
  std::vector<int32_t> quantised(kGrid + 1);
  for (int64_t k = 0; k <= kGrid; ++k)
    quantised[k] = static_cast<int32_t>(std::lround(step[k] * scale));
  const auto at = [&](int64_t k) { return quantised[std::clamp<int64_t>(k, 0, kGrid)]; };

  std::vector<int16_t> kernel(static_cast<size_t>(kStepPhases) * kStepTaps);
  for (int p = 0; p < kStepPhases; ++p)
    for (int j = 0; j < kStepTaps; ++j) {
      const int32_t d = at(int64_t{j + 1} * kStepPhases - p) - at(int64_t{j} * kStepPhases - p);
      if (d < INT16_MIN || d > INT16_MAX) throw std::logic_error("step kernel overflows 16 bits");
      kernel[static_cast<size_t>(p) * kStepTaps + j] = static_cast<int16_t>(d);
    }
  return kernel;
}

}  // namespace

LowPass2::LowPass2(double cutoff_hz) {
  const double k = std::tan(std::numbers::pi * cutoff_hz / static_cast<double>(kAudioTapRateHz));
  const double norm = 1 / (1 + std::numbers::sqrt2 * k + k * k);
  b0_ = k * k * norm;
  b1_ = 2 * b0_;
  b2_ = b0_;
  a1_ = 2 * (k * k - 1) * norm;
  a2_ = (1 - std::numbers::sqrt2 * k + k * k) * norm;
}

DacSteps::DacSteps() : diffs_(kBufferFrames, 0) {}

void DacSteps::Step(int64_t at_ns, int level) {
  if (level == level_) return;
  if (!kernel_) {
    static const std::vector<int16_t> kernel = BuildKernel(kScaleBits);  // built on first use
    kernel_ = kernel.data();
  }
  const int32_t delta = level - level_;
  level_ = level;

  // The step's position in tap frames, rounded to the nearest phase: at_ns * 44100 / 1e9 =
  // at_ns * 441 / 1e7, split at 1e7 ns so that every product fits in 64 bits.
  constexpr int64_t kUnitNs = 10'000'000;
  constexpr int64_t kPhasesPerUnit = kAudioTapRateHz / 100 * kStepPhases;
  static_assert(kAudioTapRateHz % 100 == 0 && base::kNsPerSecond / 100 == kUnitNs);
  at_ns = std::max<int64_t>(at_ns, 0);
  const auto ns = static_cast<uint64_t>(at_ns);  // unsigned: cheaper divisions by constants
  const uint64_t units = ns / kUnitNs;
  const uint64_t position =
      units * kPhasesPerUnit + ((ns - units * kUnitNs) * kPhasesPerUnit + kUnitNs / 2) / kUnitNs;
  const auto frame = static_cast<int64_t>(position / kStepPhases);
  const auto phase = static_cast<int64_t>(position % kStepPhases);
  const int16_t* k = kernel_ + phase * kStepTaps;

  int64_t first = frame + 1 - base_frame_;
  if (first < 0) {  // the tap has taken some of these frames already
    for (int j = 0; j < kStepTaps; ++j) {
      const int64_t i = first + j;
      if (i < 0)
        sum_ += delta * k[j];
      else
        diffs_[i] += delta * k[j];
    }
    used_ = std::max<int64_t>(used_, first + kStepTaps);
    return;
  }
  if (first + kStepTaps > kBufferFrames) {  // nobody has taken frames for a long time:
    const int64_t drop = first + kStepTaps - kBufferFrames / 2;  // drop half the buffer at once
    Discard(drop);
    first -= drop;
  }
  // 16 x 16 -> 32-bit products, which vectorise as widening multiplies.
  const auto delta16 = static_cast<int16_t>(delta);
  int32_t* d = diffs_.data() + first;
  for (int j = 0; j < kStepTaps; ++j) d[j] += static_cast<int32_t>(delta16) * k[j];
  used_ = std::max<int64_t>(used_, first + kStepTaps);
}

void DacSteps::MixInto(int64_t first_frame, std::span<int32_t> mix) {
  if (first_frame > base_frame_) Discard(first_frame - base_frame_);
  const int64_t frames = static_cast<int64_t>(mix.size() / 2);
  // Frames asked for again, before what is buffered, hear the level held then.
  const int64_t again = std::clamp<int64_t>(base_frame_ - first_frame, 0, frames);
  const int64_t changing = std::min(frames - again, used_);
  int32_t* out = mix.data();
  const auto render = [&](auto put) {
    for (int64_t i = 0; i < again; ++i) put(i, sum_);
    for (int64_t i = 0; i < changing; ++i) {
      sum_ += diffs_[i];
      put(again + i, sum_);
    }
    for (int64_t i = again + changing; i < frames; ++i) put(i, sum_);
  };
  const auto sample = [](int64_t sum) {
    return static_cast<int32_t>((sum + (int64_t{1} << (kScaleBits - 9))) >> (kScaleBits - 8));
  };
  if (filtered_) {
    render([&](int64_t i, int64_t sum) {
      const double y = low_pass_.Next(sample(sum));
      const auto value = static_cast<int32_t>(y >= 0 ? y + 0.5 : y - 0.5);
      out[2 * i] += value;
      out[2 * i + 1] += value;
    });
  } else {
    render([&](int64_t i, int64_t sum) {
      const int32_t value = sample(sum);
      out[2 * i] += value;
      out[2 * i + 1] += value;
    });
  }
  Consume(frames - again);
}

void DacSteps::Discard(int64_t frames) {
  const int64_t n = std::min(frames, used_);
  for (int64_t i = 0; i < n; ++i) sum_ += diffs_[i];
  Consume(frames);
}

void DacSteps::Consume(int64_t frames) {
  if (frames >= used_) {
    std::fill(diffs_.begin(), diffs_.begin() + used_, 0);
    used_ = 0;
  } else {
    std::copy(diffs_.begin() + frames, diffs_.begin() + used_, diffs_.begin());
    std::fill(diffs_.begin() + (used_ - frames), diffs_.begin() + used_, 0);
    used_ -= frames;
  }
  base_frame_ += frames;
}

}  // namespace vurmat::pc
