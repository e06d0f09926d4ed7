#include <string_view>

#include "gfx/graphics.h"
#include "gfx/slides.h"

namespace vurmat::gfx {

namespace {
// The font's glyphs in their order in picture 0: glyph g is the g-th character here (code
// page 437: 0x84 is a-umlaut, 0x94 o-umlaut). Note z before y.
constexpr std::string_view kGlyphOrder = "abcdefghijklmnopqrstuvwxzy\x84\x94,.;:()!?\"'/*#+-0_1697";
constexpr int kLetters = 24;  // a..x also stand for A..X
}  // namespace

void FillGlyphMap() {
  std::array<uint8_t, 256>& map = graphics_globals.GlyphMap;
  map.fill(0);
  for (size_t g = 0; g < kGlyphOrder.size(); ++g)
    map[static_cast<uint8_t>(kGlyphOrder[g])] = static_cast<uint8_t>(g);
  for (int g = 0; g < kLetters; ++g) map['A' + g] = static_cast<uint8_t>(g);
  map[kLineBreak] = kLineBreak;
}

}  // namespace vurmat::gfx
