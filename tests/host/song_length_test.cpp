// --info's length on test modules against a count written here from the tracker's rules,
// without the player: speed and tempo, breaks, jumps, pattern loops and delays.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <tuple>

#include "host/module/module_program.h"
#include "support/test_module.h"

namespace vurmat::host {
namespace {

using testing::ModuleCell;
using testing::TestModule;

struct Counted {
  int64_t samples = 0, rows = 0, ticks = 0;
};

// Plays the cells by the rules: a row lasts `speed` ticks (one at speed 0), or speed x (y + 1)
// under EEy; tempo t makes a tick 441 x 125 / t samples; Bxx sets the row counter to 63 and
// the order position to xx - 1, Dxy the row counter to 63 + 10x + y, E6y to the loop row - 1,
// and the next row is the counter + 1, in the next order position past 63. The song ends
// where a row would start in an order position, row and loop counters already seen.
Counted CountByTheRules(const TestModule& m) {
  const int song_length = m.song_length.value_or(static_cast<uint8_t>(m.orders.size()));
  const auto order_pattern = [&](int order) {
    return order < static_cast<int>(m.orders.size()) ? m.orders[static_cast<size_t>(order)] : 0;
  };
  int order = 0, row = 0, speed = 6, saved_speed = 6, tick_samples = 441;
  bool delayed = false;
  std::array<int, 4> loop_row{}, loop_count{-1, -1, -1, -1};
  std::set<std::tuple<int, int, std::array<int, 4>>> seen;
  Counted c;
  while (seen.insert({order, row, loop_count}).second) {
    if (delayed) speed = saved_speed, delayed = false;
    // The row counter after the row's effects; one past 63 begins the next order position.
    int pending_row = row, pending_order = order;
    for (int ch = 0; ch < 4; ++ch) {
      const size_t p = order_pattern(order);
      const ModuleCell cell =
          p < m.patterns.size() ? m.patterns[p][static_cast<size_t>(row * 4 + ch)] : ModuleCell{};
      const int x = cell.param >> 4, y = cell.param & 15;
      switch (cell.effect) {
        case 0xB:
          pending_row = 63, pending_order = cell.param - 1;
          break;
        case 0xD:
          pending_row = 63 + 10 * x + y;
          break;
        case 0xF:
          if (cell.param < 32)
            speed = cell.param;
          else
            tick_samples = 441 * 125 / cell.param;
          break;
        case 0xE:
          if (x == 0xE) saved_speed = speed, speed *= y + 1, delayed = true;
          if (x == 6 && y == 0) loop_row[static_cast<size_t>(ch)] = row;
          if (x == 6 && y != 0) {
            int& count = loop_count[static_cast<size_t>(ch)];
            if (count != 0) {
              count = count == -1 ? y - 1 : count - 1;
              pending_row = loop_row[static_cast<size_t>(ch)] - 1;
            } else {
              count = -1;
            }
          }
          break;
        default:
          break;
      }
    }
    const int ticks = speed == 0 ? 1 : speed;
    ++c.rows;
    c.ticks += ticks;
    c.samples += int64_t{ticks} * tick_samples;
    row = pending_row + 1, order = pending_order;
    if (row > 63) {
      row -= 64;
      if (++order == song_length) order = 0;
    }
  }
  return c;
}

TestModule WithOneSample() {
  TestModule m;
  testing::ModuleSample square;
  square.data = testing::SquareWave(256, 16, 60);
  square.loop_length_word = 128;
  square.name = "square";
  m.samples = {square};
  return m;
}

struct Case {
  const char* name;
  TestModule module;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  {
    TestModule m = WithOneSample();
    m.orders = {0, 1};
    m.Cell(0, 0, 0) = {1, testing::NotePeriod(13), 0, 0};
    m.Cell(1, 63, 0) = {1, testing::NotePeriod(20), 0, 0};
    cases.push_back({"two plain patterns", m});
  }
  {
    TestModule m = WithOneSample();
    m.orders = {0, 1, 0};
    m.Cell(0, 0, 0) = {0, 0, 0xF, 3};      // speed 3
    m.Cell(0, 10, 1) = {0, 0, 0xF, 0x40};  // tempo 64
    m.Cell(1, 5, 2) = {0, 0, 0xF, 0xFF};   // tempo 255
    m.Cell(1, 6, 3) = {0, 0, 0xF, 0};      // speed 0: a tick a row
    m.Cell(1, 20, 0) = {0, 0, 0xF, 31};
    cases.push_back({"speeds and tempos", m});
  }
  {
    TestModule m = WithOneSample();
    m.orders = {0, 1, 2, 1};
    m.Cell(0, 16, 1) = {0, 0, 0xD, 0x32};  // to row 32 of order 1
    m.Cell(1, 40, 0) = {0, 0, 0xB, 3};     // to order 3 (pattern 1 again)
    m.Cell(1, 40, 3) = {0, 0, 0xD, 0x08};  // a later channel's break wins: row 8
    m.Cell(2, 0, 0) = {};
    cases.push_back({"breaks and jumps that loop back", m});
  }
  {
    TestModule m = WithOneSample();
    m.orders = {0, 1};
    m.Cell(0, 8, 0) = {0, 0, 0xE, 0x60};
    m.Cell(0, 12, 0) = {0, 0, 0xE, 0x62};  // rows 8..12 three times
    m.Cell(0, 20, 2) = {0, 0, 0xE, 0x60};
    m.Cell(0, 22, 2) = {0, 0, 0xE, 0x61};
    m.Cell(0, 30, 1) = {0, 0, 0xE, 0xE2};  // a row of 18 ticks
    m.Cell(1, 0, 3) = {0, 0, 0xE, 0x63};  // loop from row 0 (the last E60 was row 20... of ch 3: 0)
    m.Cell(1, 63, 0) = {0, 0, 0xB, 1};    // the song repeats from order 1
    cases.push_back({"pattern loops and a delay", m});
  }
  {
    TestModule m = WithOneSample();
    m.old_layout = true;
    m.orders = {0, 0, 0};
    m.Cell(0, 32, 0) = {0, 0, 0xD, 0};
    cases.push_back({"15 instruments, breaks to the next position", m});
  }
  return cases;
}

TEST(SongLength, InfoCountsWhatTheRulesCount) {
  for (const Case& c : Cases()) {
    testing::ScratchFolder folder("song-length");
    testing::WriteModule(folder.path(), "song.mod", c.module);
    std::string error;
    const auto summary = MeasureModule(folder.path(), "song.mod", 600'000, &error);
    ASSERT_TRUE(summary) << c.name << ": " << error;
    const Counted expected = CountByTheRules(c.module);
    EXPECT_TRUE(summary->length.repeats) << c.name;
    EXPECT_EQ(summary->length.rows, expected.rows) << c.name;
    EXPECT_EQ(summary->length.ticks, expected.ticks) << c.name;
    EXPECT_EQ(summary->length.samples, expected.samples) << c.name;
  }
}

TEST(SongLength, InfoPrintsTheHeaderAndTheLengthLine) {
  TestModule m = WithOneSample();
  m.title = "info test";
  m.orders = {0, 1};
  testing::ScratchFolder folder("song-info");
  testing::WriteModule(folder.path(), "song.mod", m);
  std::string error;
  const auto summary = MeasureModule(folder.path(), "song.mod", 600'000, &error);
  ASSERT_TRUE(summary) << error;
  EXPECT_EQ(summary->header.title, "info test");
  EXPECT_EQ(summary->header.instruments.size(), 31u);
  EXPECT_EQ(summary->header.instruments[0].name, "square");
  EXPECT_EQ(summary->header.instruments[0].length_bytes, 256u);
  EXPECT_EQ(summary->header.instruments[0].loop_length, 256u);
  // 128 rows of 6 ticks of 441 samples at 22050 Hz.
  EXPECT_EQ(FormatSongLength(summary->length), "length: 15.360 s (128 rows, 768 ticks)");
}

TEST(SongLength, AModuleThatDoesNotLoad) {
  TestModule m = WithOneSample();
  m.song_length = 0;
  testing::ScratchFolder folder("song-bad");
  testing::WriteModule(folder.path(), "song.mod", m);
  std::string error;
  EXPECT_FALSE(MeasureModule(folder.path(), "song.mod", 600'000, &error));
  EXPECT_NE(error.find("does not load"), std::string::npos);
  std::string truncated;
  testing::WriteFile(folder.path(), "short.mod", std::vector<uint8_t>(600, 0));
  EXPECT_FALSE(MeasureModule(folder.path(), "short.mod", 600'000, &truncated));
  EXPECT_NE(truncated.find("run-time error"), std::string::npos) << truncated;
}

}  // namespace
}  // namespace vurmat::host

namespace vurmat::host {
namespace {

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The soundtrack's length as a peer player counts it (its duration, to the millisecond).
TEST(SongLength, TheSoundtracksLengthAsAPeerPlayerGivesIt) {
  const std::string module = std::string(VURMAT_DATA_DIR) + "/off2.mod";
  const std::string peer = Output("openmpt123 --info " + module);
  const size_t at = peer.find("Duration...: ");
  if (at == std::string::npos) GTEST_SKIP() << "openmpt123 cannot tell the duration";
  int minutes = 0, seconds = 0, ms = 0;
  ASSERT_EQ(std::sscanf(peer.c_str() + at, "Duration...: %d:%d.%d", &minutes, &seconds, &ms), 3);
  char expected[32];
  std::snprintf(expected, sizeof expected, "length: %d.%03d s", minutes * 60 + seconds, ms);
  const std::string info = Output(std::string(VURMAT_EXECUTABLE) + " --info " + module);
  EXPECT_NE(info.find(expected), std::string::npos) << info;
}

}  // namespace
}  // namespace vurmat::host
