// Song position: the first tick, rows and order positions, breaks and jumps (also past the
// pattern and the order table), pattern loops and delays, and the engine's trace lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/engine/engine.h"
#include "player/engine_fixture.h"
#include "runtime/event_log.h"

namespace vurmat::player {
namespace {

// Collects the engine's trace lines ("row 0 2 0", "speed 3") while it lives.
class TraceLines {
 public:
  TraceLines() {
    runtime::SetShowEventSink(
        [this](const runtime::ShowEvent& e) { lines_.push_back(e.kind + " " + e.detail); });
  }
  ~TraceLines() { runtime::SetShowEventSink(nullptr); }
  std::vector<std::string> Take() { return std::exchange(lines_, {}); }

 private:
  std::vector<std::string> lines_;
};

std::vector<std::string> MixTicksTraced(int n) {
  TraceLines trace;
  for (int i = 0; i < n; ++i) MixTick();
  return trace.Take();
}

// The rows started in n ticks.
std::vector<int> RowsStarted(int n) {
  std::vector<int> rows;
  for (const std::string& line : MixTicksTraced(n))
    if (line.starts_with("row ")) rows.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
  return rows;
}

// Row lengths in ticks, from the row starts of n ticks.
std::vector<int> RowLengths(int n) {
  std::vector<int> lengths;
  for (int i = 0; i < n; ++i) {
    MixTick();
    if (player_globals.tick == 0) lengths.push_back(0);
    ++lengths.back();
  }
  return lengths;
}

TEST_F(EngineTest, FirstTickPlaysRowZeroOfOrderZero) {
  SetOrders({2, 0});
  const char* cells[4] = {"C-2 01 000", "E-2 02 000", "G-2 03 000", "C-3 04 000"};
  for (int c = 0; c < 4; ++c) {
    AddSample(c + 1, static_cast<uint16_t>(100 + c), static_cast<uint8_t>(10 * (c + 1)));
    Put(2, 0, static_cast<uint8_t>(c), cells[c]);
    Put(0, 0, static_cast<uint8_t>(c), "B-3 01 000");
  }
  MixTick();
  const PlayerGlobals& g = player_globals;
  EXPECT_EQ(g.tick, 0);
  EXPECT_EQ(g.row, 0);
  EXPECT_EQ(g.rowOffset, 0);
  EXPECT_EQ(g.orderPos, 0);
  EXPECT_EQ(g.curPattern, 2);
  EXPECT_EQ(g.tickCountdown, 441);
  for (int c = 0; c < 4; ++c) {
    const ChannelState& ch = g.channels[c];
    const int16_t period = PeriodOf(std::string(cells[c], 3));
    SCOPED_TRACE(c);
    EXPECT_EQ(ch.active, 1);
    EXPECT_EQ(ch.period, period);
    EXPECT_EQ(ch.stepInt, g.stepTable.whole[period]);
    EXPECT_EQ(ch.stepFrac, g.stepTable.fraction[period]);
    EXPECT_EQ(ch.sample, c);
    EXPECT_EQ(ch.sampleData.data(), g.song.samples[c].data.data());
    EXPECT_EQ(ch.samplePos, 0);
    EXPECT_EQ(ch.endOffset, 100 + c);
    EXPECT_EQ(ch.volume, 10 * (c + 1));
    EXPECT_EQ(ch.mixVolume, 10 * (c + 1));
  }
}

TEST_F(EngineTest, RowsRunThroughTheOrdersAndWrapToOrderZero) {
  SetOrders({1, 0});
  Put(1, 0, 0, "--- 00 F01");  // one tick a row
  const std::vector<std::string> lines = MixTicksTraced(129);
  ASSERT_EQ(lines.size(), 131u);
  EXPECT_EQ(lines[0], "row 0 1 0");
  EXPECT_EQ(lines[1], "speed 1");
  EXPECT_EQ(lines[2], "row 0 1 1");
  EXPECT_EQ(lines[64], "row 0 1 63");
  EXPECT_EQ(lines[65], "row 1 0 0");
  EXPECT_EQ(lines[128], "row 1 0 63");
  EXPECT_EQ(lines[129], "row 0 1 0");
  EXPECT_EQ(lines[130], "speed 1");
}

struct JumpCase {
  const char* name;
  std::vector<const char*> row1;  // the cells of row 1, channels 0..
  std::vector<std::string> rows;  // the row lines after row 1, "ORDER PATTERN ROW"
};

void PrintTo(const JumpCase& c, std::ostream* os) {
  *os << c.name;
}

class JumpTest : public EngineTest, public ::testing::WithParamInterface<JumpCase> {};

// Orders 0..4 play patterns 10..14; song length 5. Row 0 sets one tick a row.
TEST_P(JumpTest, LandsOn) {
  SetOrders({10, 11, 12, 13, 14});
  for (uint8_t p = 10; p <= 14; ++p) Put(p, 0, 3, "--- 00 F01");
  const JumpCase& c = GetParam();
  for (size_t ch = 0; ch < c.row1.size(); ++ch) Put(10, 1, static_cast<uint8_t>(ch), c.row1[ch]);
  std::vector<std::string> rows;
  for (const std::string& line : MixTicksTraced(2 + static_cast<int>(c.rows.size())))
    if (line.starts_with("row ")) rows.push_back(line.substr(4));
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1], "0 10 1");
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 2, rows.end()), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, JumpTest,
    ::testing::Values(
        JumpCase{"D32", {"--- 00 D32"}, {"1 11 32", "1 11 33"}},
        JumpCase{"D00", {"--- 00 D00"}, {"1 11 0", "1 11 1"}},
        JumpCase{"B03", {"--- 00 B03"}, {"3 13 0", "3 13 1"}},
        JumpCase{"B00", {"--- 00 B00"}, {"0 10 0"}},
        JumpCase{"BThenDInOneRow", {"--- 00 B03", "--- 00 D05"}, {"3 13 5"}},
        JumpCase{"DThenBInOneRow", {"--- 00 D05", "--- 00 B03"}, {"3 13 0"}},
        JumpCase{"BreakOnTheLastOrderWraps", {"--- 00 B04", "--- 00 D10"}, {"4 14 10"}},
        // Past the pattern's last row: row 0 of the next order position.
        JumpCase{"D64", {"--- 00 D64"}, {"1 11 0"}}, JumpCase{"D99", {"--- 00 D99"}, {"1 11 0"}},
        JumpCase{"DF5", {"--- 00 DF5"}, {"1 11 0"}},
        JumpCase{"D0FIsRow15", {"--- 00 D0F"}, {"1 11 15"}},
        // Beyond the song length the stored order entries play (zero: pattern 0, not loaded,
        // which is empty); past the order table the song starts again.
        JumpCase{"B10", {"--- 00 B10"}, {"16 0 0", "16 0 1"}},
        JumpCase{"B7F", {"--- 00 B7F"}, {"127 0 0"}}, JumpCase{"B80", {"--- 00 B80"}, {"0 10 0"}},
        JumpCase{"BFF", {"--- 00 BFF"}, {"0 10 0"}},
        JumpCase{"BFFWithABreak", {"--- 00 BFF", "--- 00 D99"}, {"0 10 0"}}),
    [](const ::testing::TestParamInfo<JumpCase>& p) { return std::string(p.param.name); });

// A jump past the end of the song's order entries, and order entries naming patterns that were
// never loaded (none, or numbers of 100 and above), play empty rows and go on.
TEST_F(EngineTest, UnloadedPatternsPlayEmptyRows) {
  SetOrders({0, 150, 7, 0});
  AddSample(1, 100, 40);
  Put(0, 0, 0, "C-2 01 F01");
  Put(0, 1, 0, "--- 00 B01");
  MixTick();
  MixTick();
  Channel(0).active = 0;
  EXPECT_EQ(MixTicksTraced(64)[0], "row 1 150 0");
  EXPECT_EQ(Channel(0).active, 0);
  EXPECT_EQ(MixTicksTraced(64)[0], "row 2 7 0");
  EXPECT_EQ(Channel(0).active, 0);
  EXPECT_EQ(MixTicksTraced(1)[0], "row 3 0 0");
  EXPECT_EQ(Channel(0).active, 1);
}

TEST_F(EngineTest, F00StartsARowEveryTick) {
  Put(0, 0, 0, "--- 00 F00");
  EXPECT_EQ(RowLengths(5), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(player_globals.row, 4);
}

TEST_F(EngineTest, PatternDelayAtSpeed6) {
  Put(0, 1, 0, "--- 00 EE2");
  EXPECT_EQ(RowLengths(36), (std::vector<int>{6, 18, 6, 6}));
  EXPECT_EQ(player_globals.speed, 6);
}

TEST_F(EngineTest, PatternDelayOnTwoChannels) {
  Put(0, 1, 0, "--- 00 EE1");
  Put(0, 1, 2, "--- 00 EE1");
  EXPECT_EQ(RowLengths(54), (std::vector<int>{6, 24, 12, 12}));
  EXPECT_EQ(player_globals.speed, 12);
}

TEST_F(EngineTest, PatternLoopPlaysTheSectionThreeTimes) {
  Put(0, 0, 0, "--- 00 F01");
  Put(0, 8, 0, "--- 00 E60");
  Put(0, 10, 0, "--- 00 E62");
  EXPECT_EQ(RowsStarted(18),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 8, 9, 10, 8, 9, 10, 11}));
  EXPECT_EQ(Channel(0).loopCount, -1);
}

// Without an E60 the loop starts at row 0 (loopRow 0: row 0xFFFF, then 0 again), and a second
// loop on the channel after the first one starts afresh.
TEST_F(EngineTest, PatternLoopFromRowZeroAndAgain) {
  Put(0, 0, 0, "--- 00 F01");
  Put(0, 1, 2, "--- 00 E61");
  Put(0, 3, 2, "--- 00 E60");
  Put(0, 4, 2, "--- 00 E61");
  EXPECT_EQ(RowsStarted(9), (std::vector<int>{0, 1, 0, 1, 2, 3, 4, 3, 4}));
  EXPECT_EQ(Channel(2).loopRow, 3);
  EXPECT_EQ(Channel(0).loopCount, -1);
}

TEST_F(EngineTest, TraceRecordsSpeedAndTempo) {
  Put(0, 0, 0, "--- 00 F03");
  Put(0, 0, 1, "--- 00 F7D");
  const std::vector<std::string> lines = MixTicksTraced(4);
  EXPECT_EQ(lines, (std::vector<std::string>{"row 0 0 0", "speed 3", "tempo 125", "row 0 0 1"}));
}

}  // namespace
}  // namespace vurmat::player
