// Test signals for the sound path: two tones and an offset per channel, never silent, so
// that the played part of a recording can be found and compared with the formula.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace vurmat::host::window::testing {

struct TwoTones {
  double f1_hz = 997;
  double f2_hz = 11'025 * 1.1;
  double offset = 0.2;

  // The ideal value of channel (0 left, 1 right) at time t seconds, full scale 1.
  double At(double t, int channel) const {
    const double pi = 3.14159265358979323846;
    const double phase = channel ? 0.7 : 0.0;
    return offset + 0.35 * std::cos(2 * pi * f1_hz * t + phase) +
           0.25 * std::sin(2 * pi * f2_hz * t + phase);
  }

  // Frames [0, frames) at rate_hz as stereo 16-bit (full scale 32768).
  std::vector<int16_t> Render(int64_t frames, double rate_hz) const {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    for (int64_t i = 0; i < frames; ++i)
      for (int c = 0; c < 2; ++c)
        out[static_cast<size_t>(i) * 2 + c] =
            static_cast<int16_t>(std::lround(At(static_cast<double>(i) / rate_hz, c) * 32768.0));
    return out;
  }
};

}  // namespace vurmat::host::window::testing
