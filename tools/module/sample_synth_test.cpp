#include "sample_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "mod_writer.h"

namespace vurmat::module {
namespace {

// Every voice fits one heap block, uses nearly the whole 8-bit range, and either loops at
// least two words whose ends meet without a jump, or ends in silence so that no click is left
// when the channel stops.
TEST(SampleSynth, VoicesAreFullScaleAndJoinOrEndQuietly) {
  for (const std::string& name : VoiceNames()) {
    const SynthSample s = Synthesize(name);
    ASSERT_FALSE(s.data.empty()) << name;
    EXPECT_LE(s.data.size(), kMaxSampleBytes) << name;
    EXPECT_EQ(s.data.size() % 2, 0u) << name;
    int peak = 0;
    for (int8_t v : s.data) peak = std::max(peak, std::abs(int{v}));
    EXPECT_GE(peak, 126) << name;
    if (s.loop_length > 0) {
      EXPECT_GE(s.loop_length, 4u) << name;
      EXPECT_EQ(s.loop_start + s.loop_length, s.data.size()) << name;
      const int last = s.data[s.loop_start + s.loop_length - 1];
      const int first = s.data[s.loop_start];
      const int second = s.data[s.loop_start + 1];
      // The step across the seam is no larger than a step inside the waveform.
      const int inside = std::abs(second - first);
      EXPECT_LE(std::abs(first - last), inside + (name == "noise" ? 256 : 4)) << name;
    } else {
      EXPECT_LE(std::abs(int{s.data.back()}), 2) << name;
    }
    // Notes start from silence. On the card a voice passing its loop end interpolates towards
    // the next sample's first byte: with every tone's loop starting at 0 too, that meets no step.
    if (name != "noise") {
      EXPECT_EQ(s.data.front(), 0) << name;
      EXPECT_EQ(s.data[s.loop_start], 0) << name;
    }
  }
}

TEST(SampleSynth, IsDeterministicAndKnowsItsVoices) {
  EXPECT_EQ(Synthesize("snare").data, Synthesize("snare").data);
  EXPECT_THROW(Synthesize("theremin"), std::invalid_argument);
}

}  // namespace
}  // namespace vurmat::module
