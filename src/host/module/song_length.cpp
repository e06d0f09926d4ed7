#include "host/module/song_length.h"

#include <array>
#include <cstdio>
#include <set>

#include "player/engine.h"
#include "player/player_globals.h"

namespace vurmat::host {

namespace {

// The position a row starts in: order position, row, and the loop counters as they stood
// before the row's cells ran.
using RowState = std::array<uint16_t, 2 + player::kChannels>;

// The row the tick just run started, given the position before it: the row is the engine's
// own (its row offset); the order position is the next one when the row passed 63 (wrapping
// at the song's end and at the end of the order table), else the same.
RowState StartedRow(uint16_t pending_row, uint16_t pending_order,
                    const std::array<uint16_t, player::kChannels>& loops) {
  const auto& g = player::player_globals;
  uint16_t order = pending_order;
  if (static_cast<uint16_t>(pending_row + 1) > 63) {
    order = static_cast<uint16_t>(order + 1);
    if (order == g.song.songLength || order >= player::kMaxOrders) order = 0;
  }
  const uint16_t row =
      static_cast<uint16_t>(g.rowOffset / (player::kChannels * sizeof(player::PatternCell)));
  return {order, row, loops[0], loops[1], loops[2], loops[3]};
}

}  // namespace

SongLength CountSongLength(int64_t max_samples) {
  auto& g = player::player_globals;
  std::set<RowState> played;
  SongLength length;
  while (length.samples < max_samples) {
    const uint16_t pending_row = g.row;
    const uint16_t pending_order = g.orderPos;
    std::array<uint16_t, player::kChannels> loops{};
    for (int c = 0; c < player::kChannels; ++c)
      loops[static_cast<size_t>(c)] =
          static_cast<uint16_t>(g.channels[static_cast<size_t>(c)].loopCount);
    player::MixTick();
    if (g.tick == 0) {
      if (!played.insert(StartedRow(pending_row, pending_order, loops)).second) return length;
      ++length.rows;
    }
    ++length.ticks;
    // The tick lasts what the countdown was loaded with (a tempo change reloads it).
    length.samples += g.tickCountdown;
  }
  length.repeats = false;
  return length;
}

std::string FormatSongLength(const SongLength& length) {
  char line[128];
  const int64_t ms = (length.samples * 1000 + kSongLengthRateHz / 2) / kSongLengthRateHz;
  std::snprintf(line, sizeof line, "length: %lld.%03lld s (%lld rows, %lld ticks)%s",
                static_cast<long long>(ms / 1000), static_cast<long long>(ms % 1000),
                static_cast<long long>(length.rows), static_cast<long long>(length.ticks),
                length.repeats ? "" : ", no repeat within that time");
  return line;
}

}  // namespace vurmat::host
