// Font text slides: a text redrawn in palette colours 244..252 over a background.
#pragma once

#include <cstdint>

#include "gfx/picture.h"
#include "runtime/strings.h"

namespace vurmat::gfx {

using SlideText = runtime::ShortString;  // character 254 breaks the line

inline constexpr uint8_t kLineBreak = 254;

// Fills GlyphMap with the font's character-to-glyph table.
void FillGlyphMap();

// Draws text at pen (x, y) in colour into the back buffer, as one colour step does.
void DrawSlideText(int16_t x, int16_t y, const SlideText& text, uint8_t colour);

// One slide: background, nine colour steps with their waits and key checks, background again.
// A key found waiting at a check ends the show.
void ShowSlide(int16_t x, int16_t y, const SlideText& text, const Picture& background);

}  // namespace vurmat::gfx
