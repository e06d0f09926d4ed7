/*
 * Plays a song silently, tick by tick, to find when its rows start. Each pass of the loop in
 * PlayTimeline advances the tick and, once the speed is used up, the row and order. It then reads
 * the new row's cells, whose effects set speed and tempo or preset the counters for the next
 * advance. FirstTime searches the resulting list.
 */
#include "timeline.h"

#include <array>
#include <stdexcept>

namespace vurmat::module {
namespace {

constexpr int kStartSpeed = 6;
constexpr int kStartTempo = 125;
constexpr double kLimitSeconds = 3600;

}  // namespace

Timeline PlayTimeline(const std::vector<uint8_t>& orders, const std::vector<ModPattern>& patterns) {
  const uint16_t song_length = static_cast<uint16_t>(orders.size());
  uint16_t speed = kStartSpeed;
  uint16_t saved_speed = 0;
  bool pattern_delay = false;
  int tempo = kStartTempo;
  // The counters start one step early: the first pass lifts tick to 6, row to 64 and order from
  // 0xFFFF round to 0, so order 0, row 0 starts at time 0.
  uint16_t tick = kStartSpeed - 1;
  uint16_t row = 63;
  uint16_t order = 0xFFFF;
  std::array<uint16_t, kChannels> loop_row{};
  std::array<int, kChannels> loop_count{-1, -1, -1, -1};

  Timeline timeline;
  double now = 0;
  while (now < kLimitSeconds) {
    ++tick;
    if (tick >= speed) {
      tick = 0;
      ++row;
      bool next_order = false;
      if (row > 63) {
        next_order = true;
        row = static_cast<uint16_t>(row - 64);
        ++order;
        if (order == song_length) order = 0;
      }
      // A pattern loop back to row 0 of order 0 is not the repeat; coming round to it is.
      if (next_order && order == 0 && row == 0 && !timeline.rows.empty()) {
        timeline.repeat_seconds = now;
        timeline.restarts_in_step = speed == kStartSpeed && tempo == kStartTempo;
        return timeline;
      }
      timeline.rows.push_back({order, row, now});
    }
    // The delay's longer speed is undone before the new row's effects are read, so an F command
    // there still counts.
    if (pattern_delay && tick == 0) {
      speed = saved_speed;
      pattern_delay = false;
    }
    if (tick == 0) {
      // Breaks, jumps and loops change the row counter, not the row being played.
      const ModPattern& pattern = patterns.at(orders.at(order));
      const int playing_row = row;
      for (int c = 0; c < kChannels; ++c) {
        const ModCell& cell = pattern[playing_row * kChannels + c];
        const int x = cell.param >> 4;
        const int y = cell.param & 15;
        if (cell.effect == 0xF) {
          if (cell.param < 32) {
            speed = cell.param;
          } else {
            tempo = cell.param;
          }
        } else if (cell.effect == 0xB) {
          if (cell.param >= song_length) throw std::invalid_argument("position jump beyond");
          // One short of the target, as the next advance adds 1: B00 stores 0xFFFF, which wraps to
          // 0.
          row = 63;
          order = static_cast<uint16_t>(cell.param - 1);
        } else if (cell.effect == 0xD) {
          if (10 * x + y > 63 || x > 9 || y > 9) throw std::invalid_argument("break beyond row 63");
          // D10 stores 73; the next advance makes it 74, which moves the order on and leaves row
          // 74 - 64 = 10.
          row = static_cast<uint16_t>(63 + 10 * x + y);
        } else if (cell.effect == 0xE && x == 0xE) {
          saved_speed = speed;
          speed = static_cast<uint16_t>(speed * (y + 1));
          pattern_delay = true;
        } else if (cell.effect == 0xE && x == 6) {
          if (y == 0) {
            loop_row[c] = static_cast<uint16_t>(playing_row);
          } else if (loop_count[c] == -1) {
            // E62 jumps back with 1 left, then with 0 left; the third time it resets to -1 and
            // goes on, so the rows play three times.
            loop_count[c] = y - 1;
            // For loop row 0 this is 0xFFFF, which wraps to 0 without passing 63, so the order
            // stays.
            row = static_cast<uint16_t>(loop_row[c] - 1);
          } else if (loop_count[c] != 0) {
            --loop_count[c];
            row = static_cast<uint16_t>(loop_row[c] - 1);
          } else {
            loop_count[c] = -1;
          }
        }
      }
    }
    now += 2.5 / tempo;
  }
  throw std::invalid_argument("the song does not come round to its start within an hour");
}

double FirstTime(const Timeline& timeline, int order, int row) {
  for (const RowTime& r : timeline.rows) {
    if (r.order == order && r.row == row) return r.seconds;
  }
  return -1;
}

}  // namespace vurmat::module
