/*
 * Fits a line of frames taken against callback time by weighted least squares; its slope is the
 * device's rate. Observe moves the sums to the newest callback, fades them and accepts a plausible
 * slope, while Restart clears the sums but keeps the last rate.
 */
#include "host/window/device_rate.h"

#include <algorithm>
#include <cmath>

namespace vurmat::host::window {

void DeviceRate::Restart(double now_s) {
  first_s_ = now_s;
  callbacks_ = 0;
  w_ = x_ = y_ = xx_ = xy_ = 0;
}

void DeviceRate::Observe(double now_s, int64_t frames_before, int64_t frames) {
  if (!started_) {
    started_ = true;
    Restart(now_s);
  } else {
    const double dt = now_s - last_s_;
    const double period_s = static_cast<double>(last_period_) / rate_hz_;
    if (dt > std::max(kGapPeriods * period_s, kMinGapS) || dt < 0 || frames_before < last_frames_) {
      ++restarts_;
      Restart(now_s);
    } else {
      // Move the origin to this callback, then let the older ones fade.
      const double dy = static_cast<double>(frames_before - last_frames_);
      const double fade = std::exp(-dt / kTimeConstantS);
      // The products come first: they need x_, y_ and w_ as they were before the shift.
      xx_ = (xx_ - 2 * dt * x_ + dt * dt * w_) * fade;
      xy_ = (xy_ - dt * y_ - dy * x_ + dt * dy * w_) * fade;
      x_ = (x_ - dt * w_) * fade;
      y_ = (y_ - dy * w_) * fade;
      w_ *= fade;
    }
  }
  // This callback sits at the origin: it adds weight only.
  w_ += 1;
  ++callbacks_;
  last_s_ = now_s;
  last_frames_ = frames_before;
  last_period_ = frames;
  if (callbacks_ < kMinCallbacks || now_s - first_s_ < kMinSpanS) return;
  const double spread = w_ * xx_ - x_ * x_;
  // Without spread in time the slope would divide by zero; the last rate stays.
  if (spread <= 0) return;
  const double slope = (w_ * xy_ - x_ * y_) / spread;
  if (std::abs(slope / nominal_hz_ - 1) > kMaxDeviation) return;
  rate_hz_ = slope;
  known_ = true;
}

}  // namespace vurmat::host::window
