// Timing on both outputs: the mixer's step table, speeds, and tempos as samples per tick (mixer)
// or as the PIT's count (GUS).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/engine/engine.h"
#include "player/engine_fixture.h"
#include "player/timer.h"

namespace vurmat::player {
namespace {

constexpr uint16_t kBase = 0x240;

// The step of a period is the playing frequency (3546836 / p Hz, in whole Hz) per output sample.
TEST(BuildStepTable, At22050) {
  player_globals = PlayerGlobals{};
  player_globals.mixRate = 22050;
  BuildStepTable();
  const StepTable& t = player_globals.stepTable;
  const auto expected = [](int period) {
    return static_cast<uint64_t>(std::floor(std::floor(3546836.0 / period) * 65536.0 / 22050.0));
  };
  EXPECT_EQ(t.whole[428], 0);
  EXPECT_EQ(t.fraction[428], expected(428));  // about 0.376
  EXPECT_EQ(t.whole[113], 1);
  EXPECT_EQ(t.fraction[113], expected(113) - 65536);  // about 1.423
  EXPECT_EQ(t.whole[1], 160);                         // the product needs more than 32 bits
  EXPECT_EQ(t.fraction[1], expected(1) % 65536);
  EXPECT_EQ(t.whole[0], 0);
  EXPECT_EQ(t.fraction[0], 0);
  for (int p = 2; p < kStepTableSize; ++p)
    ASSERT_LT(t.whole[p] * 65536 + t.fraction[p], t.whole[p - 1] * 65536 + t.fraction[p - 1]) << p;
}

struct TempoCase {
  const char* cell;
  uint32_t divisor;           // the PIT's count afterwards (GUS)
  uint16_t samples_per_tick;  // mixer at 22050 Hz
};

// F20 asks the GUS timer for 12 Hz: beyond the PIT's count, which runs its slowest, 65536.
TEST(EngineTempo, BothOutputs) {
  const TempoCase cases[] = {
      {"--- 00 F7D", 23863, 441}, {"--- 00 F20", 65536, 1722}, {"--- 00 FFF", 11697, 216}};
  for (const TempoCase& c : cases) {
    SCOPED_TRACE(c.cell);
    testing::TestMachine machine;
    player_globals = PlayerGlobals{};
    ResetAsPlayerStart();
    player_globals.samplesPerTick = 100;
    player_globals.song.songLength = 1;
    player_globals.song.patterns[0] = runtime::AllocBlock(kPatternBytes);
    const PatternCell cell = Cell(c.cell);
    player_globals.song.patterns[0][14] = cell.effect;  // row 0, channel 3
    player_globals.song.patterns[0][15] = cell.param;

    MixTick();
    EXPECT_EQ(player_globals.samplesPerTick, c.samples_per_tick);
    EXPECT_EQ(player_globals.tickCountdown, c.samples_per_tick);

    player_globals.tick = 5;
    player_globals.row = 63;
    player_globals.orderPos = 0xFFFF;
    player_globals.gusPort = kBase;
    player_globals.gusRate = 44100;
    SetTimerRate(30);  // not the BIOS count, so that every case shows a change
    machine->Delay(60'000'000);
    GusTick();
    machine->Delay(60'000'000);
    EXPECT_EQ(machine->pit().divisor(), c.divisor);
    EXPECT_EQ(player_globals.samplesPerTick, c.samples_per_tick);  // the GUS leaves it
  }
}

TEST(EngineSpeed, F06OnBothOutputs) {
  for (bool gus : {false, true}) {
    testing::TestMachine machine;
    player_globals = PlayerGlobals{};
    ResetAsPlayerStart();
    player_globals.gusPort = kBase;
    player_globals.gusRate = 44100;
    player_globals.song.songLength = 1;
    player_globals.song.patterns[0] = runtime::AllocBlock(kPatternBytes);
    player_globals.song.patterns[0][2] = 0xF;
    player_globals.song.patterns[0][3] = 0x03;  // row 0: F03
    player_globals.song.patterns[0][16 + 2] = 0xF;
    player_globals.song.patterns[0][16 + 3] = 0x06;  // row 1: F06
    std::vector<int> rows;
    for (int i = 0; i < 16; ++i) {
      gus ? GusTick() : MixTick();
      rows.push_back(player_globals.row);
    }
    EXPECT_EQ(rows, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3})) << gus;
    EXPECT_EQ(player_globals.speed, 6);
  }
}

}  // namespace
}  // namespace vurmat::player
