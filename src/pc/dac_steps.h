// The output stage of an 8-bit DAC: its byte stream, held between writes, rendered into the
// audio tap with each step at its exact virtual time.
//
// Each change of level enters the tap as a band-limited step (a Kaiser-windowed sinc
// integrated), placed at the step's own sub-frame time from a table of kStepPhases phases per
// tap frame, never snapped to a frame. The steps' differences are summed into a buffer of
// frame differences and integrated when the tap takes the frames. The kernel is symmetric, so
// the sound leaves with a constant delay of kStepDelayFrames (0.35 ms).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/step_kernel/step_kernel.h"
#include "pc/taps/audio_tap.h"

// Step is built for AVX2 too, chosen at load. GCC takes the clones from the definition alone
// (and would build a resolver wherever the declaration named them); clang wants every
// declaration to name them.
#if defined(__clang__)
#define VURMAT_STEP_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VURMAT_STEP_CLONES
#endif

namespace vurmat::pc {

// A second-order Butterworth low-pass on the rendered frames (bilinear, cutoff prewarped).
class LowPass2 {
 public:
  LowPass2() = default;
  explicit LowPass2(double cutoff_hz);
  double Next(double x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;
};

class DacSteps {
 public:
  DacSteps();

  // The output becomes level (a DAC byte minus 0x80: -128..127) at at_ns. Expects at_ns not
  // before the frames the tap has taken; a step earlier than that lands whole in the level.
  VURMAT_STEP_CLONES void Step(int64_t at_ns, int level);
  // Adds the frames [first_frame, first_frame + mix.size() / 2) to both channels of mix, each
  // byte level as (b - 128) * 256. Frames skipped since the last call are dropped unheard.
  void MixInto(int64_t first_frame, std::span<int32_t> mix);
  // Filters the output through a second-order low-pass at cutoff_hz from now on.
  void EnableLowPass(double cutoff_hz) {
    low_pass_ = LowPass2(cutoff_hz);
    filtered_ = true;
  }

  int level() const { return level_; }

 private:
  static constexpr int64_t kBufferFrames = 8192;  // about 186 ms of steps ahead of the tap
  // Step's rare cases: a step that begins before base_frame_ or ends past the buffer.
  void StepOutsideBuffer(int64_t first, const int16_t* k, int32_t delta);
  void Discard(int64_t frames);  // integrates frames into the level without output
  void Consume(int64_t frames);  // moves the buffer on after frames were integrated

  std::vector<int32_t> diffs_;  // diffs_[i]: the change at frame base_frame_ + i
  int64_t base_frame_ = 0;
  int64_t used_ = 0;  // diffs_[used_..] are all zero
  int64_t sum_ = 0;   // the integrated level at base_frame_, << kStepScaleBits
  int level_ = 0;
  bool filtered_ = false;
  LowPass2 low_pass_;
};

}  // namespace vurmat::pc
