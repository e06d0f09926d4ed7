#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "player/engine/engine.h"
#include "player/mixer.h"
#include "player/player_globals.h"
#include "runtime/heap.h"
#include "support/test_machine.h"

namespace vurmat::player {
namespace {

using testing::TestMachine;

constexpr uint16_t kDacPort = 0x378;  // nothing answers there: the trace holds the bytes

// The handler on a fresh machine, with its output byte read from the port trace.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player_globals = PlayerGlobals{};
    machine_ = std::make_unique<TestMachine>();
    trace_.Clear();
    machine().set_trace(&trace_);
    player_globals.outputPort = kDacPort;
    player_globals.tickCountdown = 0xFFFF;  // no engine tick falls due here
    for (ChannelState& ch : player_globals.channels) ch.endOffset = 0xFFFF;
  }

  pc::Machine& machine() { return **machine_; }

  // Runs one interrupt; returns its byte, after checking it is the one byte written to the
  // DAC and that the interrupt ends with the EOI.
  uint8_t Interrupt() {
    trace_.Clear();
    MixerIsrPortDac();
    const std::vector<uint16_t> out = trace_.WritesTo(kDacPort);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(trace_.accesses().back().port, 0x20);
    EXPECT_EQ(trace_.accesses().back().value, 0x20);
    return out.empty() ? 0 : static_cast<uint8_t>(out.front());
  }

  // Gives channel c the first n bytes of a store whose later bytes are a marker (-127) that
  // shows any fetch beyond the sample's data.
  void Attach(int c, std::vector<int8_t> bytes, size_t n) {
    bytes.resize(64, -127);
    stores_[c] = std::vector<uint8_t>(bytes.begin(), bytes.end());
    player_globals.channels[c].sampleData = runtime::Block(stores_[c].data(), n);
  }

  std::unique_ptr<TestMachine> machine_;
  pc::IoTrace trace_;
  std::array<std::vector<uint8_t>, kChannels> stores_;
};

TEST_F(MixerTest, SumOfTheFourChannelsAndItsOutputByte) {
  struct Case {
    std::string name;
    std::array<std::optional<int8_t>, 4> byte;  // nothing: no sample data
    std::array<int16_t, 4> volume;
    uint8_t out;
  };
  const std::optional<int8_t> none;
  const std::vector<Case> cases = {
      {"all silent", {none, none, none, none}, {0, 0, 0, 0}, 0x80},
      {"one at 127 x 64", {127, none, none, none}, {64, 0, 0, 0}, 0x9F},
      {"one at 127 x 64 on channel 3", {0, 0, 0, 127}, {64, 64, 64, 64}, 0x9F},
      {"four at -128 x 64", {-128, -128, -128, -128}, {64, 64, 64, 64}, 0x00},
      {"four at 127 x 64", {127, 127, 127, 127}, {64, 64, 64, 64}, 0xFF},
      {"the high byte floors: -1", {-1, none, none, none}, {1, 0, 0, 0}, 0x7F},
      {"the high byte floors: +1", {1, none, none, none}, {1, 0, 0, 0}, 0x80},
      {"volume 0 silences a byte", {-128, 127, none, none}, {0, 0, 0, 0}, 0x80},
      {"half volume", {-128, none, none, none}, {32, 0, 0, 0}, 0x70},
      // Volumes above 64 (C41..CFF) play at full volume: never inverted, the sum never wraps.
      {"one at 127 x 200", {127, none, none, none}, {200, 0, 0, 0}, 0x9F},
      {"one at 100 x 128", {100, none, none, none}, {128, 0, 0, 0}, 0x99},
      {"four at 127 x 255", {127, 127, 127, 127}, {255, 255, 255, 255}, 0xFF},
      {"four at -128 x 128", {-128, -128, -128, -128}, {128, 128, 128, 128}, 0x00},
  };
  for (const Case& c : cases) {
    SetUp();
    for (int ch = 0; ch < kChannels; ++ch) {
      if (c.byte[ch]) Attach(ch, {*c.byte[ch]}, 1);
      player_globals.channels[ch].mixVolume = c.volume[ch];
      SetMixLevel(static_cast<uint16_t>(ch));
    }
    EXPECT_EQ(Interrupt(), c.out) << c.name;
    EXPECT_EQ(Interrupt(), c.out) << c.name << ": step 0 keeps the position";
  }
}

// Byte p of the test sample is 4 * (p + 1): alone at volume 64 it gives the output byte
// 0x81 + p, so the bytes written name the positions fetched; 0x80 is silence.
TEST_F(MixerTest, PositionsFetchedStepsLoopsAndEnds) {
  struct Case {
    std::string name;
    uint16_t step_int, step_frac, pos, frac, end_offset;
    size_t data_bytes;  // of the sample's data block
    bool loop;
    uint16_t loop_start;
    std::vector<int> fetched;  // positions, -1 for silence
    uint16_t final_pos, final_frac;
    uint8_t final_active;
  };
  const std::vector<Case> cases = {
      {"step 1.5", 1, 32768, 0, 0, 0xFFFF, 32, false, 0, {0, 1, 3, 4, 6, 7, 9, 10}, 12, 0, 1},
      {"unlooped end at 10",
       1,
       0,
       0,
       0,
       10,
       32,
       false,
       0,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1, -1},
       0,
       0,
       0},
      {"looped end carries to 4",
       1,
       32768,
       9,
       32768,
       10,
       32,
       true,
       4,
       {9, 4, 5, 7, 8, 4},
       5,
       32768,
       1},
      {"position 16 bits wide",
       0,
       0x8000,
       0xFFFF,
       0x8000,
       0xFFFF,
       32,
       false,
       0,
       {-1, 0},
       0,
       0x8000,
       1},
      // The data read ends before the loop end: the missing bytes play silence.
      {"loop end beyond the data",
       1,
       0,
       4,
       0,
       10,
       6,
       true,
       2,
       {4, 5, -1, -1, -1, -1, 2, 3, 4, 5, -1},
       7,
       0,
       1},
      // A sample offset past the end: the byte there if the data holds one, else silence;
      // then the end is seen.
      {"position past the data", 1, 0, 300, 0, 10, 10, false, 0, {-1, -1, -1}, 0, 0, 0},
      {"position past the loop end, inside the data",
       1,
       0,
       20,
       0,
       10,
       32,
       true,
       4,
       {20, 4, 5},
       6,
       0,
       1},
      {"empty sample", 1, 0, 0, 0, 1, 0, false, 0, {-1, -1}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    std::vector<int8_t> bytes;
    for (int p = 0; p < 32; ++p) bytes.push_back(static_cast<int8_t>(4 * (p + 1)));
    Attach(0, bytes, c.data_bytes);
    ChannelState& ch = player_globals.channels[0];
    ch.stepInt = c.step_int;
    ch.stepFrac = c.step_frac;
    ch.samplePos = c.pos;
    ch.posFrac = c.frac;
    ch.endOffset = c.end_offset;
    ch.mixVolume = 64;
    SetMixLevel(0);
    ch.active = 1;
    ch.sample = 3;
    player_globals.song.samples[3].hasLoop = c.loop ? 1 : 0;
    player_globals.song.samples[3].loopStart = c.loop_start;
    std::vector<int> fetched;
    for (size_t i = 0; i < c.fetched.size(); ++i) fetched.push_back(Interrupt() - 0x81);
    EXPECT_EQ(fetched, c.fetched) << c.name;
    EXPECT_EQ(ch.samplePos, c.final_pos) << c.name;
    EXPECT_EQ(ch.posFrac, c.final_frac) << c.name;
    EXPECT_EQ(ch.active, c.final_active) << c.name;
    EXPECT_EQ(ch.endOffset, c.end_offset) << c.name;
    if (c.final_active == 0) {
      // Stopped: volume and step 0, the data still attached.
      EXPECT_EQ(ch.mixVolume, 0) << c.name;
      EXPECT_EQ(ch.stepInt, 0) << c.name;
      EXPECT_EQ(ch.stepFrac, 0) << c.name;
      EXPECT_EQ(ch.sampleData.size(), c.data_bytes) << c.name;
    } else {
      EXPECT_EQ(ch.stepInt, c.step_int) << c.name;
      EXPECT_EQ(ch.mixVolume, 64) << c.name;
    }
  }
}

// A song of one pattern whose first row starts instrument 1 on channel 0; the sample's bytes
// all 64 at default volume 64, so a channel playing it adds 4096 (output byte 0x90).
void OneNoteSong() {
  Song& song = player_globals.song;
  song.instrumentCount = 31;
  song.songLength = 1;
  song.patterns[0] = runtime::AllocBlock(kPatternBytes);
  song.patterns[0][0] = 1;   // instrument 1
  song.patterns[0][1] = 13;  // note 13: period 428
  SampleInfo& s = song.samples[0];
  s.data = runtime::AllocBlock(2000);
  for (uint8_t& b : s.data) b = 64;
  s.length = 2000;
  s.defaultVolume = 64;
  PlayerGlobals& g = player_globals;
  g.masterVolume = 64;
  g.mixRate = 22050;
  g.samplesPerTick = g.samplesPerTickAt125 = 441;
  BuildStepTable();
  g.speed = 6;
  g.tick = 5;
  g.row = 63;
  g.orderPos = 0xFFFF;
  g.tickCountdown = 1;
}

TEST_F(MixerTest, TheFirstInterruptTicksBeforeItMixesAndEvery441stAfterIt) {
  OneNoteSong();
  // The note started by the first tick already sounds in the first interrupt's byte.
  EXPECT_EQ(Interrupt(), 0x90);
  EXPECT_EQ(player_globals.row, 0);
  EXPECT_EQ(player_globals.tick, 0);
  std::vector<int> ticked_at = {1};
  for (int n = 2; n <= 1 + 3 * 441 + 5; ++n) {
    const uint16_t tick = player_globals.tick;
    EXPECT_EQ(Interrupt(), 0x90) << n;
    if (player_globals.tick != tick) ticked_at.push_back(n);
  }
  EXPECT_EQ(ticked_at, (std::vector<int>{1, 442, 883, 1324}));
  EXPECT_EQ(player_globals.tickCountdown, 441 - 5);
}

// The SB handler: the DSP is ready, 0x10, the byte, the EOI; nothing else on the bus.
TEST_F(MixerTest, SbHandlerSendsDirectOutputThenTheByteThenTheEoi) {
  constexpr uint16_t kBase = 0x2A0;  // a stand-in DSP, never busy
  machine().ports().Claim(
      kBase + 0x0C, 1, [](uint16_t) -> uint8_t { return 0x7F; }, [](uint16_t, uint8_t) {});
  player_globals.dspWritePort = kBase + 0x0C;
  Attach(1, {-128}, 1);
  player_globals.channels[1].mixVolume = 64;
  SetMixLevel(1);
  trace_.Clear();
  MixerIsrSb();
  std::vector<std::string> got;
  for (const pc::PortAccess& a : trace_.accesses()) {
    const std::string line = pc::FormatPortAccess(a);
    got.push_back(line.substr(line.find(' ') + 1));  // without the time
  }
  EXPECT_EQ(got, (std::vector<std::string>{"in8 2AC 7F", "out8 2AC 10", "in8 2AC 7F", "out8 2AC 60",
                                           "out8 020 20"}));
}

// The DSP reset on a port that answers 0xAA after a given pulse, or never.
TEST_F(MixerTest, SbResetDspPulsesUntilTheDspAnswers) {
  struct Case {
    int answers_after_pulse;  // 0: never
    uint16_t result;
    int pulses;
  };
  for (const Case c : {Case{1, 1, 1}, {3, 1, 3}, {101, 1, 101}, {102, 0, 101}, {0, 0, 101}}) {
    SetUp();
    constexpr uint16_t kBase = 0x2A0;
    int pulses = 0;
    machine().ports().Claim(kBase + 0x06, 1, nullptr,
                            [&pulses](uint16_t, uint8_t v) { pulses += v == 0 ? 1 : 0; });
    machine().ports().Claim(
        kBase + 0x0A, 1,
        [&](uint16_t) -> uint8_t {
          return c.answers_after_pulse != 0 && pulses >= c.answers_after_pulse ? 0xAA : 0xFF;
        },
        nullptr);
    const int64_t start = machine().now_ns();
    EXPECT_EQ(SbResetDsp(kBase), c.result) << c.answers_after_pulse;
    EXPECT_EQ(pulses, c.pulses) << c.answers_after_pulse;
    // Each pulse: two 1 ms waits and two port writes; each read one port access.
    EXPECT_EQ(machine().now_ns() - start, c.pulses * (2'000'000 + 3'000)) << c.answers_after_pulse;
  }
}

// The machine's SB (at 0x220) answers the first pulse; nothing at a port (open bus reads
// 0xFF) gives 0 after 101 pulses, about 0.2 s.
TEST_F(MixerTest, SbResetDspOnTheCardAndWithoutOne) {
  struct Case {
    uint16_t base, result;
    int pulses;
  };
  for (const Case c : {Case{0x220, 1, 1}, {0x290, 0, 101}}) {
    SetUp();
    const int64_t start = machine().now_ns();
    EXPECT_EQ(SbResetDsp(c.base), c.result) << c.base;
    EXPECT_EQ(machine().now_ns() - start, c.pulses * (2'000'000 + 3'000)) << c.base;
    const std::vector<uint16_t> resets = trace_.WritesTo(c.base + 0x06);
    ASSERT_EQ(resets.size(), 2u * c.pulses) << c.base;
    for (size_t i = 0; i < resets.size(); ++i) EXPECT_EQ(resets[i], i % 2 == 0 ? 1 : 0) << i;
    EXPECT_EQ(trace_.accesses().size(), 3u * c.pulses) << "one read a pulse";
  }
}

}  // namespace
}  // namespace vurmat::player
