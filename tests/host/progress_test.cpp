/*
 * Checks the progress line's exact text against a table of finished time, total time and elapsed
 * wall time.
 */
#include "host/progress.h"

#include <gtest/gtest.h>

namespace vurmat::host {
namespace {

TEST(Progress, LineShowsBarPositionSpeedAndTimeLeft) {
  struct Case {
    int64_t done_ns, total_ns;
    double wall_s;
    const char* line;
  };
  for (const Case& c : {
           // 30 s done in 2 s of wall time is 15.0x, so the other 30 s need 2 s, and half of the
           // 30 bar cells are filled.
           Case{30'000'000'000, 60'000'000'000, 2.0,
                "[###############...............] 30.0/60.0 s  15.0x  0:02 left"},
           Case{60'000'000'000, 60'000'000'000, 4.0,
                "[##############################] 60.0/60.0 s  15.0x  0:00 left"},
           Case{1'000'000'000, 601'000'000'000, 1.0,
                "[..............................] 1.0/601.0 s  1.0x  10:00 left"},
           Case{12'340'000'000, 0, 0.5, "12.3 s  24.7x"},  // no total: the show
       })
    EXPECT_EQ(FormatProgress(c.done_ns, c.total_ns, c.wall_s), c.line);
}

}  // namespace
}  // namespace vurmat::host
