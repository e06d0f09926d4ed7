#include "host/terminal/terminal_glyphs.h"

#include <iconv.h>

#include "base/cp437.h"

namespace vurmat::host {

namespace {

// Control codes are shown as the VGA font draws them, which no character set conversion
// gives: these are the screen glyphs of 0x01..0x1F and of 0x7F.
constexpr std::array<char32_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kDeleteGlyph = 0x2302;

std::string Utf8(char32_t u) {
  std::string s;
  base::AppendUtf8(s, u);
  return s;
}

GlyphTable BuildTable() {
  GlyphTable table;
  const iconv_t cd = iconv_open("UTF-8", "CP437");
  for (int b = 0; b < 256; ++b) {
    if (b < 0x20) {
      table[b] = Utf8(kControlGlyphs[b]);
      continue;
    }
    if (b == 0x7F) {
      table[b] = Utf8(kDeleteGlyph);
      continue;
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      char in[1] = {static_cast<char>(b)};
      char out[8] = {};
      char* in_p = in;
      char* out_p = out;
      size_t in_left = 1, out_left = sizeof out;
      if (iconv(cd, &in_p, &in_left, &out_p, &out_left) != static_cast<size_t>(-1) &&
          in_left == 0) {
        table[b].assign(out, sizeof out - out_left);
        continue;
      }
      iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    }
    table[b] = Utf8(base::Cp437ToUnicode(static_cast<uint8_t>(b)));
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return table;
}

}  // namespace

const GlyphTable& Cp437Glyphs() {
  static const GlyphTable table = BuildTable();
  return table;
}

}  // namespace vurmat::host
