#include "pc/dac_steps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/exact_time.h"

namespace vurmat::pc {

LowPass2::LowPass2(double cutoff_hz) {
  const double k = std::tan(std::numbers::pi * cutoff_hz / static_cast<double>(kAudioTapRateHz));
  const double norm = 1 / (1 + std::numbers::sqrt2 * k + k * k);
  b0_ = k * k * norm;
  b1_ = 2 * b0_;
  b2_ = b0_;
  a1_ = 2 * (k * k - 1) * norm;
  a2_ = (1 - std::numbers::sqrt2 * k + k * k) * norm;
}

namespace {

// d[j] += delta * k[j] over one step's frames: 16 x 16 -> 32-bit products, which vectorise as
// widening multiplies. Inlined into Step, whose AVX2 build takes 16 taps an instruction.
[[gnu::always_inline]] inline void AddStep(int32_t* d, const int16_t* k, int16_t delta) {
  for (int j = 0; j < kStepTaps; ++j) d[j] += static_cast<int32_t>(delta) * k[j];
}

// The 16-bit sample of an integrated level (<< kStepScaleBits), rounded; in 32 bits for the
// vectorised loop, where the levels fit.
template <typename Sum>
int32_t Sample(Sum sum) {
  constexpr int kShift = kStepScaleBits - 8;
  return static_cast<int32_t>((sum + (Sum{1} << (kShift - 1))) >> kShift);
}

// out[2i] and out[2i + 1] += value for the frames i < n.
void AddHeld(int32_t* out, int64_t n, int32_t value) {
  for (int64_t i = 0; i < 2 * n; ++i) out[i] += value;
}

// out[2i] and out[2i + 1] += the sample of levels[i] for the frames i < n; vectorised, and
// built for AVX2 too.
__attribute__((target_clones("avx2", "default"))) void AddLevels(int32_t* out,
                                                                 const int32_t* levels, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    const int32_t value = Sample(levels[i]);
    out[2 * i] += value;
    out[2 * i + 1] += value;
  }
}

}  // namespace

DacSteps::DacSteps() : diffs_(kBufferFrames, 0) {}

// Built for AVX2 too (the 32 taps in two widening multiplies), taken where the CPU has it.
// A byte that repeats the level still goes in, as a step of 0: a test of the data here would
// be mispredicted often (about a quarter of a module's bytes repeat the one before) and costs
// more than the 32 additions of nothing.
__attribute__((target_clones("avx2", "default"))) void DacSteps::Step(int64_t at_ns, int level) {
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
  const int16_t* k = kStepKernel.data() + phase * kStepTaps;

  const int64_t first = frame + 1 - base_frame_;
  if (first < 0 || first + kStepTaps > kBufferFrames) [[unlikely]] {
    StepOutsideBuffer(first, k, delta);
    return;
  }
  AddStep(diffs_.data() + first, k, static_cast<int16_t>(delta));
  used_ = std::max<int64_t>(used_, first + kStepTaps);
}

void DacSteps::StepOutsideBuffer(int64_t first, const int16_t* k, int32_t delta) {
  if (first < 0) {  // the tap has taken some of these frames already
    for (int j = 0; j < kStepTaps; ++j) {
      const int64_t i = first + j;
      if (i < 0)
        sum_ += delta * k[j];
      else
        diffs_[i] += delta * k[j];
    }
  } else {  // nobody has taken frames for a long time:
    const int64_t drop = first + kStepTaps - kBufferFrames / 2;  // drop half the buffer at once
    Discard(drop);
    first -= drop;
    AddStep(diffs_.data() + first, k, static_cast<int16_t>(delta));
  }
  used_ = std::max<int64_t>(used_, first + kStepTaps);
}

void DacSteps::MixInto(int64_t first_frame, std::span<int32_t> mix) {
  if (first_frame > base_frame_) Discard(first_frame - base_frame_);
  const int64_t frames = static_cast<int64_t>(mix.size() / 2);
  // Frames asked for again, before what is buffered, hear the level held then.
  const int64_t again = std::clamp<int64_t>(base_frame_ - first_frame, 0, frames);
  const int64_t changing = std::min(frames - again, used_);
  // The frames' levels, integrated in place over the differences that Consume then drops.
  int32_t* levels = diffs_.data();
  const int64_t held = sum_;
  for (int64_t i = 0; i < changing; ++i) {
    sum_ += levels[i];
    levels[i] = static_cast<int32_t>(sum_);  // |sum_| < 2^24: 255 levels with the overshoot
  }
  const auto level_at = [&](int64_t i) -> int64_t {
    if (i < again) return held;
    if (i < again + changing) return levels[i - again];
    return sum_;
  };
  int32_t* out = mix.data();
  if (filtered_) {
    for (int64_t i = 0; i < frames; ++i) {
      const double y = low_pass_.Next(Sample(level_at(i)));
      const auto value = static_cast<int32_t>(y >= 0 ? y + 0.5 : y - 0.5);
      out[2 * i] += value;
      out[2 * i + 1] += value;
    }
  } else {
    AddHeld(out, again, Sample(held));
    AddLevels(out + 2 * again, levels, changing);
    AddHeld(out + 2 * (again + changing), frames - again - changing, Sample(sum_));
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
