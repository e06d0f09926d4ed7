// The audio tap: sources' frames summed and held to 16 bits on the way to the sinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "base/exact_time.h"
#include "pc/taps/audio_tap.h"

namespace vurmat::pc {
namespace {

// Adds value(n) for sample n since power-on (left and right counted apart).
class RampSource final : public AudioSource {
 public:
  RampSource(int32_t start, int32_t step) : start_(start), step_(step) {}
  void MixInto(int64_t first_frame, std::span<int32_t> mix) override {
    for (size_t i = 0; i < mix.size(); ++i)
      mix[i] += Value(first_frame * 2 + static_cast<int64_t>(i));
  }
  int32_t Value(int64_t n) const { return start_ + static_cast<int32_t>(n) * step_; }

 private:
  int32_t start_, step_;
};

// The first instant at which frame has begun.
int64_t FrameNs(int64_t frame) {
  return (frame * base::kNsPerSecond + kAudioTapRateHz - 1) / kAudioTapRateHz;
}

// Sums of two sources sweep past both limits; flushes of odd lengths put samples in every lane
// of a vectorised loop and in its tails.
TEST(AudioTap, HoldsTheSumOfItsSourcesToSixteenBits) {
  RampSource a(-90'000, 389), b(-10'000, 97);
  AudioTap tap;
  tap.AddSource(&a);
  tap.AddSource(&b);
  std::vector<int16_t> heard;
  std::vector<int64_t> firsts;
  tap.AddSink([&](int64_t first, std::span<const int16_t> stereo) {
    firsts.push_back(first);
    heard.insert(heard.end(), stereo.begin(), stereo.end());
  });
  const std::vector<int64_t> ends = {1, 8, 9, 40, 77, 200};
  for (int64_t end : ends) tap.FlushUntil(FrameNs(end));
  ASSERT_EQ(heard.size(), static_cast<size_t>(ends.back()) * 2);
  EXPECT_EQ(firsts, (std::vector<int64_t>{0, 1, 8, 9, 40, 77}));
  int held_low = 0, held_high = 0;
  for (size_t n = 0; n < heard.size(); ++n) {
    const int32_t sum = a.Value(static_cast<int64_t>(n)) + b.Value(static_cast<int64_t>(n));
    ASSERT_EQ(heard[n], std::clamp<int32_t>(sum, -32768, 32767)) << "sample " << n;
    held_low += sum < -32768;
    held_high += sum > 32767;
  }
  EXPECT_GT(held_low, 16);  // the sweep really reaches past both limits
  EXPECT_GT(held_high, 16);
}

}  // namespace
}  // namespace vurmat::pc
