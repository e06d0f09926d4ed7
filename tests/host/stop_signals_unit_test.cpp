#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include "host/stop_signals.h"

namespace vurmat::host {
namespace {

void SayRestored() {
  constexpr char kLine[] = "restored\n";
  (void)!write(STDERR_FILENO, kLine, sizeof kLine - 1);
}

// The first stop signal is only noted; the second runs the last-moment restore and ends the
// program by itself, whichever of the three it is.
TEST(StopSignalsDeathTest, TheFirstAsksTheSecondEnds) {
  EXPECT_EXIT(
      {
        CatchStopSignals();
        SetLastMomentRestore(&SayRestored);
        raise(SIGTERM);
        if (StopSignal() != SIGTERM) _exit(1);
        raise(SIGINT);
        _exit(2);
      },
      ::testing::KilledBySignal(SIGINT), "^restored\n$");
}

TEST(StopSignalsDeathTest, AnIgnoredSignalStaysIgnored) {
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        CatchStopSignals();
        raise(SIGHUP);
        raise(SIGHUP);
        _exit(StopSignal() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vurmat::host
