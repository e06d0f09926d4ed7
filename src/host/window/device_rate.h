// The rate at which a sound device really takes frames, measured on the host's steady clock
// from the times of its callbacks. A device's nominal rate can be far from it: SDL's disk and
// dummy drivers wait whole milliseconds per period (5 ms for 5.33 ms of frames, 4.5 % fast),
// and a sound server's clock runs a little off the host's.
#pragma once

#include <cstdint>

namespace vurmat::host::window {

class DeviceRate {
 public:
  // Older callbacks weigh less, by e^(-age / kTimeConstantS): slow drift is followed.
  static constexpr double kTimeConstantS = 0.5;
  // A fit counts once it spans this much time and this many callbacks.
  static constexpr double kMinSpanS = 0.1;
  static constexpr int kMinCallbacks = 8;
  // A callback later than this many periods (or than kMinGapS) after the one before starts
  // the fit afresh: a device that stalled (or started late, or was paused) took nothing then.
  static constexpr double kGapPeriods = 4.0;
  static constexpr double kMinGapS = 0.02;
  // Fits beyond this fraction off the nominal rate are not believed.
  static constexpr double kMaxDeviation = 0.25;

  explicit DeviceRate(double nominal_hz) : nominal_hz_(nominal_hz), rate_hz_(nominal_hz) {}

  // Takes a callback at now_s (seconds, increasing) that finds frames_before frames taken
  // by the earlier callbacks and takes frames now.
  void Observe(double now_s, int64_t frames_before, int64_t frames);
  // Returns the measured rate in frames per second (the nominal one until a fit counts).
  double rate_hz() const { return rate_hz_; }
  // True once a fit has counted (it stays true across restarts: the last fit is kept).
  bool known() const { return known_; }
  // Returns how many times the fit started afresh after a gap.
  int64_t restarts() const { return restarts_; }

 private:
  void Restart(double now_s);

  double nominal_hz_ = 0;
  double rate_hz_ = 0;
  bool known_ = false;
  bool started_ = false;
  int64_t restarts_ = 0;
  // The last callback: the origin of the weighted sums below.
  double last_s_ = 0;
  int64_t last_frames_ = 0;
  int64_t last_period_ = 0;
  double first_s_ = 0;
  int callbacks_ = 0;
  // Weighted sums over the callbacks of the fit, x = time and y = frames from the origin.
  double w_ = 0, x_ = 0, y_ = 0, xx_ = 0, xy_ = 0;
};

}  // namespace vurmat::host::window
