#include <gtest/gtest.h>

#include "host/module/module_program.h"
#include "player/player_globals.h"

namespace vurmat::host {
namespace {

TEST(PlayStatus, PositionAndTimesFromThePlayersOwnState) {
  auto& g = player::player_globals;
  g = player::PlayerGlobals{};
  g.song.songLength = 23;
  PlayStatus status;
  status.duration_ns = 153'800'000'000;
  // Before PlayerStart's first tick the order position is the one before 0.
  g.orderPos = 0xFFFF;
  g.rowOffset = 63 * 16;
  EXPECT_EQ(FormatPlayStatus(status, 5'000'000'000),
            "order 0/23  pattern 0  row 63  0:00.0 / 2:33.8");
  status.started = status.playing = true;
  status.start_ns = 1'000'000'000;
  g.orderPos = 12;
  g.curPattern = 11;
  g.rowOffset = 7 * 16;
  EXPECT_EQ(FormatPlayStatus(status, 73'460'000'000),
            "order 12/23  pattern 11  row  7  1:12.4 / 2:33.8");
  // Never past the duration; stopped, the time stands where PlayerStop was.
  EXPECT_EQ(FormatPlayStatus(status, 900'000'000'000).substr(33), "2:33.8 / 2:33.8");
  status.playing = false;
  status.stop_ns = 11'000'000'000;
  EXPECT_EQ(FormatPlayStatus(status, 900'000'000'000).substr(33), "0:10.0 / 2:33.8");
  g = player::PlayerGlobals{};
}

}  // namespace
}  // namespace vurmat::host
