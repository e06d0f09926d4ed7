// Keeps the sound device's ring at its target fill by trimming the resampling ratio a little
// (at most 4 %), in proportion to how far the fill is off. The device's measured rate
// (DeviceRate) takes out the steady drift between the host's steady clock, which the machine
// follows, and the device's; the trim corrects what that measure cannot follow: a device whose
// pace wanders from second to second (a timer-driven driver or server on a busy host), and the
// fill that start-up or a stall left behind.
#pragma once

#include <algorithm>

namespace vurmat::host::window {

class DriftTrim {
 public:
  // A device that keeps its pace needs next to nothing; one whose pace jumps (a busy host's
  // timer-driven driver while the window starts) needs a few percent for a second or two,
  // a pitch bend that beats running dry.
  static constexpr double kMaxTrim = 0.04;
  // A fill error of 1 ms asks for 0.4 %: an error fades with a time constant of about 0.25 s.
  static constexpr double kGainPerS = 4.0;
  // Time constant of the running mean of the fill. The device takes a whole period at once, so
  // the fill saws by that much at the callbacks' pace (about 200 Hz, and its beat with the
  // 1 ms pushes); the mean keeps that sawtooth out of the ratio, where it would be heard as
  // sidebands around every tone.
  static constexpr double kSmoothingS = 0.1;

  explicit DriftTrim(double target_fill_s) : target_s_(target_fill_s), mean_s_(target_fill_s) {}

  // Takes the fill measured now, dt_s after the measurement before; returns the factor
  // (1 +- trim) for the device rate.
  double Update(double fill_s, double dt_s) {
    mean_s_ += (fill_s - mean_s_) * std::clamp(dt_s / kSmoothingS, 0.0, 1.0);
    // Too full: play a little faster (fewer device frames per machine frame).
    return 1.0 - std::clamp((mean_s_ - target_s_) * kGainPerS, -kMaxTrim, kMaxTrim);
  }
  // After a gap (underrun, pause) the fill starts again from the target.
  void Reset() { mean_s_ = target_s_; }
  double mean_fill_s() const { return mean_s_; }

 private:
  double target_s_ = 0;
  double mean_s_ = 0;
};

}  // namespace vurmat::host::window
