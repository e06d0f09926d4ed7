// The apple-and-worm scene: a light-green ASCII apple on a green screen, a red worm that
// crawls in from the right along a fixed path and ends on the apple, and white captions.
#pragma once

#include <array>
#include <cstdint>

namespace vurmat::textscenes {

struct ScreenPosition {
  uint8_t column = 0;  // 1..80
  uint8_t row = 0;     // 1..25
  bool operator==(const ScreenPosition&) const = default;
};

inline constexpr int kWormSteps = 80;
inline constexpr int kWormLength = 10;

// Returns the worm's head position at each step (index 0 is step 1).
const std::array<ScreenPosition, kWormSteps>& WormPath();

// Plays the scene in the text mode already set; every wait is a multiple of
// runtime::timing_globals.DelayUnit. A waiting key ends the worm's walk after the current
// step and is left in the buffer; the final caption and its hold follow either way.
// Returns with the cursor shown again and the console colour light grey on black.
void AppleScene();

}  // namespace vurmat::textscenes
