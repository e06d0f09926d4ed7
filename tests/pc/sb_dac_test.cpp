// The Sound Blaster's DSP and the port DAC as a program sees them through ports, and what
// reaches the audio tap.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "pc/machine.h"

namespace vurmat::pc {
namespace {

constexpr uint16_t kBase = 0x220;
constexpr uint16_t kReset = kBase + 0x6;
constexpr uint16_t kReadData = kBase + 0xA;
constexpr uint16_t kWrite = kBase + 0xC;
constexpr uint16_t kReadStatus = kBase + 0xE;

MachineSettings Cards(std::optional<uint16_t> sb, std::optional<uint16_t> dac = std::nullopt) {
  MachineSettings s;
  s.cards.sb_port = sb;
  s.cards.dac_port = dac;
  return s;
}

// The left channel of every tap frame, in order from frame 0.
struct Recorder {
  explicit Recorder(Machine& m) {
    m.audio_tap().AddSink([this](int64_t first, std::span<const int16_t> stereo) {
      EXPECT_EQ(first, static_cast<int64_t>(left.size()));
      for (size_t i = 0; i < stereo.size(); i += 2) {
        left.push_back(stereo[i]);
        EXPECT_EQ(stereo[i], stereo[i + 1]);  // the DACs are mono
      }
    });
  }
  std::vector<int16_t> left;
};

// The frame index of virtual time t.
int64_t FrameAt(int64_t t_ns) {
  return t_ns * kAudioTapRateHz / 1'000'000'000;
}

TEST(SbDsp, ResetHandshakeAnswersAaAtTheCardsBaseOnly) {
  struct Case {
    std::optional<uint16_t> card;
    uint16_t probed;
    uint8_t status_before, data, status_after;
  };
  const Case cases[] = {
      {0x220, 0x220, 0xFF, 0xAA, 0x7F},
      {0x240, 0x240, 0xFF, 0xAA, 0x7F},
      {0x240, 0x220, 0xFF, 0xFF, 0xFF},         // the wrong base: open bus
      {std::nullopt, 0x220, 0xFF, 0xFF, 0xFF},  // no card
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.probed);
    Machine m(Cards(c.card));
    m.In8(c.probed + 0xA);  // take what power-on left waiting
    m.Out8(c.probed + 0x6, 1);
    m.Delay(3'000);
    EXPECT_EQ(m.In8(c.probed + 0xE) & 0x80, c.card == c.probed ? 0 : 0x80);  // held in reset
    m.Out8(c.probed + 0x6, 0);
    EXPECT_EQ(m.In8(c.probed + 0xE), c.status_before);  // right after the 1 -> 0 edge
    EXPECT_EQ(m.In8(c.probed + 0xA), c.data);
    EXPECT_EQ(m.In8(c.probed + 0xE), c.status_after);
    EXPECT_EQ(m.In8(c.probed + 0xA), c.data);  // nothing waits: the last byte again
    EXPECT_EQ(m.In8(c.probed + 0xC), c.card == c.probed ? 0x7F : 0xFF);
  }
}

TEST(SbDsp, OnlyAFallingResetEdgeQueuesAa) {
  Machine m;
  m.In8(kReadData);
  m.Out8(kReset, 0);  // no edge
  m.Out8(kReset, 0);
  EXPECT_EQ(m.In8(kReadStatus), 0x7F);
  m.Out8(kReset, 1);
  m.Out8(kReset, 1);
  EXPECT_EQ(m.In8(kReadStatus), 0x7F);
  m.Out8(kReset, 0);
  EXPECT_EQ(m.In8(kReadStatus), 0xFF);
  EXPECT_EQ(m.In8(kReadData), 0xAA);
}

// The DSP takes every byte within the access that writes it: the write status is ready
// whenever it is read, even with no bus time between accesses.
TEST(SbDsp, WriteStatusIsNeverBusy) {
  for (const int64_t cost : {int64_t{0}, int64_t{1'000}}) {
    MachineSettings s;
    s.port_cost_ns = cost;
    Machine m(s);
    const std::vector<std::pair<uint16_t, uint8_t>> writes = {
        {kReset, 1},    {kReset, 0},    {kWrite, 0xD1}, {kWrite, 0x10},
        {kWrite, 0x90}, {kWrite, 0xE1}, {kWrite, 0x40}, {kWrite, 0xA5}};
    for (const auto& [port, value] : writes) {
      m.Out8(port, value);
      EXPECT_EQ(m.In8(kWrite), 0x7F) << "after " << int(value) << " with bus cost " << cost;
    }
  }
}

TEST(SbDsp, CommandsAnswerAndArgumentsAreNotTakenForCommands) {
  Machine m;
  m.Out8(kReset, 1);
  m.Out8(kReset, 0);
  m.In8(kReadData);
  const auto answers = [&m](std::vector<uint8_t> bytes) {
    for (uint8_t b : bytes) m.Out8(kWrite, b);
    std::vector<uint8_t> read;
    while (m.In8(kReadStatus) & 0x80) read.push_back(m.In8(kReadData));
    return read;
  };
  EXPECT_EQ(answers({0xE1}), (std::vector<uint8_t>{2, 1}));              // version 2.01
  EXPECT_EQ(answers({0xD8}), (std::vector<uint8_t>{0x00}));              // speaker off after reset
  EXPECT_EQ(answers({0x40, 0xD1, 0xD8}), (std::vector<uint8_t>{0x00}));  // 0xD1 was an argument
  EXPECT_EQ(answers({0x10, 0xD1, 0xD8}), (std::vector<uint8_t>{0x00}));  // and here a DAC byte
  EXPECT_EQ(answers({0xD1, 0xD8}), (std::vector<uint8_t>{0xFF}));
  EXPECT_EQ(answers({0xE0, 0x5A}), (std::vector<uint8_t>{0xA5}));
  EXPECT_EQ(answers({0xE4, 0x3C, 0xE8}), (std::vector<uint8_t>{0x3C}));
  EXPECT_EQ(answers({0x14, 0xE1, 0xE1, 0xD8}), (std::vector<uint8_t>{0xFF}));  // two arguments
  std::vector<uint8_t> dumped;
  m.set_dac_dump([&dumped](uint8_t b) { dumped.push_back(b); });
  m.Out8(kWrite, 0x10);
  m.Out8(kReset, 1);
  m.Out8(kWrite, 0x42);  // held in reset: not taken, not even as the awaited DAC byte
  m.Out8(kReset, 0);
  EXPECT_EQ(answers({0xD8}), (std::vector<uint8_t>{0xAA, 0x00}));  // reset turned it off
  EXPECT_TRUE(dumped.empty());
}

// Direct-DAC bytes reach the tap only while the speaker is on; the dump sees every one.
TEST(SbDsp, SpeakerGatesTheDirectDacAndTheDumpSeesEveryByte) {
  Machine m;
  Recorder tap(m);
  std::vector<uint8_t> dumped;
  m.set_dac_dump([&dumped](uint8_t b) { dumped.push_back(b); });
  m.Out8(kReset, 1);
  m.Out8(kReset, 0);
  struct Step {
    int64_t at_ms;
    std::vector<uint8_t> bytes;
    int16_t level;  // held afterwards
  };
  const Step steps[] = {
      {10, {0x10, 0xFF}, 0},    // speaker off after reset: silent
      {20, {0xD1}, 127 * 256},  // on: the held byte sounds
      {30, {0x10, 0x00}, -128 * 256},
      {40, {0x10, 0x80}, 0},
      {50, {0x10, 0xC0}, 64 * 256},
      {60, {0xD3}, 0},  // off
      {70, {0x10, 0x20}, 0},
      {80, {0xD1}, -96 * 256},
      {90, {0xE1, 0x10, 0x40}, -64 * 256},  // the version command's answers are no DAC bytes
  };
  for (const Step& s : steps) {
    m.AdvanceTo(s.at_ms * 1'000'000);
    for (uint8_t b : s.bytes) m.Out8(kWrite, b);
  }
  m.AdvanceTo(100'000'000);
  m.FlushAudio();
  for (const Step& s : steps) {
    const int64_t settled = FrameAt(s.at_ms * 1'000'000) + kStepTaps + 4;  // the step has passed
    ASSERT_LT(settled + 100, static_cast<int64_t>(tap.left.size()));
    for (int64_t f = settled; f < settled + 100; ++f)
      ASSERT_EQ(tap.left[f], s.level) << "at " << s.at_ms << " ms, frame " << f;
  }
  EXPECT_EQ(dumped, (std::vector<uint8_t>{0xFF, 0x00, 0x80, 0xC0, 0x20, 0x40}));
}

TEST(PortDac, BytesAtItsPortReachTheTapAndNothingElseDoes) {
  Machine m(Cards(std::nullopt, 0x378));
  Recorder tap(m);
  std::vector<uint8_t> dumped;
  m.set_dac_dump([&dumped](uint8_t b) { dumped.push_back(b); });
  m.AdvanceTo(5'000'000);
  m.Out8(0x378, 0xF0);
  m.AdvanceTo(10'000'000);
  for (const int other : {0x377, 0x379, 0x37A, 0x220, 0x22C})
    m.Out8(static_cast<uint16_t>(other), 0x00);
  m.AdvanceTo(15'000'000);
  m.Out8(0x378, 0x10);
  m.AdvanceTo(20'000'000);
  m.FlushAudio();
  EXPECT_EQ(m.In8(0x378), 0xFF);  // write only
  const auto held = [&tap](int64_t from_ns, int64_t to_ns, int16_t level) {
    for (int64_t f = FrameAt(from_ns) + kStepTaps + 4; f < FrameAt(to_ns); ++f)
      ASSERT_EQ(tap.left[f], level) << "frame " << f;
  };
  held(0, 5'000'000, 0);
  held(5'000'000, 15'000'000, (0xF0 - 0x80) * 256);
  held(15'000'000, 20'000'000, (0x10 - 0x80) * 256);
  EXPECT_EQ(dumped, (std::vector<uint8_t>{0xF0, 0x10}));

  Machine without(Cards(std::nullopt));
  Recorder silent(without);
  without.Out8(0x378, 0xF0);
  without.AdvanceTo(5'000'000);
  without.FlushAudio();
  for (int16_t v : silent.left) ASSERT_EQ(v, 0);
  EXPECT_EQ(without.port_dac(), nullptr);
}

// Nobody listens for seconds while bytes keep coming: the level is right when someone does.
TEST(PortDac, LevelSurvivesStretchesThatNobodyHears) {
  Machine m(Cards(std::nullopt, 0x378));
  for (int i = 0; i < 3000; ++i) {
    m.AdvanceTo(int64_t{i} * 1'000'000);
    m.Out8(0x378, static_cast<uint8_t>(i * 37));
  }
  m.Out8(0x378, 0xA0);
  m.AdvanceTo(3'100'000'000);
  std::vector<int16_t> heard;
  m.audio_tap().AddSink([&heard](int64_t, std::span<const int16_t> s) {
    heard.insert(heard.end(), s.begin(), s.end());
  });
  m.AdvanceTo(3'200'000'000);
  m.FlushAudio();
  ASSERT_GT(heard.size(), 1000u);
  for (int16_t v : heard) ASSERT_EQ(v, (0xA0 - 0x80) * 256);
}

// The SB's write port, the port DAC and the PIC's command port are called directly by the
// machine; a device that claims one of them later still takes its accesses.
TEST(SbDsp, ALaterClaimOfTheDirectlyCalledPortsWins) {
  Machine m(Cards(kBase, 0x378));
  std::vector<uint8_t> dumped;
  m.set_dac_dump([&](uint8_t b) { dumped.push_back(b); });
  std::vector<std::pair<uint16_t, uint8_t>> taken;
  for (const uint16_t port : {kWrite, uint16_t{0x378}, uint16_t{0x20}})
    m.ports().Claim(
        port, 1, [](uint16_t) -> uint8_t { return 0x33; },
        [&](uint16_t p, uint8_t v) { taken.emplace_back(p, v); });
  m.Out8(kWrite, 0x10);
  m.Out8(kWrite, 0x90);
  m.Out8(0x378, 0x91);
  m.Out8(0x20, 0x20);
  EXPECT_EQ(m.In8(kWrite), 0x33);
  EXPECT_EQ(taken, (std::vector<std::pair<uint16_t, uint8_t>>{
                       {kWrite, 0x10}, {kWrite, 0x90}, {0x378, 0x91}, {0x20, 0x20}}));
  EXPECT_TRUE(dumped.empty());
  EXPECT_EQ(m.sb()->dac(), 0x80);
}

}  // namespace
}  // namespace vurmat::pc
