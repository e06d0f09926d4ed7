/*
 * Plays a text-mode scene in which a worm crawls along a path fixed at compile time. ExpandPath
 * turns the short list in kPathRuns into kWormPath, which holds one head position per step.
 * AppleScene draws the head at each step and blanks the position ten steps back, so the body is
 * never stored anywhere but on the screen. Captions are tied to step numbers, and static checks
 * stop the build if the path or a line of the apple changes length.
 */
#include "textscenes/apple_scene.h"

#include <string_view>

#include "runtime/console.h"
#include "runtime/delay.h"
#include "runtime/hardware.h"
#include "runtime/keyboard.h"
#include "runtime/strings.h"

namespace vurmat::textscenes {

namespace {

using runtime::ShortString;

constexpr uint8_t kGreen = 10;  // as a background: 10 mod 8, green
constexpr uint8_t kLightGreen = 10;
constexpr uint8_t kRed = 4;
constexpr uint8_t kWhite = 15;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kBlack = 0;

constexpr uint8_t kHead = 'O';
constexpr uint8_t kErase = ' ';
constexpr int kCaptionColumn = 5;
constexpr int kCaptionRow = 3;

constexpr std::array<std::string_view, 17> kApple = {
    R"(             _)",    R"(            /)",     R"(           /___)",   R"(          /\   \)",
    R"(         / \\_\/)",  R"(    ___ |  __)",     R"(   /   \| /  \)",    R"(  /     -/ .. \)",
    R"( |         ... \)",  R"( |          ... |)", R"( |        O  .  |)", R"( |              |)",
    R"( |              |)", R"(  \            /)",  R"(   \          /)",   R"(    \        /)",
    R"(     \__/\__/)",
};

// A space lost or added within a line of the art would shift part of the apple, and this
// comparison turns that into a build error. A deliberate change to the art needs its new widths
// here.
constexpr bool AppleLinesHaveTheirLengths() {
  constexpr std::array<size_t, 17> kLengths = {14, 13, 15, 16, 16, 13, 14, 15, 16,
                                               17, 17, 17, 17, 16, 15, 14, 13};
  for (size_t i = 0; i < kApple.size(); ++i)
    if (kApple[i].size() != kLengths[i]) return false;
  return true;
}
static_assert(AppleLinesHaveTheirLengths());

// Text shown when the worm reaches `step`, counted from 1. The extra wait comes on top of the
// single unit that each step takes.
struct Caption {
  uint8_t step = 0;
  ShortString text;
  uint8_t extra_wait_units = 0;
};

constexpr std::array<Caption, 4> kCaptions = {{
    {1, ShortString::FromUtf8("Onpas kaunis päivä tänään!"), 0},
    {45, ShortString::FromUtf8("Perkele sentään, omena! Vihreä omena!"), 25},
    {46,
     ShortString::FromUtf8(
         "Taidanpa rankaista itseäni syömällä päivälliseksi koko hemmetin omenan."),
     0},
    {75, ShortString::FromUtf8("Ihanaa! Ihanaa!"), 0},
}};
constexpr ShortString kFinalCaption =
    ShortString::FromUtf8("Mitä helvettiä, täällähän on tunneli!");
constexpr uint8_t kFinalHoldUnits = 26;

// A stretch of the path: `steps` positions from (column, row), moving by (dx, dy) each step.
struct PathRun {
  int steps = 0;
  int column = 0;
  int row = 0;
  int dx = 0;
  int dy = 0;
};

// Each run names its own start, so a bend needs no link to the run before: the first covers
// columns 78 down to 73 of row 11, and the second starts at column 72 of row 12.
constexpr std::array<PathRun, 26> kPathRuns = {{
    {6, 78, 11, -1, 0},  // steps 1-6
    {4, 72, 12, -1, 0},  // 7-10
    {1, 68, 11, 0, 0},   // 11
    {4, 67, 10, -1, 0},  // 12-15
    {1, 63, 11, 0, 0},   // 16
    {1, 62, 12, 0, 0},   // 17
    {4, 61, 13, -1, 0},  // 18-21
    {4, 57, 12, 0, -1},  // 22-25
    {1, 58, 8, 0, 0},    // 26
    {3, 59, 7, 0, -1},   // 27-29
    {4, 58, 4, -1, 0},   // 30-33
    {1, 54, 5, 0, 0},    // 34
    {4, 53, 6, 0, 1},    // 35-38
    {1, 52, 10, 0, 0},   // 39
    {7, 51, 11, -1, 0},  // 40-46
    {6, 44, 10, -1, 0},  // 47-52
    {1, 38, 11, 0, 0},   // 53
    {8, 37, 12, -1, 0},  // 54-61
    {2, 29, 13, -1, 0},  // 62-63
    {2, 27, 14, -1, 0},  // 64-65
    {1, 25, 15, 0, 0},   // 66
    {1, 24, 16, 0, 0},   // 67
    {1, 23, 17, 0, 0},   // 68
    {1, 22, 18, 0, 0},   // 69
    {9, 21, 19, -1, 0},  // 70-78
    {2, 12, 18, -1, 0},  // 79-80
}};

// Runs at compile time, where a store past the end of the array is an error. Too few steps would
// leave positions at (0, 0), which the check on PathLength rules out.
constexpr std::array<ScreenPosition, kWormSteps> ExpandPath() {
  std::array<ScreenPosition, kWormSteps> path{};
  int step = 0;
  for (const PathRun& run : kPathRuns)
    for (int i = 0; i < run.steps; ++i)
      path[step++] = ScreenPosition{static_cast<uint8_t>(run.column + i * run.dx),
                                    static_cast<uint8_t>(run.row + i * run.dy)};
  return path;
}

constexpr int PathLength() {
  int steps = 0;
  for (const PathRun& run : kPathRuns) steps += run.steps;
  return steps;
}
static_assert(PathLength() == kWormSteps);

constexpr std::array<ScreenPosition, kWormSteps> kWormPath = ExpandPath();

// BIOS set cursor shape (INT 10h AH=01h) with the start and end scan lines in CH and CL.
void SetCursorShape(uint8_t start_line, uint8_t end_line) {
  runtime::RegisterImage regs;
  regs.set_ah(0x01);
  regs.set_ch(start_line);
  regs.set_cl(end_line);
  runtime::CallInterrupt(0x10, regs);
}
constexpr uint8_t kCursorOff = 0x20;  // bit 5 of CH switches the cursor off

void PutAt(const ScreenPosition& p, uint8_t c) {
  runtime::MoveCursor(p.column, p.row);
  runtime::WriteChar(c);
}

// Leaves the text colour white, so a caller that goes on drawing the worm has to set red again.
void ShowCaption(const ShortString& text) {
  runtime::SetTextColor(kWhite);
  runtime::MoveCursor(kCaptionColumn, kCaptionRow);
  // Without this the tail of a longer caption would stay behind a shorter one, as when the caption
  // of step 75 replaces that of step 46.
  runtime::ClearToLineEnd();
  runtime::WriteText(text);
}

void Wait(int units) {
  // The product must fit in 16 bits: with the longest wait here, 26 units, DelayUnit may be at
  // most 2520.
  runtime::DelayMs(static_cast<uint16_t>(units * runtime::timing_globals.DelayUnit));
}

}  // namespace

const std::array<ScreenPosition, kWormSteps>& WormPath() {
  return kWormPath;
}

void AppleScene() {
  SetCursorShape(kCursorOff, 0x00);
  runtime::SetTextBackground(kGreen);
  runtime::ClearScreen();
  runtime::SetTextColor(kLightGreen);

  // Column 1 of row 11; the last three lines scroll the apple up to rows 8-24.
  runtime::MoveCursor(20, 10);
  runtime::WriteLineEnd();
  for (std::string_view line : kApple) {
    runtime::WriteText(line);
    runtime::WriteLineEnd();
  }

  runtime::SetTextColor(kRed);
  uint8_t step = 1;
  for (;;) {
    PutAt(kWormPath[step - 1], kHead);
    // At step 11 this blanks the position of step 1, so ten heads stay on the screen from then on.
    if (step > kWormLength) PutAt(kWormPath[step - 1 - kWormLength], kErase);
    for (const Caption& caption : kCaptions) {
      if (caption.step != step) continue;
      ShowCaption(caption.text);
      runtime::SetTextColor(kRed);
      if (caption.extra_wait_units > 0) Wait(caption.extra_wait_units);
    }
    ++step;
    Wait(1);
    // The test follows the increment, so step 80 is still drawn before the loop ends at 81. A key
    // that already waits at the start still lets step 1 run.
    if (step == kWormSteps + 1 || runtime::KeyWaiting()) break;
  }

  ShowCaption(kFinalCaption);
  Wait(kFinalHoldUnits);

  SetCursorShape(0x0E, 0x0F);
  runtime::SetTextBackground(kBlack);
  runtime::SetTextColor(kLightGrey);
}

}  // namespace vurmat::textscenes
