/*
 * Checks the fish scenes against a small console model that plays the same random draws. ModelAt
 * sets the DOS clock, seeds the shared generator from it and lets FishModel draw; RunSceneAt then
 * sets the same time again, so the scene's own seeding repeats the sequence. The order matters, as
 * both use one global generator: the model comes first, and the draw after the scene shows where
 * the scene left the sequence. FindClock searches the day for seeds that produce rare cases such
 * as wrapping or scrolling. The stick scene is checked with a stored screen and direct cursor
 * values.
 */
#include "textscenes/fish_scenes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "runtime/console.h"
#include "runtime/delay.h"
#include "runtime/random.h"
#include "support/test_machine.h"
#include "textscenes/screen_fixture.h"

namespace vurmat::textscenes {
namespace {

using screens::ScreenCells;
using screens::ScreenMatchesFixture;
using vurmat::testing::TestMachine;

constexpr int64_t kUnitNs = 100'000'000;
// Both strings are padded to 24 columns, and the blanks count: they overwrite what was there and
// move the cursor on.
constexpr std::string_view kFish = "<OO><                   ";
constexpr std::string_view kWave = "_--__--__               ";

// An 80x25 console of its own, to say where the scene's strings must land: 1-based moves
// (anything outside the screen ignored), wrap after column 80, scroll below row 25.
struct ModelConsole {
  ScreenCells cells{};
  int column = 0, row = 0;  // 0-based
  uint8_t attribute = 0;
  bool scrolled = false;
  bool wrapped = false;

  void Clear() {
    for (size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = attribute;
    column = row = 0;
  }
  void Move(int x, int y) {
    // A move with a coordinate outside the screen changes neither column nor row, so the next
    // string continues where the last one ended.
    if (x >= 1 && x <= 80 && y >= 1 && y <= 25) column = x - 1, row = y - 1;
  }
  void Write(std::string_view s) {
    for (char c : s) {
      const size_t at = static_cast<size_t>((row * 80 + column) * 2);
      cells[at] = static_cast<uint8_t>(c);
      cells[at + 1] = attribute;
      // The wrap happens as soon as column 80 is filled, not when the next character arrives, so a
      // string ending there leaves the cursor at the start of the next row.
      if (++column < 80) continue;
      column = 0;
      wrapped = true;
      if (++row < 25) continue;
      row = 24;
      scrolled = true;
      // Rows move up by one, 160 bytes. A forward copy may overlap like this because the
      // destination lies before the source.
      std::copy(cells.begin() + 160, cells.end(), cells.begin());
      // The new bottom row takes the attribute in use at that moment, not the one the screen was
      // cleared with.
      for (size_t i = 24 * 160; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = attribute;
    }
  }
};

// These are the raw draws. A 0 is kept as drawn and means that the move was ignored, not that
// something stands in column or row 0.
struct ModelStep {
  int fish_x = 0, fish_y = 0, wave_x = 0, wave_y = 0;
};

// Plays `steps` steps of the scene on the model from the generator as seeded now.
struct FishModel {
  ModelConsole console;
  std::vector<ModelStep> steps;
  uint16_t next_draw = 0;  // what the generator gives after the scene's draws

  explicit FishModel(int step_count) {
    console.attribute = 0x10 | 0x07;  // blue background; light grey left from the start
    console.Clear();
    for (int n = 0; n < step_count; ++n) {
      ModelStep s;
      // The five draws of a step must stay in the scene's order: colour, fish x, fish y, wave x,
      // wave y. Swapping two would give every later value a different meaning. This one yields
      // attribute 0x17 or 0x18.
      console.attribute = static_cast<uint8_t>(0x10 | (runtime::RandomBelow(2) + 7));
      // RandomBelow(78) gives 0 to 77 and RandomBelow(25) gives 0 to 24, so row 25 is never
      // chosen, while a 0 makes the move a no-op.
      s.fish_x = runtime::RandomBelow(78);
      s.fish_y = runtime::RandomBelow(25);
      console.Move(s.fish_x, s.fish_y);
      console.Write(kFish);
      console.attribute = 0x19;
      s.wave_x = runtime::RandomBelow(78);
      s.wave_y = runtime::RandomBelow(25);
      console.Move(s.wave_x, s.wave_y);
      console.Write(kWave);
      steps.push_back(s);
    }
    // One extra draw marks the generator's position. A scene that drew once too often or too
    // seldom would be expected to give another value here, even with the right screen.
    next_draw = runtime::RandomBelow(60000);
  }
};

// Sets the DOS time, from which the scene seeds the generator.
void SetDosTime(pc::Machine& machine, int hour, int minute, int second) {
  // DOS function 2Dh takes the hour in CH, the minute in CL and the second in DH, and returns 0 in
  // AL when it accepts the time.
  pc::RegisterImage regs;
  regs.set_ah(0x2D);
  regs.set_ch(static_cast<uint8_t>(hour));
  regs.set_cl(static_cast<uint8_t>(minute));
  regs.set_dh(static_cast<uint8_t>(second));
  machine.SoftwareInterrupt(0x21, regs);
  ASSERT_EQ(regs.al(), 0);
}

// The model of the scene that the clock at hh:mm:ss would give.
FishModel ModelAt(pc::Machine& machine, int second_of_day, int steps) {
  // Second 45296 becomes 12:34:56. The call changes the machine's clock and the global generator,
  // so the scene needs its clock set again afterwards.
  SetDosTime(machine, second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60);
  runtime::SeedRandomFromClock();
  return FishModel(steps);
}

// The first second of the day, counted from noon, whose clock seed gives a model that
// `wanted`.
template <typename Wanted>
std::optional<int> FindClock(pc::Machine& machine, int steps, Wanted wanted) {
  constexpr int kSecondsPerDay = 24 * 3600;
  for (int i = 0; i < kSecondsPerDay; ++i) {
    // The search wraps at midnight: i = 43200 gives second 0, and the last candidate is 11:59:59.
    const int second = (12 * 3600 + i) % kSecondsPerDay;
    // Each candidate replays the model only, never the scene, so trying many seconds costs no
    // virtual time.
    if (wanted(ModelAt(machine, second, steps))) return second;
  }
  return std::nullopt;
}

void RunSceneAt(pc::Machine& machine, int second_of_day) {
  SetDosTime(machine, second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60);
  FishScene();
}

struct FishRun {
  TestMachine machine;
  FishRun() { runtime::timing_globals.DelayUnit = 100; }
  pc::Machine& operator*() { return *machine; }
  ScreenCells Screen() { return screens::CopyCells(machine->vga().text_memory()); }
};

TEST(FishScene, FiftyFourFishAndWavesOneUnitApart) {
  FishRun run;
  const int clock = 12 * 3600 + 34 * 60 + 56;
  // The model has to be complete before the scene runs, because its draws would otherwise come out
  // of the scene's sequence.
  const FishModel model = ModelAt(*run, clock, 54);
  const int64_t start_ns = run.machine->now_ns();
  RunSceneAt(*run, clock);

  EXPECT_EQ(run.machine->now_ns() - start_ns, 54 * kUnitNs);
  EXPECT_EQ(run.Screen(), model.console.cells);
  EXPECT_EQ(runtime::CursorColumn(), model.console.column + 1);
  EXPECT_EQ(runtime::CursorRow(), model.console.row + 1);
  // 54 steps of 5 draws make 270; the next value must equal the one the model drew after its own
  // 270.
  EXPECT_EQ(runtime::RandomBelow(60000), model.next_draw) << "not 270 draws";
  std::printf("FishScene: %.3f s of virtual time\n",
              static_cast<double>(run.machine->now_ns() - start_ns) / 1e9);
}

TEST(FishScene, AKeyEndsItAfterTheCurrentStep) {
  struct Case {
    const char* name;
    int64_t key_at_ns;  // < 0: waiting on entry
    int steps;
  };
  // Step n covers units n - 1 to n, so a key at 10.5 units falls in step 11. One at 53 units and 1
  // ns falls in step 54, which is the last one anyway.
  for (const Case& c :
       {Case{"waiting on entry", -1, 1}, Case{"during step 11", 10 * kUnitNs + kUnitNs / 2, 11},
        Case{"during step 54", 53 * kUnitNs + 1, 54}}) {
    SCOPED_TRACE(c.name);
    FishRun run;
    const int clock = 12 * 3600 + 1;
    const FishModel model = ModelAt(*run, clock, c.steps);
    if (c.key_at_ns < 0)
      run.machine->PressKey(pc::Key{'a', 0x1E});
    else
      run.machine->ScheduleKey(c.key_at_ns, pc::Key{'a', 0x1E});
    RunSceneAt(*run, clock);
    EXPECT_EQ(run.machine->now_ns(), c.steps * kUnitNs);
    // The key ends the scene but stays in the buffer unread.
    EXPECT_EQ(run.machine->keyboard().size(), 1);
    EXPECT_EQ(run.Screen(), model.console.cells);
    EXPECT_EQ(runtime::RandomBelow(60000), model.next_draw);
  }
}

TEST(FishScene, ANoOpMoveContinuesWhereTheFishEnded) {
  FishRun run;
  const auto clock = FindClock(*run, 1, [](const FishModel& m) {
    const ModelStep& s = m.steps[0];
    // A 0 in either wave coordinate is enough to make the second move a no-op, while the fish's
    // own move must be a real one.
    return s.fish_x > 0 && s.fish_x <= 50 && s.fish_y > 0 && (s.wave_x == 0 || s.wave_y == 0);
  });
  ASSERT_TRUE(clock);
  const ModelStep s = ModelAt(*run, *clock, 1).steps[0];
  // A waiting key limits the scene to one step, so no later fish can cover the cells under test.
  run.machine->PressKey(pc::Key{'a', 0x1E});
  RunSceneAt(*run, *clock);

  const ScreenCells cells = run.Screen();
  const auto text_at = [&](int x, int y, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
      out.push_back(static_cast<char>(cells[((y - 1) * 80 + x - 1 + i) * 2]));
    return out;
  };
  EXPECT_EQ(text_at(s.fish_x, s.fish_y, 5), "<OO><");
  // With its move ignored, the wave starts right after the fish's 24 columns, and the cursor ends
  // 48 columns from the fish's start.
  EXPECT_EQ(text_at(s.fish_x + 24, s.fish_y, 9), "_--__--__");
  EXPECT_EQ(cells[((s.fish_y - 1) * 80 + s.fish_x + 23) * 2 + 1], 0x19);  // light blue on blue
  EXPECT_EQ(runtime::CursorColumn(), s.fish_x + 48);
}

TEST(FishScene, AStringPastColumn80WrapsToTheNextRow) {
  FishRun run;
  const auto clock = FindClock(*run, 1, [](const FishModel& m) {
    const ModelStep& s = m.steps[0];
    // The largest fish_x is 77, which leaves room for four characters. The wave must avoid both
    // rows read below; from the row above it could wrap only as far as column 20, short of column
    // 77.
    return s.fish_x >= 78 - 1 && s.fish_y >= 1 && s.fish_y <= 23 && s.wave_x > 0 && s.wave_y > 0 &&
           s.wave_y != s.fish_y && s.wave_y != s.fish_y + 1;
  });
  ASSERT_TRUE(clock);
  const ModelStep s = ModelAt(*run, *clock, 1).steps[0];  // the fish at column 77
  run.machine->PressKey(pc::Key{'a', 0x1E});
  RunSceneAt(*run, *clock);
  const ScreenCells cells = run.Screen();
  std::string tail_of_row, head_of_next;
  for (int x = 77; x <= 80; ++x)
    tail_of_row.push_back(static_cast<char>(cells[((s.fish_y - 1) * 80 + x - 1) * 2]));
  // 24 - 4 = 20 characters carry over to the next row: the fish's last "<" and 19 blanks.
  for (int x = 1; x <= 20; ++x)
    head_of_next.push_back(static_cast<char>(cells[(s.fish_y * 80 + x - 1) * 2]));
  EXPECT_EQ(tail_of_row, "<OO>");
  EXPECT_EQ(head_of_next, "<" + std::string(19, ' '));
}

TEST(FishScene, StringsThatRunOffRow25ScrollTheScreen) {
  FishRun run;
  // Only the model can tell that a scroll took place, so the clock is chosen by its flag and the
  // real screen is then compared with it.
  const auto clock = FindClock(*run, 54, [](const FishModel& m) { return m.console.scrolled; });
  ASSERT_TRUE(clock) << "no clock in the searched range scrolls";
  const FishModel model = ModelAt(*run, *clock, 54);
  RunSceneAt(*run, *clock);
  EXPECT_EQ(run.Screen(), model.console.cells);
  EXPECT_EQ(runtime::CursorRow(), model.console.row + 1);
}

TEST(FishOnStickScene, DrawsTheStickAndLeavesTheCursorAfterIt) {
  TestMachine machine;
  runtime::SetTextBackground(0);
  runtime::SetTextColor(7);
  // Text already on the screen lets the full-screen comparison show whether the scene clears it.
  runtime::WriteText("left over from before");
  FishOnStickScene();
  EXPECT_TRUE(
      ScreenMatchesFixture(screens::CopyCells(machine->vga().text_memory()), "fish_on_stick"));
  EXPECT_EQ(runtime::CursorColumn(), 37);
  EXPECT_EQ(runtime::CursorRow(), 16);
  // The runtime counts columns and rows from 1 and the video cursor from 0, so 37, 16 and 36, 15
  // are the same cell.
  EXPECT_EQ(machine->vga().cursor().column, 36);
  EXPECT_EQ(machine->vga().cursor().row, 15);
  EXPECT_EQ(machine->now_ns(), 0);  // it returns at once
}

TEST(FishOnStickScene, UsesTheCurrentColours) {
  TestMachine machine;
  runtime::SetTextBackground(4);
  runtime::SetTextColor(14);
  FishOnStickScene();
  const auto cells = machine->vga().text_memory();
  // Odd bytes are the attributes of the 2000 cells. Background 4 and colour 14 combine to 0x4E,
  // and blank cells must have it too.
  for (size_t i = 1; i < 4000; i += 2) ASSERT_EQ(cells[i], 0x4E) << "cell " << i / 2;
}

}  // namespace
}  // namespace vurmat::textscenes
