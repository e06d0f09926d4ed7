// The slide font: 49 glyphs of 14 x 31 pixels side by side in one 690-pixel-wide picture.
#pragma once

#include <array>
#include <string_view>

#include "indexed_image.h"

namespace vurmat::pictures {

inline constexpr int kGlyphWidth = 14;
inline constexpr int kGlyphHeight = 31;
inline constexpr int kGlyphCount = 49;
inline constexpr int kFontSheetWidth = 690;

// The glyphs in sheet order (glyph g in columns 14g..14g+13), as Unicode code points. One glyph
// serves both cases of a letter; it is drawn lower case.
inline constexpr std::array<char32_t, kGlyphCount> kFontOrder = {
    U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l',  U'm',
    U'n', U'o', U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'z',  U'y',
    U'ä', U'ö', U',', U'.', U';', U':', U'(', U')', U'!', U'?', U'"', U'\'', U'/',
    U'*', U'#', U'+', U'-', U'0', U'_', U'1', U'6', U'9', U'7'};

// Returns the font picture (690 x 31) drawn from the glyphs' pixel art (UTF-8, the format of
// slide_font.txt); any nonzero pixel is ink. Throws std::runtime_error, naming the line, for a
// malformed block, a character outside kFontOrder, a glyph given twice or missing, or ink
// outside the glyph's 13 inked columns and 31 rows.
IndexedImage DrawFontSheet(std::string_view art);

}  // namespace vurmat::pictures
