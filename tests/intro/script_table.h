// The scene script as the tests know it, written out independently of the code: the stored
// length of every slot, and the steps in order with their positions, backgrounds and waits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vurmat::testing {

inline constexpr std::array<int, 61> kSlotLengths = {
    17, 17, 13, 14, 32, 35, 54, 49, 34, 59,  // 0..9
    21, 39, 36, 40, 57, 77, 56, 52, 16, 20,  // 10..19
    19, 18, 21, 19, 13, 13, 18, 14, 13, 13,  // 20..29
    36, 35, 34, 34, 38, 41, 36, 36, 58, 35,  // 30..39
    86, 16, 18, 18, 41, 20, 20, 36, 58, 36,  // 40..49
    42, 18, 39, 16, 35, 33, 58, 80, 22, 18,  // 50..59
    21};                                     // 60

inline constexpr int64_t kMs = 1'000'000;
inline constexpr int64_t kUnitNs = 100 * kMs;

// One step of the script as the event log names it.
struct ScriptStep {
  std::string scene;   // "slide", "overlay", "wait", "fish", "apple", "tunnel", "fish-on-stick"
  std::string detail;  // the slide, overlay or wait event after scene-start; empty otherwise
  int64_t duration_ns = 0;  // without the port accesses; the tunnel's time is all port accesses
  int slot = -1;            // for a slot slide
  int x = 0, y = 0, picture = 0, length = 0;
};

inline int64_t SlideNs(int length) {
  return 850 * kMs + length / 3 * kUnitNs;
}

inline std::vector<ScriptStep> ExpectedScript() {
  std::vector<ScriptStep> steps;
  const auto at = [](int x, int y) {
    return " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  };
  const auto slot = [&](int n, int x, int y, int picture) {
    steps.push_back(
        {"slide",
         "slot " + std::to_string(n) + at(x, y) + " over picture " + std::to_string(picture),
         SlideNs(kSlotLengths[n]), n, x, y, picture, kSlotLengths[n]});
  };
  const auto slots = [&](int first, int last, int x, int y, int picture) {
    for (int n = first; n <= last; ++n) slot(n, x, y, picture);
  };
  const auto text = [&](const std::string& utf8, int length, int x, int y, int picture) {
    steps.push_back(
        {"slide", "text \"" + utf8 + "\"" + at(x, y) + " over picture " + std::to_string(picture),
         SlideNs(length), -1, x, y, picture, length});
  };
  const auto overlay = [&](int picture, int x, int y) {
    steps.push_back(
        {"overlay", "picture " + std::to_string(picture) + at(x, y), 900 * kMs, -1, x, y, picture});
  };
  const auto wait = [&](int units) {
    steps.push_back({"wait", std::to_string(units) + " units", units * kUnitNs});
  };
  const auto scene = [&](const std::string& name, int64_t ns) { steps.push_back({name, "", ns}); };

  slots(0, 3, 10, 75, 2);
  overlay(3, 66, 15);
  wait(2);
  text("   an intro called", 18, 13, 75, 2);
  overlay(4, 40, 75);
  slots(4, 8, 8, 65, 1);
  text("     vimpulaparvi\u25A0     plorakossa!", 34, 8, 60, 2);
  scene("fish", 54 * kUnitNs);
  slot(9, 8, 25, 1);
  slots(21, 33, 5, 75, 1);
  slot(10, 13, 75, 1);
  scene("apple", (80 + 25 + 26) * kUnitNs);
  scene("tunnel", 0);
  slot(11, 13, 65, 1);
  slots(34, 55, 5, 25, 1);
  slot(12, 13, 65, 1);
  slots(56, 60, 5, 25, 1);
  overlay(5, 76, 15);
  wait(4);
  text(" vimpula on the mic! ", 21, 15, 75, 2);
  scene("fish-on-stick", 0);
  wait(10);
  slots(13, 20, 5, 45, 1);
  wait(25);
  return steps;
}

}  // namespace vurmat::testing
