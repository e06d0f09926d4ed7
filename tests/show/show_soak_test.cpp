// The whole show with music, headless, again and again in one process: each run builds its
// machine and tears it down, plays the same show as the first run on its device, and leaves
// the heap as the earlier runs left it.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/headless/headless_front_end.h"
#include "host/options.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator: bytes in use now (from its runtime; GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vurmat::host {
namespace {

constexpr int kRuns = 10;

#if defined(__SANITIZE_ADDRESS__)
size_t HeapInUseBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
size_t HeapInUseBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
#endif

// Far less than one machine left behind (its video memory alone is 96 KB); the allocator's own
// bookkeeping moves by a few hundred bytes from run to run.
constexpr size_t kHeapSlackBytes = 16 * 1024;

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShowSoak, TheWholeShowWithMusicAgainAndAgainInOneProcess) {
  const std::filesystem::path events =
      std::filesystem::temp_directory_path() /
      ("vurmat-soak-events-" + std::to_string(::getpid()) + ".txt");
  // The Sound Blaster at 220h and the card at 240h, by turns.
  const std::vector<std::string> answers = {"s2<Enter>", "g4<Enter>"};
  std::vector<std::string> first_trace(answers.size());
  std::vector<size_t> heap_after(kRuns);
  for (int run = 0; run < kRuns; ++run) {
    const size_t device = static_cast<size_t>(run) % answers.size();
    SCOPED_TRACE("run " + std::to_string(run + 1) + ", keys " + answers[device]);
    const ParseResult parsed =
        ParseOptions({"--headless", "--keys", answers[device], "--clock", "1999-12-31 12:00:00",
                      "--data-dir", VURMAT_SHOW_DATA_DIR, "--trace-events", events.string()});
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(RunHeadless(parsed.options), 0);

    const std::string trace = ReadText(events);
    if (run < static_cast<int>(answers.size())) {
      // The music played through the show: many rows, past the song's first pattern.
      size_t rows = 0;
      for (size_t at = trace.find(" row "); at != std::string::npos;
           at = trace.find(" row ", at + 1))
        ++rows;
      EXPECT_GT(rows, 64u * 4);
      EXPECT_NE(trace.find("scene-start fish-on-stick"), std::string::npos);
      first_trace[device] = trace;
    } else {
      EXPECT_TRUE(trace == first_trace[device]) << "the show differs from the first run's";
    }
    heap_after[run] = HeapInUseBytes();
    std::printf("run %d (%s): heap in use %zu bytes, resident %zu KB\n", run + 1,
                answers[device].c_str(), heap_after[run], ResidentBytes() / 1024);
    // Flat once each device has played once.
    const size_t first_round = answers.size() - 1;
    if (run > static_cast<int>(first_round)) {
      EXPECT_LE(heap_after[run], heap_after[first_round] + kHeapSlackBytes);
    }
  }
  std::filesystem::remove(events);
}

}  // namespace
}  // namespace vurmat::host
