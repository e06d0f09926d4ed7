#include "host/picture/console_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vurmat::host::picture {
namespace {

// A PSF 1 image with 256 glyphs: glyph g is filled with the byte g on every line, and the
// Unicode table is given per glyph (empty: no entry).
std::vector<uint8_t> Psf1(const std::vector<std::vector<uint16_t>>& table, int height = 16) {
  std::vector<uint8_t> b = {0x36, 0x04, static_cast<uint8_t>(table.empty() ? 0x00 : 0x02),
                            static_cast<uint8_t>(height)};
  for (int g = 0; g < 256; ++g)
    for (int line = 0; line < height; ++line) b.push_back(static_cast<uint8_t>(g));
  for (size_t g = 0; g < table.size(); ++g) {
    for (uint16_t u : table[g]) {
      b.push_back(static_cast<uint8_t>(u & 0xFF));
      b.push_back(static_cast<uint8_t>(u >> 8));
    }
    b.push_back(0xFF);
    b.push_back(0xFF);
  }
  return b;
}

TEST(ConsoleFontTest, GlyphsAreArrangedByCodePage437ThroughTheUnicodeTable) {
  // Glyph 0x10 carries 'ä' (U+00E4), glyph 0x11 the sequence 'a' + combining diaeresis only,
  // glyph 0x41 carries 'B' and glyph 0x42 'A': bytes follow the code points, not the positions.
  std::vector<std::vector<uint16_t>> table(256);
  table[0x10] = {0x00E4};
  table[0x11] = {0xFFFE, 0x0061, 0x0308};
  table[0x41] = {0x0042};
  table[0x42] = {0x0041};
  const ConsoleFontResult r = ParsePsf(Psf1(table));
  ASSERT_TRUE(r.font) << r.error;
  EXPECT_EQ(r.font->glyphs[0x84][5], 0x10);   // ä
  EXPECT_EQ(r.font->glyphs[0x41][0], 0x42);   // 'A'
  EXPECT_EQ(r.font->glyphs[0x42][15], 0x41);  // 'B'
  EXPECT_EQ(r.font->glyphs[0x43][0], 0x43);   // not in the table: its own position
}

TEST(ConsoleFontTest, Psf2WithUtf8Table) {
  std::vector<uint8_t> b = {0x72, 0xB5, 0x4A, 0x86};
  const auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  le32(0), le32(32), le32(1), le32(256), le32(16), le32(16), le32(8);
  for (int g = 0; g < 256; ++g)
    for (int line = 0; line < 16; ++line) b.push_back(static_cast<uint8_t>(255 - g));
  for (int g = 0; g < 256; ++g) {
    if (g == 7) b.insert(b.end(), {0xE2, 0x96, 0x88});  // U+2588 full block on glyph 7
    b.push_back(0xFF);
  }
  const ConsoleFontResult r = ParsePsf(b);
  ASSERT_TRUE(r.font) << r.error;
  EXPECT_EQ(r.font->glyphs[0xDB][0], 255 - 7);
  EXPECT_EQ(r.font->glyphs[0x07][0], 255 - 7);
}

TEST(ConsoleFontTest, RejectsWhatIsNotAn8x16Font) {
  const std::vector<uint8_t> not_psf = {'P', 'N', 'G', 0, 1, 2};
  EXPECT_FALSE(ParsePsf(not_psf).font);
  std::vector<uint8_t> short_font = Psf1({});
  short_font.resize(1000);
  const ConsoleFontResult cut = ParsePsf(short_font);
  EXPECT_FALSE(cut.font);
  EXPECT_NE(cut.error.find("cut short"), std::string::npos);
  const ConsoleFontResult small = ParsePsf(Psf1({}, 8));
  EXPECT_FALSE(small.font);
  EXPECT_NE(small.error.find("8x8"), std::string::npos);
  const ConsoleFontResult missing = LoadConsoleFont("/nonexistent/font.psf.gz");
  EXPECT_FALSE(missing.font);
  EXPECT_NE(missing.error.find("/nonexistent/font.psf.gz"), std::string::npos);
}

// The Debian console font that the program draws with: the glyphs that the text screen
// relies on are where code page 437 puts them.
TEST(ConsoleFontTest, DefaultFontIsCodePage437) {
  const ConsoleFontResult r = LoadConsoleFont(DefaultConsoleFontPath());
  ASSERT_TRUE(r.font) << r.error;
  const ConsoleFont& f = *r.font;
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(f.glyphs[0xDB][line], 0xFF) << "full block, line " << line;
    EXPECT_EQ(f.glyphs[0x20][line], 0x00) << "space, line " << line;
    EXPECT_EQ(f.glyphs[0x00][line], 0x00) << "NUL is blank, line " << line;
  }
  // Upper half block: top eight lines lit, bottom eight dark.
  EXPECT_EQ(f.glyphs[0xDF][0], 0xFF);
  EXPECT_EQ(f.glyphs[0xDF][15], 0x00);
  // The horizontal box line reaches the 8th dot, which the 9th column repeats.
  bool reaches_right = false;
  for (int line = 0; line < 16; ++line) reaches_right |= (f.glyphs[0xC4][line] & 0x01) != 0;
  EXPECT_TRUE(reaches_right);
  // ä and ö are their own glyphs: the letter with dots above.
  EXPECT_NE(f.glyphs[0x84], f.glyphs[0x61]);
  EXPECT_NE(f.glyphs[0x94], f.glyphs[0x6F]);
  int ink = 0;
  for (int line = 0; line < 16; ++line) ink += __builtin_popcount(f.glyphs['A'][line]);
  EXPECT_GT(ink, 10);
}

}  // namespace
}  // namespace vurmat::host::picture
