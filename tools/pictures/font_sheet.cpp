#include "font_sheet.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "show_palette.h"

namespace vurmat::pictures {
namespace {

// Column 13 of a cell is never inked: it is the gap between neighbours.
constexpr int kInkColumns = kGlyphWidth - 1;

// The ink colour by row, a light green at the top to a deeper one at the bottom (the slides
// only test for nonzero).
uint8_t InkOfRow(int row) {
  return kLeaf.Nearest(0.98 - 0.35 * row / (kGlyphHeight - 1));
}

[[noreturn]] void Fail(int line, const std::string& what) {
  throw std::runtime_error("slide font line " + std::to_string(line) + ": " + what);
}

// Decodes the one UTF-8 character that s holds; 0 if s is not exactly one character.
char32_t OneCharacter(std::string_view s) {
  if (s.empty()) return 0;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  size_t length = 1;
  char32_t code = byte(0);
  if (byte(0) >= 0xF0) {
    length = 4;
    code = byte(0) & 0x07;
  } else if (byte(0) >= 0xE0) {
    length = 3;
    code = byte(0) & 0x0F;
  } else if (byte(0) >= 0xC0) {
    length = 2;
    code = byte(0) & 0x1F;
  } else if (byte(0) >= 0x80) {
    return 0;
  }
  if (s.size() != length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  return code;
}

}  // namespace

IndexedImage DrawFontSheet(std::string_view art) {
  IndexedImage sheet(kFontSheetWidth, kGlyphHeight, kTransparent);
  std::vector<bool> drawn(kGlyphCount, false);
  int glyph = -1;  // the open block's glyph
  int row = 0;     // the cell row of its next line
  int line_number = 0;
  while (!art.empty()) {
    const size_t end = std::min(art.find('\n'), art.size());
    std::string_view line = art.substr(0, end);
    art.remove_prefix(std::min(end + 1, art.size()));
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with(';')) continue;
    if (line.empty()) {
      glyph = -1;
      continue;
    }
    if (line.starts_with("glyph ")) {
      line.remove_prefix(6);
      const size_t space = line.rfind(' ');
      if (space == std::string_view::npos) Fail(line_number, "expected \"glyph C TOP\"");
      const char32_t code = OneCharacter(line.substr(0, space));
      const auto found = std::find(kFontOrder.begin(), kFontOrder.end(), code);
      if (code == 0 || found == kFontOrder.end()) Fail(line_number, "not a glyph of the font");
      glyph = static_cast<int>(found - kFontOrder.begin());
      if (drawn[glyph]) Fail(line_number, "glyph given twice");
      drawn[glyph] = true;
      const std::string_view top = line.substr(space + 1);
      row = 0;
      for (const char c : top) {
        if (c < '0' || c > '9' || row > kGlyphHeight) Fail(line_number, "bad top row");
        row = row * 10 + (c - '0');
      }
      if (top.empty() || row >= kGlyphHeight) Fail(line_number, "bad top row");
      continue;
    }
    if (glyph < 0) Fail(line_number, "pixels outside a glyph block");
    if (row >= kGlyphHeight) Fail(line_number, "below the cell");
    if (line.size() > kInkColumns) Fail(line_number, "wider than 13 columns");
    for (size_t k = 0; k < line.size(); ++k) {
      if (line[k] == '#') {
        sheet.Set(kGlyphWidth * glyph + static_cast<int>(k), row, InkOfRow(row));
      } else if (line[k] != '.') {
        Fail(line_number, "a pixel is \"#\" or \".\"");
      }
    }
    ++row;
  }
  for (int g = 0; g < kGlyphCount; ++g) {
    if (!drawn[g]) Fail(line_number, "glyph " + std::to_string(g) + " is missing");
  }
  return sheet;
}

}  // namespace vurmat::pictures
