#include "host/window/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio_signal.h"

namespace vurmat::host::window {
namespace {

// Largest difference from the formula over the output, away from the two ends where the
// filter sees the silence before and after the signal.
double WorstError(const std::vector<int16_t>& out, double rate_hz, const testing::TwoTones& tones,
                  int64_t skip) {
  double worst = 0;
  const int64_t frames = static_cast<int64_t>(out.size() / 2);
  for (int64_t i = skip; i < frames - skip; ++i)
    for (int c = 0; c < 2; ++c)
      worst = std::max(worst, std::abs(out[static_cast<size_t>(i * 2 + c)] / 32768.0 -
                                       tones.At(static_cast<double>(i) / rate_hz, c)));
  return worst;
}

TEST(ResamplerTest, PiecesAtTheDeviceRateFollowTheSignal) {
  const int64_t in_frames = 44'100;
  for (const int device_rate : {48'000, 44'100, 32'000, 96'000}) {
    // Both tones well inside the pass band (which ends at 80 % of the lower rate's half).
    testing::TwoTones tones;
    tones.f2_hz = std::min(tones.f2_hz, 0.3 * device_rate);
    const std::vector<int16_t> in = tones.Render(in_frames, 44'100);
    Resampler resampler;
    ASSERT_TRUE(resampler.ok()) << resampler.error();
    const double ratio = device_rate / 44'100.0;
    std::vector<int16_t> out;
    // Pieces of the sizes the audio tap hands out (10 ms) and odd ones.
    size_t at = 0;
    size_t step = 0;
    const size_t pieces[] = {441, 441, 7, 1000, 1, 2000};
    while (at < in.size()) {
      const size_t n = std::min(pieces[step++ % 6] * 2, in.size() - at);
      resampler.Process(std::span<const int16_t>(in).subspan(at, n), ratio, out);
      at += n;
    }
    resampler.Finish(ratio, out);
    const int64_t expected = static_cast<int64_t>(std::llround(in_frames * ratio));
    EXPECT_NEAR(static_cast<double>(out.size() / 2), static_cast<double>(expected), 2)
        << device_rate;
    EXPECT_LT(WorstError(out, device_rate, tones, 200), 2e-4) << device_rate;
  }
}

TEST(ResamplerTest, ChangingTheRatioShiftsTheRateSmoothly) {
  const testing::TwoTones tones;
  const std::vector<int16_t> in = tones.Render(44'100, 44'100);
  Resampler resampler;
  std::vector<int16_t> out;
  // Half a second at 48000, then half a second over which the ratio glides to 48000 * 1.005
  // (the resampler ramps a change across the piece): the second half is 0.25 % longer.
  const size_t half = in.size() / 2;
  resampler.Process(std::span<const int16_t>(in).subspan(0, half), 48'000 / 44'100.0, out);
  resampler.Process(std::span<const int16_t>(in).subspan(half), 48'000 / 44'100.0 * 1.005, out);
  resampler.Finish(48'000 / 44'100.0 * 1.005, out);
  EXPECT_NEAR(static_cast<double>(out.size() / 2), 24'000 + 24'000 * 1.0025, 5);
  // No click at the change: neighbouring frames differ no more than the signal's own slope.
  int worst_step = 0;
  for (size_t i = 2; i + 2 < out.size(); i += 2)
    worst_step = std::max(worst_step, std::abs(out[i] - out[i - 2]));
  const double max_slope =
      2 * 3.14159265 * (0.35 * tones.f1_hz + 0.25 * tones.f2_hz) / 48'000 * 32768;
  EXPECT_LT(worst_step, max_slope * 1.1);
}

}  // namespace
}  // namespace vurmat::host::window
