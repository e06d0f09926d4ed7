// The GF1's volume curve and pan law.
#pragma once

#include <cstdint>

namespace vurmat::pc {

// Returns the linear gain of a current-volume register value (0x09/0x89): the 12-bit index
// L = value >> 4 is a little float, exponent E = L >> 8 and mantissa M = L & 0xFF, and
// gain = (256 + M) * 2^E / 2^24, linear within each octave. L = 0 is exact silence.
double Gf1VolumeGain(uint16_t value);

struct Gf1PanGains {
  double left = 0;
  double right = 0;
};

// Returns the constant-power gains of pan position value & 0x0F (0 full left, 15 full right).
// Sixteen positions have no exact centre; position 7 is the equal-power one.
Gf1PanGains Gf1Pan(uint8_t value);

}  // namespace vurmat::pc
