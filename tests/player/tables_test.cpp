/*
 * Spot-checks single entries of the player's period and sine tables, then loops over their shape:
 * periods fall strictly along each row.
 */
#include <gtest/gtest.h>

#include "player/tables.h"

namespace vurmat::player {
namespace {

// The telling entries of the period table's rows and of the sine.
TEST(PlayerTables, TellingEntries) {
  const auto at = [](int row, int column) { return periodTable[row * kPeriodColumns + column]; };
  EXPECT_EQ(at(0, 0), 856);
  EXPECT_EQ(at(0, 12), 428);
  EXPECT_EQ(at(0, 35), 113);
  EXPECT_EQ(at(1, 0), 850);
  EXPECT_EQ(at(7, 35), 108);
  EXPECT_EQ(at(8, 0), 907);
  EXPECT_EQ(at(15, 35), 114);
  for (int row = 0; row < kFinetuneRows; ++row)
    for (int c = 1; c < kPeriodColumns; ++c)
      EXPECT_LT(at(row, c), at(row, c - 1)) << row << " " << c;
  EXPECT_EQ(sineTable[16], 255);
  EXPECT_EQ(sineTable[32], 0);
  EXPECT_EQ(sineTable[48], -255);
  EXPECT_EQ(sineTable[63], -24);
  // The second half mirrors the first with its sign turned, so the -24 at 63 also fixes entry 31
  // at 24.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(sineTable[i + 32], -sineTable[i]);
}

}  // namespace
}  // namespace vurmat::player
