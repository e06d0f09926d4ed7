#include "pc/step_kernel/step_kernel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace vurmat::pc {

namespace {

// The modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
  double sum = 1;
  double term = 1;
  for (int k = 1; k < 64 && term > sum * 1e-17; ++k) {
    const double half = x / (2 * k);
    term *= half * half;
    sum += term;
  }
  return sum;
}

double Impulse(double t) {
  const double half_width = kStepWidthFrames / 2;
  if (std::abs(t) >= half_width) return 0;
  const double x = 2 * kStepCutoff * t;
  const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
  const double r = t / half_width;
  return 2 * kStepCutoff * sinc * BesselI0(kStepKaiserBeta * std::sqrt(1 - r * r)) /
         BesselI0(kStepKaiserBeta);
}

}  // namespace

// The step is integrated on a grid of 1 / kStepPhases frames (Simpson's rule) and rounded once
// per grid point, so each row's differences add up to exactly 1 << kStepScaleBits: the level
// never drifts.
std::vector<int16_t> BuildStepKernel() {
  constexpr int64_t kGrid = static_cast<int64_t>(kStepWidthFrames) * kStepPhases;
  const double dt = 1.0 / kStepPhases;
  std::vector<double> step(kGrid + 1, 0.0);
  double left = Impulse(-kStepWidthFrames / 2);
  for (int64_t k = 0; k < kGrid; ++k) {
    const double a = -kStepWidthFrames / 2 + static_cast<double>(k) * dt;
    const double right = Impulse(a + dt);
    step[k + 1] = step[k] + dt / 6 * (left + 4 * Impulse(a + dt / 2) + right);
    left = right;
  }
  const double scale = std::ldexp(1.0, kStepScaleBits) / step[kGrid];
  std::vector<int32_t> quantised(kGrid + 1);
  for (int64_t k = 0; k <= kGrid; ++k)
    quantised[k] = static_cast<int32_t>(std::lround(step[k] * scale));
  const auto at = [&](int64_t k) { return quantised[std::clamp<int64_t>(k, 0, kGrid)]; };

  std::vector<int16_t> kernel(static_cast<size_t>(kStepKernelSize));
  for (int p = 0; p < kStepPhases; ++p)
    for (int j = 0; j < kStepTaps; ++j) {
      const int32_t d = at(int64_t{j + 1} * kStepPhases - p) - at(int64_t{j} * kStepPhases - p);
      if (d < INT16_MIN || d > INT16_MAX) throw std::logic_error("step kernel overflows 16 bits");
      kernel[static_cast<size_t>(p) * kStepTaps + j] = static_cast<int16_t>(d);
    }
  return kernel;
}

}  // namespace vurmat::pc
