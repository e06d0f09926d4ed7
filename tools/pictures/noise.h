// A small deterministic random source for scattering details (grass, stars).
#pragma once

#include <cstdint>

namespace vurmat::pictures {

class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}

  // Returns the next 32 bits (xorshift32; the state never reaches zero from a nonzero seed).
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Returns a value in [lo, hi).
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() / 4294967296.0); }

 private:
  uint32_t state_ = 1;
};

}  // namespace vurmat::pictures
