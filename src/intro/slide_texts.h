// The show's slide texts: the 61 slots and the three texts that stand in the script itself.
#pragma once

#include <array>

#include "gfx/slides.h"

namespace vurmat::intro {

inline constexpr int kSlideSlots = 61;

// Slots 0..60, each shown exactly once, in the script's order (not in slot order).
extern const std::array<gfx::SlideText, kSlideSlots> SlideTexts;

// The three texts of the script.
extern const gfx::SlideText kAnIntroCalled;  // before the title overlay
extern const gfx::SlideText kTitleText;      // the two title lines
extern const gfx::SlideText kOnTheMic;       // before the fish on a stick

}  // namespace vurmat::intro
