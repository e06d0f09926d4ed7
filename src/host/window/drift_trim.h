// Keeps the sound device's buffer at its target fill by trimming the resampling ratio a
// little (at most 0.5 %): the machine follows the host's steady clock, the device its own
// crystal, and the two drift apart by a few hundred parts per million at most.
#pragma once

#include <algorithm>
#include <cmath>

namespace vurmat::host::window {

class DriftTrim {
 public:
  static constexpr double kMaxTrim = 0.005;
  // Fill errors within this band leave the ratio as it is.
  static constexpr double kDeadBandS = 0.002;
  // An error of this much asks for the whole kMaxTrim.
  static constexpr double kFullTrimErrorS = 0.010;
  // Weight of each new measurement in the running mean (about one second of pushes).
  static constexpr double kSmoothing = 0.01;

  explicit DriftTrim(double target_fill_s) : target_s_(target_fill_s), mean_s_(target_fill_s) {}

  // Takes the fill measured now; returns the factor (1 +- trim) for the device rate.
  double Update(double fill_s) {
    mean_s_ += (fill_s - mean_s_) * kSmoothing;
    const double error = mean_s_ - target_s_;
    if (std::abs(error) <= kDeadBandS) return 1.0;
    const double beyond = error - std::copysign(kDeadBandS, error);
    // Too full: play a little faster (fewer device frames per machine frame).
    return 1.0 - std::clamp(beyond / kFullTrimErrorS * kMaxTrim, -kMaxTrim, kMaxTrim);
  }
  // After a gap (underrun, pause) the fill starts again from the target.
  void Reset() { mean_s_ = target_s_; }
  double mean_fill_s() const { return mean_s_; }

 private:
  double target_s_ = 0;
  double mean_s_ = 0;
};

}  // namespace vurmat::host::window
