/*
 * Runs the apple scene on a test machine in virtual time and checks its screens, captions, length,
 * reaction to a key and cursor. ScreenCapture is asked for moments before the scene starts, since
 * AppleScene returns only once it is over; the tests then look the recorded cells up by the same
 * times. StepNs supplies the timetable for these lookups. The worm's expected cells come from
 * WormPath, which has a test of its own because the others rely on it.
 */
#include "textscenes/apple_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "runtime/console.h"
#include "runtime/delay.h"
#include "support/test_machine.h"
#include "textscenes/screen_capture.h"
#include "textscenes/screen_fixture.h"

namespace vurmat::textscenes {
namespace {

using screens::ScreenCapture;
using screens::ScreenCells;
using screens::ScreenMatchesFixture;
using vurmat::testing::TestMachine;

// One unit is 100 ms, which matches the DelayUnit of 100 that the tests set; another DelayUnit
// would put the capture times out of step.
constexpr int64_t kUnitNs = 100'000'000;
constexpr uint8_t kAppleGreen = 0x2A;  // light green on green
constexpr uint8_t kWormRed = 0x24;     // red on green
constexpr uint8_t kCaptionWhite = 0x2F;

// Step i is drawn at the start of its unit; the caption of step 45 holds 25 units more.
int64_t StepNs(int step) {
  // Step 1 starts at 0 and step 45 at unit 44. Step 46 starts at 45 + 25 = unit 70, which is 7.0
  // s.
  return (step - 1 + (step > 45 ? 25 : 0)) * kUnitNs;
}
int64_t MidStepNs(int step) {
  // Half a unit away from both neighbouring redraws, a capture cannot be confused with the step
  // before or after.
  return StepNs(step) + kUnitNs / 2;
}
// 80 steps and the 25-unit hold make 105 units; the ending adds 26 more, for 131.
constexpr int64_t kLoopEndNs = 105 * kUnitNs;
constexpr int64_t kSceneNs = 131 * kUnitNs;

// Coordinates are 1-based: cell (78, 11) has its character at byte (10 * 80 + 77) * 2 = 1754 and
// its attribute one byte later.
uint8_t CharAt(const ScreenCells& cells, int x, int y) {
  return cells[((y - 1) * 80 + (x - 1)) * 2];
}
uint8_t AttrAt(const ScreenCells& cells, int x, int y) {
  return cells[((y - 1) * 80 + (x - 1)) * 2 + 1];
}

std::string RowText(const ScreenCells& cells, int y) {
  std::string row;
  for (int x = 1; x <= 80; ++x) row.push_back(static_cast<char>(CharAt(cells, x, y)));
  return row;
}

// Row 3 as it stands with caption from column 5, blank elsewhere.
std::string CaptionRow(std::string_view utf8) {
  // The text is converted before padding because "ä" takes two bytes in UTF-8 but one in code page
  // 437; resize then counts screen columns.
  std::string row = "    " + base::Utf8ToCp437(utf8);
  row.resize(80, ' ');
  return row;
}

// A machine at virtual time 0 with the show's unit, recording the screen at chosen times.
struct AppleRun {
  TestMachine machine;
  ScreenCapture capture;
  AppleRun() {
    // DelayUnit is a global shared by all tests in the process, so a test sets it for itself
    // instead of relying on what an earlier one left.
    runtime::timing_globals.DelayUnit = 100;
    // This replaces the link to the machine's scripted keys, so keys queued there are not
    // delivered in these runs.
    machine->set_host_link(&capture);
  }
  const ScreenCells& At(int64_t at_ns) const { return capture.At(at_ns); }
};

// The colour is part of the match because the apple is drawn with an "O" too, in green. Each body
// cell of the worm is a red "O", so this gives its visible length.
int CountRedHeads(const ScreenCells& cells) {
  int n = 0;
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x)
      n += CharAt(cells, x, y) == 'O' && AttrAt(cells, x, y) == kWormRed;
  return n;
}

TEST(WormPath, IsOneConnectedWalkIntoTheApple) {
  const auto& path = WormPath();
  EXPECT_EQ(path[0], (ScreenPosition{78, 11}));
  EXPECT_EQ(path[73], (ScreenPosition{17, 19}));  // step 74, the apple's right edge
  EXPECT_EQ(path[79], (ScreenPosition{11, 18}));  // step 80, the apple's "O"
  std::set<std::pair<int, int>> seen;
  for (size_t i = 0; i < path.size(); ++i) {
    // insert reports false for a cell already in the set. A path that crossed itself would let the
    // tail erase a cell the worm still covers.
    EXPECT_TRUE(seen.insert({path[i].column, path[i].row}).second)
        << "step " << i + 1 << " revisits a cell";
    if (i == 0) continue;
    // Together these three checks allow a move to any of the eight neighbours, diagonals included,
    // but not standing still.
    EXPECT_LE(std::abs(path[i].column - path[i - 1].column), 1) << "step " << i + 1;
    EXPECT_LE(std::abs(path[i].row - path[i - 1].row), 1) << "step " << i + 1;
    EXPECT_NE(path[i], path[i - 1]) << "step " << i + 1;
  }
}

TEST(AppleScene, ScreensAtChosenMoments) {
  AppleRun run;
  for (int step : {1, 10, 45}) run.capture.CaptureAt(MidStepNs(step));
  AppleScene();
  EXPECT_TRUE(ScreenMatchesFixture(run.At(MidStepNs(1)), "apple_step_01"));
  EXPECT_TRUE(ScreenMatchesFixture(run.At(MidStepNs(10)), "apple_step_10"));
  EXPECT_TRUE(ScreenMatchesFixture(run.At(MidStepNs(45)), "apple_step_45"));
  // The final screen is read straight from text memory, as the scene has returned and left it
  // there.
  EXPECT_TRUE(
      ScreenMatchesFixture(screens::CopyCells(run.machine->vga().text_memory()), "apple_end"));
}

TEST(AppleScene, TheWormCrawlsItsPathTenCellsLong) {
  AppleRun run;
  for (int step = 1; step <= 80; ++step) run.capture.CaptureAt(MidStepNs(step));
  AppleScene();
  const auto& path = WormPath();
  for (int step = 1; step <= 80; ++step) {
    const ScreenCells& cells = run.At(MidStepNs(step));
    const ScreenPosition head = path[step - 1];
    EXPECT_EQ(CharAt(cells, head.column, head.row), 'O') << "step " << step;
    EXPECT_EQ(AttrAt(cells, head.column, head.row), kWormRed) << "step " << step;
    // The worm grows by one cell a step until it has ten: 4 cells at step 4, 10 at step 10 and
    // from then on.
    EXPECT_EQ(CountRedHeads(cells), std::min(step, 10)) << "step " << step;
    if (step > 10) {
      // The cell ten steps behind the head has just been left: at step 11 that is path[0], and the
      // worm covers path[1] to path[10].
      const ScreenPosition tail = path[step - 11];
      EXPECT_EQ(CharAt(cells, tail.column, tail.row), ' ') << "step " << step;
      // The mask keeps the background bits, which must be green. The foreground does not show on a
      // blank and is left unchecked.
      EXPECT_EQ(AttrAt(cells, tail.column, tail.row) & 0x70, 0x20) << "step " << step;
    }
  }
  // The tail is first erased at step 11, where step 1 was.
  EXPECT_EQ(CharAt(run.At(MidStepNs(10)), 78, 11), 'O');
  EXPECT_EQ(CharAt(run.At(MidStepNs(11)), 78, 11), ' ');
  // The two apple cells on the path: as drawn before the worm, covered at the end.
  const ScreenCells& before = run.At(MidStepNs(1));
  EXPECT_EQ(CharAt(before, 17, 19), '|');
  EXPECT_EQ(AttrAt(before, 17, 19), kAppleGreen);
  EXPECT_EQ(CharAt(before, 11, 18), 'O');
  EXPECT_EQ(AttrAt(before, 11, 18), kAppleGreen);
  // The head reaches this cell at step 74, so the captures on either side show it just before and
  // just after.
  EXPECT_EQ(CharAt(run.At(MidStepNs(73)), 17, 19), '|');
  EXPECT_EQ(AttrAt(run.At(MidStepNs(74)), 17, 19), kWormRed);
  const ScreenCells end = screens::CopyCells(run.machine->vga().text_memory());
  for (const auto& [x, y] : {std::pair{17, 19}, std::pair{11, 18}}) {
    EXPECT_EQ(CharAt(end, x, y), 'O');
    EXPECT_EQ(AttrAt(end, x, y), kWormRed);
  }
}

TEST(AppleScene, CaptionsAppearAtTheirSteps) {
  const std::string first = "Onpas kaunis päivä tänään!";
  const std::string apple = "Perkele sentään, omena! Vihreä omena!";
  const std::string punish =
      "Taidanpa rankaista itseäni syömällä päivälliseksi koko hemmetin omenan.";
  const std::string joy = "Ihanaa! Ihanaa!";
  const std::string tunnel = "Mitä helvettiä, täällähän on tunneli!";
  struct Moment {
    int64_t at_ns;
    std::string caption;
  };
  // Most entries come in pairs around a change of caption, so one that appears a step early or
  // late fails.
  const std::vector<Moment> moments = {
      {MidStepNs(1), first},
      {MidStepNs(44), first},
      {MidStepNs(45), apple},
      {StepNs(46) - 1'000'000, apple},  // the end of the 25-unit hold
      {MidStepNs(46), punish},
      {MidStepNs(74), punish},
      {MidStepNs(75), joy},
      {MidStepNs(80), joy},
      {kLoopEndNs + kUnitNs, tunnel},
      {kSceneNs - 1'000'000, tunnel},
  };
  AppleRun run;
  for (const Moment& m : moments) run.capture.CaptureAt(m.at_ns);
  AppleScene();
  for (const Moment& m : moments) {
    const ScreenCells& cells = run.At(m.at_ns);
    const std::string expected = CaptionRow(m.caption);
    EXPECT_EQ(RowText(cells, 3), expected) << "at " << m.at_ns / 1'000'000 << " ms";
    // The colour is checked under the caption's own columns only; the rest of the row is compared
    // as blanks alone.
    for (int x = 5; x < 5 + static_cast<int>(base::Utf8ToCp437(m.caption).size()); ++x)
      ASSERT_EQ(AttrAt(cells, x, 3), kCaptionWhite) << "column " << x;
  }
  // The 71-character caption ends at column 75 and does not wrap onto row 4.
  const ScreenCells& long_caption = run.At(MidStepNs(46));
  EXPECT_EQ(base::Utf8ToCp437(punish).size(), 71u);
  EXPECT_EQ(CharAt(long_caption, 75, 3), '.');
  EXPECT_EQ(RowText(long_caption, 4), std::string(80, ' '));
}

TEST(AppleScene, LastsEightySteps25UnitsAnd26Units) {
  // Two units show that the length scales with DelayUnit: 131 units last 13.1 s at 100 and 2.62 s
  // at 20.
  for (uint16_t unit : {uint16_t{100}, uint16_t{20}}) {
    TestMachine machine;
    runtime::timing_globals.DelayUnit = unit;
    AppleScene();
    EXPECT_EQ(machine->now_ns(), 131 * int64_t{unit} * 1'000'000) << "unit " << unit;
    if (unit == 100)
      std::printf("AppleScene: %.3f s of virtual time\n",
                  static_cast<double>(machine->now_ns()) / 1e9);
  }
}

TEST(AppleScene, AKeyCutsTheWalkShortButNotTheEnding) {
  struct Case {
    const char* name;
    int64_t key_at_ns;  // < 0: waiting on entry
    int last_step;
    int64_t end_ns;
  };
  // The end is the steps played, plus the 25-unit hold if step 45 was reached, plus the 26-unit
  // ending. A key in step 30 gives 30 + 26 = 56. A key one second into the hold does not shorten
  // it: 45 + 25 + 26 = 96.
  const std::vector<Case> cases = {
      {"waiting on entry", -1, 1, 27 * kUnitNs},
      {"during step 30", StepNs(30) + 10'000'000, 30, 56 * kUnitNs},
      {"during the hold of step 45", StepNs(45) + 1'000'000'000, 45, 96 * kUnitNs},
      {"during step 79", StepNs(79) + 99'000'000, 79, (104 + 26) * kUnitNs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine machine;
    runtime::timing_globals.DelayUnit = 100;
    if (c.key_at_ns < 0)
      machine->PressKey(pc::Key{'q', 0x10});
    else
      machine->ScheduleKey(c.key_at_ns, pc::Key{'q', 0x10});
    AppleScene();

    EXPECT_EQ(machine->now_ns(), c.end_ns);
    // The scene notices the key without reading it, so it is still there for whatever runs next.
    EXPECT_EQ(machine->keyboard().size(), 1);
    const ScreenCells cells = screens::CopyCells(machine->vga().text_memory());
    EXPECT_EQ(RowText(cells, 3), CaptionRow("Mitä helvettiä, täällähän on tunneli!"));
    EXPECT_EQ(CountRedHeads(cells), std::min(c.last_step, 10));
    const ScreenPosition head = WormPath()[c.last_step - 1];
    EXPECT_EQ(CharAt(cells, head.column, head.row), 'O');
    // last_step is at most 79 here, so this index stays within the 80 cells of the path.
    const ScreenPosition next = WormPath()[c.last_step];
    EXPECT_NE(AttrAt(cells, next.column, next.row), kWormRed);
    // The cursor is shown again with scan lines 14-15, the console back in light grey.
    EXPECT_FALSE(machine->vga().cursor().hidden);
    pc::RegisterImage regs;
    regs.set_ah(0x03);
    machine->SoftwareInterrupt(0x10, regs);
    EXPECT_EQ(regs.cx, 0x0E0F);
    EXPECT_EQ(runtime::console_globals.TextAttribute, 0x07);
  }
}

TEST(AppleScene, HidesTheCursorThroughout) {
  TestMachine machine;
  runtime::timing_globals.DelayUnit = 100;
  int shown = 0, hidden = 0;
  machine->frame_tap().AddSink(
      [&](const pc::FrameSnapshot& s) { ++(s.cursor.hidden ? hidden : shown); });
  AppleScene();
  EXPECT_EQ(shown, 0);
  // 13.1 s * 70 is about 917 frames, so 900 leaves a little slack. It also proves that the sink
  // was called, without which the zero above would mean nothing.
  EXPECT_GT(hidden, 900);  // 13.1 s at 70 Hz
  EXPECT_FALSE(machine->vga().cursor().hidden);
}

}  // namespace
}  // namespace vurmat::textscenes
