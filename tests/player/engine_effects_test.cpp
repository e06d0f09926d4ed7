// The effects tick by tick on the mixer's channel state: one-channel songs, channel 0 probed
// after every MixTick from the first one (row 0 starts at tick 1 of the list, speed 6).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "player/engine/engine.h"
#include "player/engine_fixture.h"

namespace vurmat::player {
namespace {

enum class Probe {
  kPeriod,     // ChannelState::period
  kPitch,      // the period whose stepTable entry the channel steps by (0: step 0)
  kVolume,     // ChannelState::volume
  kMixVolume,  // ChannelState::mixVolume
  kMixLevel,   // ChannelState::mix_level, the mixer's factor
  kActive,     // ChannelState::active
  kRestarted,  // 1 when the tick put the sample back to position 0 (the probe moves it to 99)
};

struct EffectCase {
  const char* name;
  std::vector<std::pair<int, const char*>> rows;  // row, cell of channel 0
  Probe probe;
  std::vector<int> expected;  // one value per tick
  uint8_t volume = 40;        // default volume of instrument 1
};

// The period whose step the channel uses; steps are distinct for periods 1..1023.
int PitchPeriod(const ChannelState& ch) {
  const StepTable& t = player_globals.stepTable;
  for (int p = 0; p < kStepTableSize; ++p)
    if (t.whole[p] == ch.stepInt && t.fraction[p] == ch.stepFrac) return p;
  return -1;
}

void PrintTo(const EffectCase& c, std::ostream* os) {
  *os << c.name;
}

class EffectTest : public EngineTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectTest, TickByTick) {
  const EffectCase& c = GetParam();
  AddSample(1, 2000, c.volume);
  AddSample(2, 1000, 20, /*finetune=*/5);
  AddSample(3, 1000, 40, /*finetune=*/15);
  AddSample(4, 1000, 40, /*finetune=*/0x13);
  for (const auto& [row, cell] : c.rows) Put(0, static_cast<uint8_t>(row), 0, cell);
  ChannelState& ch = Channel(0);
  const auto probe = [&]() -> int {
    switch (c.probe) {
      case Probe::kPeriod:
        return ch.period;
      case Probe::kPitch:
        return PitchPeriod(ch);
      case Probe::kVolume:
        return ch.volume;
      case Probe::kMixVolume:
        return ch.mixVolume;
      case Probe::kMixLevel:
        return ch.mix_level;
      case Probe::kActive:
        return ch.active;
      case Probe::kRestarted: {
        const int restarted = ch.samplePos == 0 ? 1 : 0;
        ch.samplePos = 99;
        return restarted;
      }
    }
    return -1;
  };
  EXPECT_EQ(MixTicks(static_cast<int>(c.expected.size()), probe), c.expected);
}

const std::vector<int> k428x6 = {428, 428, 428, 428, 428, 428};

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EffectTest,
    ::testing::Values(
        EffectCase{"SlideUpStopsAt113",
                   {{0, "A-3 01 105"}},
                   Probe::kPitch,
                   {127, 122, 117, 113, 113, 113}},
        EffectCase{"SlideDownStopsAt856",
                   {{0, "C#1 01 220"}},
                   Probe::kPitch,
                   {808, 840, 856, 856, 856, 856}},
        EffectCase{"FineSlidesAtTheRowStartOnly",
                   {{0, "C-2 01 E13"}, {1, "--- 00 E25"}},
                   Probe::kPitch,
                   {425, 425, 425, 425, 425, 425, 430}},
        // The target is D-2 at finetune 0 although instrument 2 has finetune 5; no restart.
        EffectCase{
            "TonePortamentoWithANote",
            {{0, "C-2 01 000"}, {1, "D-2 02 308"}, {2, "--- 00 300"}},
            Probe::kPitch,
            Join(Join(k428x6, {428, 420, 412, 404, 396, 388}), {388, 381, 381, 381, 381, 381})},
        EffectCase{"TonePortamentoDown",
                   {{0, "D-2 01 000"}, {1, "C-2 00 310"}},
                   Probe::kPeriod,
                   {381, 381, 381, 381, 381, 381, 381, 397, 413, 428, 428, 428}},
        EffectCase{"VibratoLeavesThePitch",
                   {{0, "C-2 01 444"}, {1, "--- 00 000"}},
                   Probe::kPitch,
                   {428, 428, 431, 433, 435, 435, 435, 435}},
        EffectCase{"VibratoKeepsThePeriod", {{0, "C-2 01 444"}}, Probe::kPeriod, k428x6},
        EffectCase{"ArpeggioLeavesThePitch",
                   {{0, "C-2 01 037"}, {1, "--- 00 000"}},
                   Probe::kPitch,
                   {428, 360, 285, 428, 360, 285, 285, 285}},
        // Columns past 35 play the row's highest note, also on the last finetune row.
        EffectCase{"ArpeggioPastTheLastColumn",
                   {{0, "A-3 01 0F0"}},
                   Probe::kPitch,
                   {127, 113, 127, 127, 113, 127}},
        EffectCase{"ArpeggioPastTheTableOnFinetune15",
                   {{0, "A-3 03 0FF"}},
                   Probe::kPitch,
                   {128, 114, 114, 128, 114, 114}},
        EffectCase{
            "FinetuneByteAbove15UsesItsLowNibble", {{0, "C-2 04 000"}}, Probe::kPeriod, {419}},
        // Tremolo swings around the default volume (40), not the C20 volume.
        EffectCase{"TremoloFromTheDefaultVolume",
                   {{0, "C-2 01 C20"}, {1, "--- 00 748"}},
                   Probe::kVolume,
                   {32, 32, 32, 32, 32, 32, 32, 40, 52, 62, 64, 64}},
        EffectCase{"C80ReachesTheOutput", {{0, "C-2 01 C80"}}, Probe::kMixVolume, {128, 128}},
        EffectCase{"C80MixesAtFullVolume", {{0, "C-2 01 C80"}}, Probe::kMixLevel, {64, 64}},
        EffectCase{"A0FSlidesDown", {{0, "C-2 01 A0F"}}, Probe::kVolume, {40, 25, 10, 0, 0, 0}},
        EffectCase{"AF0SlidesUp", {{0, "C-2 01 AF0"}}, Probe::kVolume, {40, 55, 64, 64, 64, 64}},
        EffectCase{"A11SlidesUp", {{0, "C-2 01 A11"}}, Probe::kVolume, {40, 41, 42, 43, 44, 45}},
        EffectCase{"EA3StopsAt64",
                   {{0, "C-2 01 EA3"}, {1, "--- 00 EA3"}},
                   Probe::kVolume,
                   {61, 61, 61, 61, 61, 61, 64},
                   58},
        EffectCase{"EB3StopsAt0",
                   {{0, "C-2 01 EB3"}, {1, "--- 00 EB3"}},
                   Probe::kVolume,
                   {2, 2, 2, 2, 2, 2, 0},
                   5},
        EffectCase{
            "EC2CutsFromTick2", {{0, "C-2 01 EC2"}}, Probe::kMixVolume, {40, 40, 0, 0, 0, 0}},
        EffectCase{
            "EC2LeavesTheChannelActive", {{0, "C-2 01 EC2"}}, Probe::kActive, {1, 1, 1, 1, 1, 1}},
        EffectCase{"EC0CutsFromTick1", {{0, "C-2 01 EC0"}}, Probe::kMixVolume, {40, 0, 0, 0, 0, 0}},
        EffectCase{
            "EC0CutsTheMixLevel", {{0, "C-2 01 EC0"}}, Probe::kMixLevel, {40, 0, 0, 0, 0, 0}},
        // Instrument 2 has finetune 5: D-2 is 368 there.
        EffectCase{"ED2StartsTheNoteAtTick2",
                   {{0, "C-2 01 000"}, {1, "D-2 02 ED2"}},
                   Probe::kPitch,
                   Join(k428x6, {428, 428, 368, 368, 368, 368})},
        EffectCase{"ED2TakesTheInstrumentVolumeAtTheRowStart",
                   {{0, "C-2 01 000"}, {1, "D-2 02 ED2"}},
                   Probe::kVolume,
                   {40, 40, 40, 40, 40, 40, 20, 20, 20, 20, 20, 20}},
        EffectCase{"ED0NeverStartsTheNote",
                   {{0, "C-2 01 000"}, {1, "D-2 02 ED0"}},
                   Probe::kPitch,
                   Join(k428x6, k428x6)},
        EffectCase{"E93RestartsAtTicks3And6",
                   {{0, "C-2 01 E93"}, {1, "--- 00 000"}},
                   Probe::kRestarted,
                   {1, 0, 0, 1, 0, 0, 0}},
        EffectCase{"E93WithoutANoteRestartsNothing",
                   {{0, "C-2 01 000"}, {1, "--- 00 E93"}},
                   Probe::kRestarted,
                   {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        EffectCase{
            "E90PlaysItsNoteOnce", {{0, "C-2 01 E90"}}, Probe::kRestarted, {1, 0, 0, 0, 0, 0}},
        EffectCase{
            "PortamentoAndVolumeSlide",
            {{0, "C-2 01 000"}, {1, "D-2 00 308"}, {2, "--- 00 502"}},
            Probe::kPeriod,
            Join(Join(k428x6, {428, 420, 412, 404, 396, 388}), {388, 381, 381, 381, 381, 381})},
        EffectCase{"PortamentoAndVolumeSlideVolume",
                   {{0, "C-2 01 000"}, {1, "D-2 00 308"}, {2, "--- 00 502"}},
                   Probe::kVolume,
                   {40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 38, 36, 34, 32, 30}},
        EffectCase{"VibratoAndVolumeSlide",
                   {{0, "C-2 01 444"}, {1, "--- 00 620"}},
                   Probe::kVolume,
                   {40, 40, 40, 40, 40, 40, 40, 42, 44, 46, 48, 50}},
        EffectCase{"VibratoAndVolumeSlidePitch",
                   {{0, "C-2 01 444"}, {1, "--- 00 620"}},
                   Probe::kPitch,
                   // positions 20, 24, 28, 32, 36: sine 235, 180, 97, 0, -97 at depth 4
                   {428, 428, 431, 433, 435, 435, 435, 435, 433, 431, 428, 425}}),
    [](const ::testing::TestParamInfo<EffectCase>& p) { return std::string(p.param.name); });

// A tone-portamento note takes the new instrument (its volume, its sample number) but keeps
// playing the old sample's data from where it is.
TEST_F(EngineTest, TonePortamentoNoteDoesNotRestartTheSample) {
  AddSample(1, 2000, 40);
  const SampleInfo& second = AddSample(2, 1000, 20, 5);
  Put(0, 0, 0, "C-2 01 000");
  Put(0, 1, 0, "D-2 02 308");
  for (int i = 0; i < 6; ++i) MixTick();
  ChannelState& ch = Channel(0);
  ch.samplePos = 1234;
  ch.posFrac = 99;
  const runtime::Block old_data = ch.sampleData;
  MixTick();
  EXPECT_EQ(ch.samplePos, 1234);
  EXPECT_EQ(ch.posFrac, 99);
  EXPECT_EQ(ch.sampleData.data(), old_data.data());
  EXPECT_NE(ch.sampleData.data(), second.data.data());
  EXPECT_EQ(ch.endOffset, 2000);
  EXPECT_EQ(ch.sample, 1);
  EXPECT_EQ(ch.instrument, 1);
  EXPECT_EQ(ch.volume, 20);
  EXPECT_EQ(ch.portaTarget, PeriodOf("D-2"));
  EXPECT_EQ(ch.portaSpeed, 8);
}

// 9xx moves only the whole-byte position; at or past the end the mixer ends or loops it.
TEST_F(EngineTest, SampleOffsetMovesThePositionOnly) {
  AddSample(1, 600, 40);
  Put(0, 0, 0, "C-2 01 902");
  Put(0, 1, 0, "--- 00 903");
  MixTick();
  ChannelState& ch = Channel(0);
  EXPECT_EQ(ch.samplePos, 512);
  EXPECT_EQ(ch.posFrac, 0);
  ch.posFrac = 7;
  const uint16_t step_frac = ch.stepFrac;
  for (int i = 0; i < 6; ++i) MixTick();
  EXPECT_EQ(ch.samplePos, 768);  // beyond the end, 600
  EXPECT_EQ(ch.endOffset, 600);
  EXPECT_EQ(ch.posFrac, 7);
  EXPECT_EQ(ch.stepFrac, step_frac);
  EXPECT_EQ(ch.sampleData.data(), player_globals.song.samples[0].data.data());
}

// Fine slides are not limited; the outputs play periods above 1023 as 1023 and periods below 0
// as no pitch (step 0), and no table is read outside its bounds.
TEST_F(EngineTest, PeriodsBeyondTheStepTable) {
  AddSample(1, 2000, 40);
  Put(0, 0, 0, "C-2 01 000");
  Put(0, 1, 0, "--- 00 E2F");
  Put(0, 2, 0, "--- 00 E1F");
  ChannelState& ch = Channel(0);
  for (int i = 0; i < 6; ++i) MixTick();
  ch.period = 1020;
  MixTick();
  EXPECT_EQ(ch.period, 1035);
  EXPECT_EQ(PitchPeriod(ch), 1023);
  for (int i = 0; i < 5; ++i) MixTick();
  ch.period = 5;
  MixTick();
  EXPECT_EQ(ch.period, -10);
  EXPECT_EQ(ch.stepInt, 0);
  EXPECT_EQ(ch.stepFrac, 0);
}

}  // namespace
}  // namespace vurmat::player
