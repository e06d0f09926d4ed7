/*
 * Checks how PlayerInit, PlayerStart and PlayerStop set up and take down playback on the port DAC,
 * the Sound Blaster and the GUS. LifecycleTest gives each case a new machine with a simulated DSP
 * plugged in and a trace attached. The player's state is read from player_globals, while the trace
 * and the DSP's log show the order of the hardware steps. That order matters most around vector 8:
 * the card is prepared before the timer interrupt is taken over, and shut down after it has been
 * given back. Several tests fill the globals with marker values first, so that an untouched field
 * can be told from a reset one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "player/lifecycle.h"
#include "player/player_globals.h"
#include "support/test_machine.h"

namespace vurmat::player {
namespace {

using testing::TestMachine;

constexpr uint16_t kEmptyPort = 0x250;  // no card answers there
constexpr uint16_t kStandInSb = 0x2A0;
constexpr uint16_t kGusBase = 0x240;
constexpr uint16_t kDacPort = 0x378;

// A DSP that answers its reset at once and is never busy; it notes, for every byte written
// to it, the vector 8 in place at that moment.
struct StandInDsp {
  struct Write {
    uint16_t port;
    uint8_t value;
    // Kept with each byte because the port trace shows the order of port accesses but not when an
    // interrupt vector changed.
    pc::FarPtr vector8;
  };
  std::vector<Write> writes;

  // Reads give 0xAA at offset 0x0A, the DSP's reply to a reset, and 0x7F elsewhere, whose clear
  // bit 7 means ready for a write. The write handler holds on to this object and the machine, so
  // both must stay in place while the ports are in use.
  void Plug(pc::Machine& m, uint16_t base) {
    m.ports().Claim(
        base, 16, [base](uint16_t port) -> uint8_t { return port == base + 0x0A ? 0xAA : 0x7F; },
        [this, &m](uint16_t port, uint8_t value) {
          writes.push_back({port, value, m.interrupts().Vector(8)});
        });
  }
  std::vector<Write> To(uint16_t port) const {
    std::vector<Write> out;
    std::copy_if(writes.begin(), writes.end(), std::back_inserter(out),
                 [port](const Write& w) { return w.port == port; });
    return out;
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  // Tests with several cases also call this in their loops to start over. The DSP is plugged into
  // the new machine, and the trace, which is reused, is emptied before it is attached again.
  void SetUp() override {
    player_globals = PlayerGlobals{};
    machine_ = std::make_unique<TestMachine>();
    dsp_ = StandInDsp{};
    dsp_.Plug(machine(), kStandInSb);
    trace_.Clear();
    machine().set_trace(&trace_);
  }
  // The first dereference gives the TestMachine, the second the pc::Machine inside it.
  pc::Machine& machine() { return **machine_; }

  // The indices in the trace of the writes to port.
  std::vector<size_t> WriteIndices(uint16_t port) const {
    // Positions in the trace show which of two writes came first even when their times are equal.
    std::vector<size_t> at;
    for (size_t i = 0; i < trace_.accesses().size(); ++i)
      if (trace_.accesses()[i].port == port &&
          trace_.accesses()[i].direction == pc::PortDirection::kOut)
        at.push_back(i);
    return at;
  }

  // The GF1 register writes (register select, then its 8-bit data port) in order.
  std::vector<std::pair<uint16_t, uint16_t>> Gf1ByteWrites() const {
    std::vector<std::pair<uint16_t, uint16_t>> out;
    // Holds the last register selected; 0xFFFF stands until the first select. A data write is
    // paired with it, so selecting 0x4C and writing 0 gives {0x4C, 0}. Writes to the 16-bit data
    // port are left out.
    uint16_t reg = 0xFFFF;
    for (const pc::PortAccess& a : trace_.accesses()) {
      if (a.direction != pc::PortDirection::kOut) continue;
      if (a.port == kGusBase + 0x103) reg = a.value;
      if (a.port == kGusBase + 0x105) out.emplace_back(reg, a.value);
    }
    return out;
  }

  std::unique_ptr<TestMachine> machine_;
  StandInDsp dsp_;
  pc::IoTrace trace_;
};

TEST_F(LifecycleTest, InitChoosesTheDeviceAndChecksTheCard) {
  struct Case {
    std::string name;
    uint16_t code, port, result, device;
    bool ports_set;
  };
  // An unknown code leaves device as it was, while a known code is stored even when its card does
  // not answer. The output port changes only for a DAC or for an SB that answered.
  const std::vector<Case> cases = {
      {"unknown code", 5, 0x220, 0, 7, false},
      {"port DAC, nothing probed", 0, kDacPort, 1, 0, true},
      {"SB that answers", 1, kStandInSb, 1, 1, true},
      {"the machine's SB", 1, 0x220, 1, 1, true},
      {"no SB at the port", 1, kEmptyPort, 0, 1, false},
      {"no GUS at the port", 2, kEmptyPort, 0, 2, false},
      {"GUS that answers", 2, kGusBase, 1, 2, false},
  };
  for (const Case& c : cases) {
    SetUp();
    // Markers that no case would store, so an unchanged field is recognisable afterwards.
    player_globals.device = 7;
    player_globals.outputPort = 0x1234;
    player_globals.dspWritePort = 0x4321;
    EXPECT_EQ(PlayerInit(c.code, c.port), c.result) << c.name;
    EXPECT_EQ(player_globals.device, c.device) << c.name;
    EXPECT_EQ(player_globals.masterVolume, 64) << c.name;
    EXPECT_EQ(player_globals.outputPort, c.ports_set ? c.port : 0x1234) << c.name;
    // The DSP's write port lies 0x0C above the base: 0x2A0 gives 0x2AC. In the other cases the
    // marker must survive.
    const uint16_t dsp = c.code == 1 && c.ports_set ? c.port + 0x0C : 0x4321;
    EXPECT_EQ(player_globals.dspWritePort, dsp) << c.name;
    if (c.code == 5 || c.code == 0) {
      EXPECT_TRUE(trace_.accesses().empty()) << c.name;
    }
    if (c.code == 2) {
      // As with the device, the port is kept whether or not a card was found there.
      EXPECT_EQ(player_globals.gusPort, c.port) << c.name;
    }
  }
}

TEST_F(LifecycleTest, StartOnTheSbSetsTheRateSpeakerSongPositionChannelsAndVector) {
  ASSERT_EQ(PlayerInit(1, kStandInSb), 1);
  std::vector<uint8_t> data(100, 1);
  // Gives the fields non-zero values so that the checks below can separate those PlayerStart
  // resets from those it leaves alone.
  for (ChannelState& ch : player_globals.channels) {
    ch.period = 1;
    ch.volume = ch.mixVolume = ch.mix_level = 64;
    ch.loopRow = 6;
    ch.loopCount = 2;
    ch.endOffset = 100;
    ch.posFrac = 9;
    ch.sampleData = runtime::Block(data);
    ch.samplePos = 50;
    ch.stepInt = ch.stepFrac = 11;
    ch.sample = ch.instrument = 13;
    ch.note = 15;
    ch.active = 1;
  }
  player_globals.samplesPerTick = 9;
  // Drops what PlayerInit did, so that the counts below belong to PlayerStart.
  trace_.Clear();
  dsp_.writes.clear();
  const int64_t start = machine().now_ns();
  EXPECT_EQ(PlayerStart(22050), 1);

  // 1193182 / 22050 is 54 after rounding down, sent low byte first.
  EXPECT_EQ(trace_.WritesTo(0x40), (std::vector<uint16_t>{54, 0}));
  EXPECT_EQ(trace_.WritesTo(0x43), (std::vector<uint16_t>{0}));
  // The speaker is on before the timer and the vector change.
  const std::vector<StandInDsp::Write> dsp = dsp_.To(kStandInSb + 0x0C);
  ASSERT_EQ(dsp.size(), 1u);
  EXPECT_EQ(dsp[0].value, 0xD1);
  // The BIOS handler was still in place when the speaker command was sent, so no sample interrupt
  // could come between.
  EXPECT_EQ(dsp[0].vector8, pc::Machine::kBiosTimerHandler);
  EXPECT_LT(WriteIndices(kStandInSb + 0x0C).front(), WriteIndices(0x40).front());

  const PlayerGlobals& g = player_globals;
  EXPECT_EQ(g.mixRate, 22050);
  // A tick at 50 Hz lasts 22050 / 50 = 441 samples.
  EXPECT_EQ(g.samplesPerTick, 441);
  EXPECT_EQ(g.samplesPerTickAt125, 441);
  EXPECT_NE(g.stepTable.whole[428] + g.stepTable.fraction[428], 0) << "the step table is built";
  // The position is set just before the song's start. The first sample counts this down to 0 and
  // runs a tick; tick 5 then reaches the speed of 6, row 63 runs over into the next order, and
  // 0xFFFF wraps to order 0.
  EXPECT_EQ(g.tickCountdown, 1);
  EXPECT_EQ(g.speed, 6);
  EXPECT_EQ(g.tick, 5);
  EXPECT_EQ(g.row, 63);
  EXPECT_EQ(g.curPattern, 0);
  EXPECT_EQ(g.orderPos, 0xFFFF);
  EXPECT_EQ(g.patternDelay, 0);
  for (const ChannelState& ch : g.channels) {
    EXPECT_EQ(ch.stepFrac, 0);
    EXPECT_EQ(ch.stepInt, 0);
    EXPECT_EQ(ch.active, 0);
    EXPECT_EQ(ch.volume, 0);
    EXPECT_EQ(ch.mixVolume, 0);
    EXPECT_EQ(ch.mix_level, 0);
    EXPECT_TRUE(ch.sampleData.empty());
    EXPECT_EQ(ch.samplePos, 0);
    // The highest possible end keeps an idle channel, whose step is 0, from ever reaching it.
    EXPECT_EQ(ch.endOffset, 0xFFFF);
    EXPECT_EQ(ch.loopCount, -1);
    EXPECT_EQ(ch.sample, 0);
    // The others keep what they held.
    EXPECT_EQ(ch.period, 1);
    EXPECT_EQ(ch.loopRow, 6);
    EXPECT_EQ(ch.posFrac, 9);
    EXPECT_EQ(ch.note, 15);
    EXPECT_EQ(ch.instrument, 13);
  }
  // The vector found at the start is saved because PlayerStop has to put it back.
  EXPECT_EQ(g.oldTimerVector, pc::Machine::kBiosTimerHandler);
  const pc::FarPtr handler = machine().interrupts().Vector(8);
  EXPECT_NE(handler, pc::Machine::kBiosTimerHandler);

  // From the end of the timer's current cycle on, every 54 PIT clocks an interrupt sends
  // 0x10 and a byte.
  trace_.Clear();
  machine().Delay(100'000'000);
  std::vector<int64_t> commands_ns;
  for (const pc::PortAccess& a : trace_.accesses())
    if (a.port == kStandInSb + 0x0C && a.direction == pc::PortDirection::kOut && a.value == 0x10)
      commands_ns.push_back(a.at_ns);
  ASSERT_GT(commands_ns.size(), 1000u);
  EXPECT_LT(commands_ns.front() - start, 55'000'000);  // at most one 18.2 Hz cycle later
  for (size_t i = 1; i < commands_ns.size(); ++i) {
    const int64_t period_ns = commands_ns[i] - commands_ns[i - 1];
    // 54 clocks last about 45257 ns; the tolerance of 1 ns allows for times being whole
    // nanoseconds.
    ASSERT_NEAR(static_cast<double>(period_ns), 54e9 / 1'193'182, 1.0) << i;
  }
  // Twice as many writes as commands means one sample byte per 0x10. The silent mix is 128, so a
  // sample is not miscounted as a command.
  EXPECT_EQ(trace_.WritesTo(kStandInSb + 0x0C).size(), 2 * commands_ns.size());
}

TEST_F(LifecycleTest, StartOnTheGusWritesTheTwoRegistersAndTicksAt50Hz) {
  player_globals.device = 2;
  player_globals.gusPort = kGusBase;
  player_globals.samplesPerTick = 777;
  EXPECT_EQ(PlayerStart(44100), 1);
  EXPECT_EQ(Gf1ByteWrites(), (std::vector<std::pair<uint16_t, uint16_t>>{{0x0E, 0x0D}, {0x4C, 3}}));
  // 1193182 / 50 is 23863 after rounding down, so this timer interrupt comes once per tick and not
  // once per sample.
  EXPECT_EQ(trace_.WritesTo(0x40), (std::vector<uint16_t>{23863 & 0xFF, 23863 >> 8}));
  EXPECT_LT(WriteIndices(kGusBase + 0x105).back(), WriteIndices(0x40).front());
  EXPECT_EQ(player_globals.mixRate, 44100);
  EXPECT_EQ(player_globals.gusRate, 44100);
  // The mixer's tick length and step table stay untouched, since the card does the mixing on this
  // device.
  EXPECT_EQ(player_globals.samplesPerTick, 777);
  EXPECT_EQ(player_globals.stepTable.whole, (std::array<uint16_t, kStepTableSize>{}));
  EXPECT_EQ(player_globals.stepTable.fraction, (std::array<uint16_t, kStepTableSize>{}));
  EXPECT_NE(machine().interrupts().Vector(8), pc::Machine::kBiosTimerHandler);
}

// PlayerStop on each device: the standard rate, the old vector, then the card, then the clock.
TEST_F(LifecycleTest, StopRestoresTimerVectorAndClockOnEveryDevice) {
  for (const uint16_t device : {uint16_t{0}, uint16_t{1}, uint16_t{2}}) {
    SetUp();
    // Indexed by device. The GUS entry is an empty port because that path works through gusPort.
    const uint16_t port[] = {kDacPort, kStandInSb, kEmptyPort};
    player_globals.device = device;
    player_globals.outputPort = port[device];
    player_globals.dspWritePort = port[device] + 0x0C;
    player_globals.gusPort = kGusBase;
    ASSERT_EQ(PlayerStart(device == 2 ? 44100 : 22050), 1);
    const pc::FarPtr handler = machine().interrupts().Vector(8);
    machine().Delay(3'000'000'000);  // the BIOS count stands still meanwhile
    // Shows that the clock really fell behind; otherwise the equality after PlayerStop would prove
    // nothing.
    EXPECT_NE(machine().dos_clock().Now(), machine().rtc().Now(machine().now_ns())) << device;
    trace_.Clear();
    dsp_.writes.clear();
    PlayerStop();
    EXPECT_EQ(machine().interrupts().Vector(8), pc::Machine::kBiosTimerHandler) << device;
    const std::vector<uint16_t> divisor = trace_.WritesTo(0x40);
    // There can be more than one pair, because the waits of the GUS reset also program the timer.
    // The last pair must be 0, 0, which the timer counts as 65536.
    ASSERT_GE(divisor.size(), 2u);
    EXPECT_EQ(divisor[divisor.size() - 2], 0) << device;
    EXPECT_EQ(divisor.back(), 0) << device;
    // The card is touched only after the vector is back.
    if (device == 1) {
      const std::vector<StandInDsp::Write> resets = dsp_.To(kStandInSb + 0x06);
      ASSERT_EQ(resets.size(), 2u);
      EXPECT_EQ(resets[0].value, 1);
      EXPECT_EQ(resets[0].vector8, pc::Machine::kBiosTimerHandler);
      // Index 1 is the second byte of the first count written, so the DSP reset follows a complete
      // timer change.
      EXPECT_GT(WriteIndices(kStandInSb + 0x06).front(), WriteIndices(0x40)[1]);
      EXPECT_TRUE(dsp_.To(kStandInSb + 0x0C).empty()) << "no other DSP command";
    }
    if (device == 2) {
      const auto gf1 = Gf1ByteWrites();
      ASSERT_FALSE(gf1.empty());
      EXPECT_EQ(gf1.front(), (std::pair<uint16_t, uint16_t>{0x4C, 0}));
      EXPECT_GT(WriteIndices(kGusBase + 0x103).front(), WriteIndices(0x40)[1]);
      // The timer is written once more after the last card register, which undoes the rates used
      // by the reset's waits.
      EXPECT_LT(WriteIndices(kGusBase + 0x105).back(), WriteIndices(0x40).back());
    }
    if (device == 0) {
      EXPECT_TRUE(trace_.WritesTo(kDacPort).empty()) << "the DAC keeps its last byte";
    }
    // The DOS clock is the battery clock again; the timer at 18.2 Hz from its next cycle on.
    EXPECT_EQ(machine().dos_clock().Now(), machine().rtc().Now(machine().now_ns())) << device;
    // A restored count waits for the running cycle to end, and 200 ms covers more than three
    // cycles at 18.2 Hz.
    machine().Delay(200'000'000);
    EXPECT_EQ(machine().pit().divisor(), 65536u) << device;
    // Registered once: the next start installs the same handler.
    ASSERT_EQ(PlayerStart(device == 2 ? 44100 : 22050), 1);
    EXPECT_EQ(machine().interrupts().Vector(8), handler) << device;
    PlayerStop();
  }
}

// The SB path plays up to 44000 Hz; above that, and at 0 on a mixing device, nothing starts.
TEST_F(LifecycleTest, StartRefusesRatesOutsideTheMixingPath) {
  struct Case {
    uint16_t device, rate, result;
  };
  // 44000 and 44001 sit on either side of the SB's limit. The DAC has no such limit at 48000, but
  // a rate of 0 is refused there too.
  for (const Case c :
       {Case{1, 44001, 0}, {1, 65535, 0}, {1, 44000, 1}, {1, 0, 0}, {0, 0, 0}, {0, 48000, 1}}) {
    SetUp();
    player_globals.device = c.device;
    player_globals.outputPort = c.device == 1 ? kStandInSb : kDacPort;
    player_globals.dspWritePort = kStandInSb + 0x0C;
    player_globals.mixRate = 1234;
    EXPECT_EQ(PlayerStart(c.rate), c.result) << c.device << " " << c.rate;
    if (c.result == 0) {
      // A refusal has to come before any side effect: no port access, the old mixRate and the BIOS
      // vector still in place.
      EXPECT_TRUE(trace_.accesses().empty()) << c.rate;
      EXPECT_EQ(player_globals.mixRate, 1234) << c.rate;
      EXPECT_EQ(machine().interrupts().Vector(8), pc::Machine::kBiosTimerHandler) << c.rate;
    } else {
      EXPECT_EQ(player_globals.mixRate, c.rate);
      // 44000 gives 880 samples per tick and 48000 gives 960.
      EXPECT_EQ(player_globals.samplesPerTick, c.rate / 50);
      PlayerStop();
    }
  }
}

}  // namespace
}  // namespace vurmat::player
