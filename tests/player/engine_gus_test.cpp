// GusTick on the port trace: the voice selects and GF1 register writes of a tick, its end of
// interrupt, the GUS sides of note starts and sample offsets, and the tick as the installed
// IRQ 0 handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/taps/io_trace.h"
#include "player/engine/engine.h"
#include "player/engine_fixture.h"
#include "player/gus.h"
#include "player/timer.h"
#include "runtime/hardware.h"

namespace vurmat::player {
namespace {

constexpr uint16_t kBase = 0x240;

// 2 x (40960 div period) at 44100 Hz.
std::string Frequency(int period) {
  return "01:" + std::to_string(2 * (40960 / period));
}
std::string Volume(uint16_t v) {
  return "09:" + std::to_string(GusVolumeValue(v));
}

std::vector<std::string> Volumes(uint16_t v0, uint16_t v1, uint16_t v2, uint16_t v3) {
  return {"voice 0",  Volume(v0), "voice 1",  Volume(v1), "voice 2",
          Volume(v2), "voice 3",  Volume(v3), "eoi"};
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class GusEngineTest : public EngineTest {
 protected:
  GusEngineTest() {
    player_globals.device = kDeviceGus;
    player_globals.gusPort = kBase;
    player_globals.gusRate = 44100;
    machine_->set_trace(&trace_);
  }
  // Runs one GusTick and returns its writes.
  std::vector<std::string> Tick() {
    trace_.Clear();
    GusTick();
    return GusWrites(trace_, kBase);
  }
  pc::IoTrace trace_;
};

// Instrument 1 loops (start 16, loop 100..299), instrument 2 does not (start 1016, 500 bytes).
TEST_F(GusEngineTest, FirstTickStartsTheNotesAndSetsEveryVolume) {
  AddSample(1, 300, 40, 0, 100, 200);
  AddSample(2, 500, 20);
  Put(0, 0, 0, "C-2 01 000");
  Put(0, 0, 1, "E-2 02 000");
  Put(0, 0, 3, "--- 00 C10");
  const std::vector<std::string> expected =
      Join({"voice 0", "00=2", Frequency(428), "0C=4", "02@116", "04@315", "0A@16", "00=8",
            "voice 1", "00=2", Frequency(340), "0C=12", "02@1016", "04@1515", "0A@1016", "00=0",
            "voice 2", "voice 3"},
           Volumes(40, 20, 0, 0));
  EXPECT_EQ(Tick(), expected);
  EXPECT_EQ(player_globals.channels[3].volume, 16);  // C10 without a note: still silent
}

TEST_F(GusEngineTest, LaterTicksWritePitchesAndVolumes) {
  AddSample(1, 300, 40);
  Put(0, 0, 0, "C-2 01 A02");
  Put(0, 0, 2, "C-2 01 037");
  Tick();
  EXPECT_EQ(Tick(), Join({"voice 0", "voice 1", "voice 2", Frequency(360), "voice 3"},
                         Volumes(38, 0, 40, 0)));
  EXPECT_EQ(Tick(), Join({"voice 0", "voice 1", "voice 2", Frequency(285), "voice 3"},
                         Volumes(36, 0, 40, 0)));
}

// A volume command above 64 reaches the card as it is (GusSetVolume's value for 128).
TEST_F(GusEngineTest, C80ReachesTheCard) {
  AddSample(1, 300, 40);
  Put(0, 0, 0, "C-2 01 C80");
  const std::vector<std::string> lines = Tick();
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 9, lines.end()), Volumes(128, 0, 0, 0));
  EXPECT_EQ(Volume(128), "09:" + std::to_string(0xAA00));
}

// A pitch beyond the step table's range is bounded as on the mixer; below 1 nothing is written.
TEST_F(GusEngineTest, PeriodsOutsideTheTable) {
  AddSample(1, 300, 40);
  Put(0, 0, 0, "C-2 01 000");
  Put(0, 1, 0, "--- 00 E2F");
  Put(0, 2, 0, "--- 00 E1F");
  for (int i = 0; i < 6; ++i) Tick();
  player_globals.channels[0].period = 1020;
  EXPECT_EQ(Tick(), Join({"voice 0", Frequency(1023), "voice 1", "voice 2", "voice 3"},
                         Volumes(40, 0, 0, 0)));
  for (int i = 0; i < 5; ++i) Tick();
  player_globals.channels[0].period = 5;
  EXPECT_EQ(Tick(), Join({"voice 0", "voice 1", "voice 2", "voice 3"}, Volumes(40, 0, 0, 0)));
}

// 9xx sets the current address and the voice control again, also past the sample's end.
TEST_F(GusEngineTest, SampleOffset) {
  AddSample(1, 300, 40, 0, 100, 200);
  AddSample(2, 500, 20);
  Put(0, 0, 0, "C-2 01 903");
  Put(0, 0, 1, "C-2 02 901");
  Put(0, 1, 1, "--- 01 902");  // no note: the playing sample (instrument 2) stays
  const std::vector<std::string> lines = Tick();
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.begin() + 10),
            (std::vector<std::string>{"0A@784", "00=8"}));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 18, lines.begin() + 20),
            (std::vector<std::string>{"0A@1272", "00=0"}));
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(Tick(), Join({"voice 0", "voice 1", "0A@1528", "00=0", "voice 2", "voice 3"},
                         Volumes(40, 40, 0, 0)));
}

TEST_F(GusEngineTest, EveryTriggerPathWritesANoteStart) {
  AddSample(1, 300, 40);
  Put(0, 0, 0, "C-2 01 E93");
  const std::vector<std::string> start = {"00=2",   Frequency(428), "0C=4", "02@16",
                                          "04@315", "0A@16",        "00=0"};
  Tick();
  Tick();
  Tick();
  EXPECT_EQ(Tick(), Join(Join({"voice 0"}, start),
                         Join({"voice 1", "voice 2", "voice 3"}, Volumes(40, 0, 0, 0))));
}

// Installed as the IRQ 0 handler at 50 Hz, the tick ends each interrupt itself and passes none
// on: a second of virtual time is 50 ticks, and the BIOS count stands still.
TEST_F(GusEngineTest, RunsAsTheTimerInterrupt) {
  runtime::SetInterruptVector(8, runtime::MakeInterruptHandler(GusTick));
  SetTimerRate(50);
  machine_->Delay(60'000'000);  // the BIOS count's last cycle
  trace_.Clear();
  const auto ticks_played = [] { return player_globals.row * 6 + player_globals.tick; };
  const int before = ticks_played();
  const uint32_t bios_ticks = machine_->time_of_day().ticks();
  machine_->Delay(1'000'000'000);
  const std::vector<std::string> lines = GusWrites(trace_, kBase);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "eoi"), 50);
  EXPECT_EQ(ticks_played() - before, 50);
  EXPECT_EQ(machine_->time_of_day().ticks(), bios_ticks);  // the old handler never ran
}

}  // namespace
}  // namespace vurmat::player
