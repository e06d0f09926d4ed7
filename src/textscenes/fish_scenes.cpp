#include "textscenes/fish_scenes.h"

#include <cstdint>
#include <string_view>

#include "runtime/console.h"
#include "runtime/delay.h"
#include "runtime/keyboard.h"
#include "runtime/random.h"

namespace vurmat::textscenes {

namespace {

// The trailing spaces wipe older figures to the background.
constexpr std::string_view kFish = "<OO><                   ";
constexpr std::string_view kWave = "_--__--__               ";
static_assert(kFish.size() == 24 && kWave.size() == 24);

constexpr int16_t kFishSteps = 54;
constexpr uint8_t kBlue = 1;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kLightBlue = 9;

// A random position; x is drawn before y. A 0 in either makes the move a no-op, so the
// next write continues where the previous one ended.
void MoveToRandomPlace() {
  const int x = runtime::RandomBelow(78);
  const int y = runtime::RandomBelow(25);
  runtime::MoveCursor(x, y);
}

}  // namespace

void FishScene() {
  runtime::SeedRandomFromClock();
  runtime::SetTextBackground(kBlue);
  runtime::ClearScreen();
  for (int16_t n = 1;;) {
    runtime::SetTextColor(static_cast<uint8_t>(runtime::RandomBelow(2) + kLightGrey));
    MoveToRandomPlace();
    runtime::WriteText(kFish);
    runtime::SetTextColor(kLightBlue);
    MoveToRandomPlace();
    runtime::WriteText(kWave);
    runtime::DelayMs(runtime::timing_globals.DelayUnit);
    ++n;
    if (n == kFishSteps + 1 || runtime::KeyWaiting()) return;
  }
}

void FishOnStickScene() {
  runtime::ClearScreen();
  runtime::MoveCursor(34, 10);
  runtime::WriteText("  .-o  <OO><");
  for (int row = 11; row <= 15; ++row) {
    runtime::MoveCursor(34, row);
    runtime::WriteText(" |");
  }
  runtime::MoveCursor(34, 16);
  runtime::WriteText(R"(/ \)");
}

}  // namespace vurmat::textscenes
