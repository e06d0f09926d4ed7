// What the terminal prints for each code page 437 byte: the character as UTF-8.
#pragma once

#include <array>
#include <string>

namespace vurmat::host {

// 256 UTF-8 strings indexed by byte. 0x20..0x7E and 0x80..0xFF come from iconv's CP437;
// 0x00 is a blank and 0x01..0x1F and 0x7F are the screen glyphs of the control codes.
using GlyphTable = std::array<std::string, 256>;

// Returns the table; where iconv lacks CP437 (or a byte), the built-in code page is used.
const GlyphTable& Cp437Glyphs();

}  // namespace vurmat::host
