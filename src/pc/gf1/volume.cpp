#include "pc/gf1/volume.h"

#include <array>
#include <cmath>
#include <numbers>

namespace vurmat::pc {

namespace {
constexpr int kPanPositions = 16;
constexpr int kPanEqualPower = 7;  // 0..7 span the left quarter turn, 7..15 the right one
}  // namespace

double Gf1VolumeGain(uint16_t value) {
  const int level = value >> 4;
  if (level == 0) return 0.0;
  const int exponent = level >> 8;
  const int mantissa = level & 0xFF;
  return std::ldexp(256.0 + mantissa, exponent - 24);
}

Gf1PanGains Gf1Pan(uint8_t value) {
  static const std::array<Gf1PanGains, kPanPositions> table = [] {
    std::array<Gf1PanGains, kPanPositions> t{};
    for (int p = 0; p < kPanPositions; ++p) {
      // The angle runs from 0 (left) to a quarter turn (right), the two halves in equal steps.
      const double half = p < kPanEqualPower ? kPanEqualPower : kPanPositions - 1 - kPanEqualPower;
      const double n = (p - kPanEqualPower) / half;
      const double angle = (n + 1.0) * std::numbers::pi / 4.0;
      t[p] = Gf1PanGains{std::cos(angle), std::sin(angle)};
    }
    t[kPanPositions - 1].left = 0.0;  // cos of a quarter turn, exactly
    return t;
  }();
  return table[value & 0x0F];
}

}  // namespace vurmat::pc
