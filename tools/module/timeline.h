// The song's timeline: when each order position and row plays, following the intro's row
// counter (speed, tempo, pattern delay, pattern break, position jump, pattern loop).
#pragma once

#include <cstdint>
#include <vector>

#include "mod_writer.h"

namespace vurmat::module {

struct RowTime {
  int order = 0;  // order position
  int row = 0;
  double seconds = 0;  // from the first tick
};

struct Timeline {
  std::vector<RowTime> rows;      // every row played, in playing order, up to the repeat
  double repeat_seconds = 0;      // when order 0, row 0 comes round again
  bool restarts_in_step = false;  // speed 6 and tempo 125 again at the repeat
};

// Returns the rows played from order 0 until play returns to order 0, row 0. A tick lasts
// 2.5 / tempo seconds. Throws std::invalid_argument for a pattern break beyond row 63, a
// position jump beyond the order list, or a song that has not come round after an hour.
Timeline PlayTimeline(const std::vector<uint8_t>& orders, const std::vector<ModPattern>& patterns);

// Returns the time of the first play of (order, row), or -1 when it is never played.
double FirstTime(const Timeline& timeline, int order, int row);

}  // namespace vurmat::module
