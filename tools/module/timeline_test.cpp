/*
 * Tests the timeline on songs of one or two patterns, empty but for the effects a case writes with
 * Put. Expected times are worked out by hand in ticks of 0.02 s and compared with the moment of
 * the repeat, beside the row count and the in-step flag. The last test expects exceptions instead.
 */
#include "timeline.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vurmat::module {
namespace {

constexpr double kTickS = 0.02;  // at tempo 125

void Put(ModPattern& p, int row, int channel, uint8_t effect, uint8_t param) {
  p[row * kChannels + channel].effect = effect;
  p[row * kChannels + channel].param = param;
}

TEST(Timeline, PlainPatternsLast64RowsOfSixTicks) {
  const Timeline t = PlayTimeline({0, 1}, std::vector<ModPattern>(2));
  ASSERT_EQ(t.rows.size(), 128u);
  EXPECT_NEAR(t.repeat_seconds, 128 * 6 * kTickS, 1e-9);
  EXPECT_NEAR(FirstTime(t, 1, 0), 64 * 6 * kTickS, 1e-9);
  EXPECT_TRUE(t.restarts_in_step);
}

TEST(Timeline, FollowsSpeedTempoDelayBreakJumpAndLoop) {
  struct Case {
    const char* name;
    void (*write)(std::vector<ModPattern>&);
    // Time at another tempo is scaled to this unit: 64 rows at tempo 150 count as 64 * 6 * 125 /
    // 150 = 320 ticks.
    double repeat_ticks;  // at tempo 125
    size_t rows;
    bool in_step;
  };
  // F03 gives 32 * 6 + 96 * 3 = 480 ticks. EE2 adds two row lengths, 12 ticks. D10 in row 7 skips
  // the 56 rows 8..63 of order 0 and the 10 rows 0..9 of order 1, leaving 62.
  const Case cases[] = {
      {"F03 from row 32", [](auto& p) { Put(p[0], 32, 0, 0xF, 3); }, 32 * 6 + 96 * 3, 128, false},
      {"F03 then F06 again in order 1",
       [](auto& p) {
         Put(p[0], 32, 0, 0xF, 3);
         Put(p[1], 0, 2, 0xF, 6);
       },
       128 * 6 - 32 * 3, 128, true},
      {"EE2 holds a row for three", [](auto& p) { Put(p[0], 5, 1, 0xE, 0xE2); }, 128 * 6 + 12, 128,
       true},
      {"D10 in row 7 goes on at row 10", [](auto& p) { Put(p[0], 7, 3, 0xD, 0x10); },
       (128 - 56 - 10) * 6, 128 - 56 - 10, true},
      {"B00 in row 0 of order 1", [](auto& p) { Put(p[1], 0, 0, 0xB, 0); }, 65 * 6, 65, true},
      {"E60 at 4, E62 at 7 plays rows 4..7 three times",
       [](auto& p) {
         Put(p[0], 4, 2, 0xE, 0x60);
         Put(p[0], 7, 2, 0xE, 0x62);
       },
       (128 + 8) * 6, 128 + 8, true},
      {"E61 at row 3 of order 0 loops to row 0, not a repeat",
       [](auto& p) { Put(p[0], 3, 1, 0xE, 0x61); }, (128 + 4) * 6, 128 + 4, true},
      {"F96: tempo 150 for order 1", [](auto& p) { Put(p[1], 0, 0, 0xF, 150); },
       64 * 6 + 64 * 6 * 125.0 / 150, 128, false},
  };
  for (const Case& c : cases) {
    std::vector<ModPattern> patterns(2);
    c.write(patterns);
    const Timeline t = PlayTimeline({0, 1}, patterns);
    EXPECT_NEAR(t.repeat_seconds, c.repeat_ticks * kTickS, 1e-6) << c.name;
    EXPECT_EQ(t.rows.size(), c.rows) << c.name;
    EXPECT_EQ(t.restarts_in_step, c.in_step) << c.name;
  }
}

TEST(Timeline, RejectsTargetsBeyondTheTablesAndSongsThatNeverComeRound) {
  std::vector<ModPattern> patterns(1);
  // The two digits are read as decimal, so D64 asks for row 64, one past the end.
  Put(patterns[0], 0, 0, 0xD, 0x64);
  EXPECT_THROW(PlayTimeline({0}, patterns), std::invalid_argument);
  patterns[0] = {};
  // The only order is position 0, so position 1 is already outside the list.
  Put(patterns[0], 0, 0, 0xB, 1);
  EXPECT_THROW(PlayTimeline({0}, patterns), std::invalid_argument);
  // Order 1 jumps to itself: play never comes round to order 0.
  patterns.resize(2);
  patterns[0] = {};
  // Order 1 keeps restarting its own row 0, so PlayTimeline gives up only after 3600 s of song
  // time, about 180000 ticks.
  Put(patterns[1], 0, 0, 0xB, 1);
  EXPECT_THROW(PlayTimeline({0, 1}, patterns), std::invalid_argument);
}

}  // namespace
}  // namespace vurmat::module
