/*
 * Tests DrawFontSheet on made-up fonts and on the real slide font. FontWith completes a few
 * hand-written blocks to a full font, because a missing glyph is itself an error; the first tests
 * use it to check pixel placement and error messages. The later tests draw the font file through
 * SlideFont and measure its ink cell by cell with InkOf, to hold spacing, widths and crispness
 * within limits.
 */
#include "font_sheet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace vurmat::pictures {
namespace {

// Encodes one or two bytes, enough up to U+07FF and so for the whole of kFontOrder: ö is U+00F6
// and becomes C3 B6.
std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// A complete font of the given blocks; every other glyph one pixel at row 10.
std::string FontWith(const std::string& blocks, char32_t skip = 0) {
  std::string art = "; a test font\n" + blocks + "\n";
  for (const char32_t c : kFontOrder)
    if (c != skip && blocks.find("glyph " + Utf8(c) + " ") == std::string::npos)
      art += "glyph " + Utf8(c) + " 10\n#\n\n";
  return art;
}

int GlyphOf(char32_t c) {
  for (int g = 0; g < kGlyphCount; ++g)
    if (kFontOrder[g] == c) return g;
  return -1;
}

TEST(FontSheet, PlacesEachBlockInItsGlyphsCellFromItsTopRow) {
  const IndexedImage sheet = DrawFontSheet(FontWith("glyph ö 3\n#.#\n.\n.##\n"));
  ASSERT_EQ(sheet.width, kFontSheetWidth);
  ASSERT_EQ(sheet.height, kGlyphHeight);
  const int left = kGlyphWidth * GlyphOf(U'ö');
  int ink = 0;
  for (int r = 0; r < kGlyphHeight; ++r)
    for (int k = 0; k < kGlyphWidth; ++k) ink += sheet.At(left + k, r) != 0;
  // The three art rows hold 2, 0 and 2 ink pixels; the short row "." leaves the rest of its row
  // empty.
  EXPECT_EQ(ink, 4);
  EXPECT_NE(sheet.At(left, 3), 0);
  EXPECT_EQ(sheet.At(left + 1, 3), 0);
  EXPECT_NE(sheet.At(left + 2, 3), 0);
  EXPECT_EQ(sheet.At(left, 4), 0);
  EXPECT_NE(sheet.At(left + 2, 5), 0);
  // The double quote and the glyph after it in the sheet keep to their own cells.
  EXPECT_NE(sheet.At(kGlyphWidth * GlyphOf(U'"'), 10), 0);
  // This is column 13 of the glyph before, the gap column that takes no ink.
  EXPECT_EQ(sheet.At(kGlyphWidth * GlyphOf(U'"') - 1, 10), 0);
}

TEST(FontSheet, RejectsMalformedArtNamingTheLine) {
  struct Case {
    const char* name;
    std::string art;
    const char* message;
  };
  const Case cases[] = {
      {"a glyph missing", FontWith("", U'7'), "glyph 48 is missing"},
      {"a glyph twice", FontWith("glyph a 4\n#\n\nglyph a 5\n#\n"), "line 5: glyph given twice"},
      {"not in the font", FontWith("glyph Y 4\n#\n"), "line 2: not a glyph of the font"},
      {"two characters", FontWith("glyph ab 4\n#\n"), "line 2: not a glyph of the font"},
      {"no top row", FontWith("glyph a\n#\n"), "line 2: expected"},
      {"top row not a number", FontWith("glyph a x\n#\n"), "line 2: bad top row"},
      {"top row below the cell", FontWith("glyph a 31\n#\n"), "line 2: bad top row"},
      {"rows below the cell", FontWith("glyph a 29\n#\n#\n#\n"), "line 5: below the cell"},
      {"ink in the gap column", FontWith("glyph a 4\n.............#\n"), "line 3: wider"},
      {"a stray character", FontWith("glyph a 4\n#x\n"), "line 3: a pixel is"},
      {"pixels before a block", "#\n" + FontWith(""), "line 1: pixels outside"},
  };
  for (const Case& c : cases) {
    try {
      DrawFontSheet(c.art);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
}

// The slide font as the show draws it.
IndexedImage SlideFont() {
  // If the file cannot be opened, the art is empty and DrawFontSheet throws that glyph 0 is
  // missing, so the test fails rather than passing on a blank sheet.
  std::ifstream in(VURMAT_SLIDE_FONT, std::ios::binary);
  std::ostringstream art;
  art << in.rdbuf();
  return DrawFontSheet(art.str());
}

// Bounds of a glyph's ink, in columns and rows of its cell, both ends included. They start inside
// out so that the first pixel sets all four; a glyph without ink keeps right at -1.
struct Ink {
  int left = kGlyphWidth;
  int right = -1;
  int top = kGlyphHeight;
  int bottom = -1;
};

Ink InkOf(const IndexedImage& sheet, char32_t c) {
  Ink ink;
  // The character must be in kFontOrder, or the index is -1 and the columns fall left of the
  // sheet.
  const int g = GlyphOf(c);
  for (int r = 0; r < kGlyphHeight; ++r)
    for (int k = 0; k < kGlyphWidth; ++k)
      if (sheet.At(kGlyphWidth * g + k, r) != 0) {
        ink.left = std::min(ink.left, k);
        ink.right = std::max(ink.right, k);
        ink.top = std::min(ink.top, r);
        ink.bottom = std::max(ink.bottom, r);
      }
  return ink;
}

// Words of the slides hold together: between neighbouring letters at most 6 empty columns, at
// least 1; lines 28 rows apart never touch; narrow glyphs keep a body of their own.
TEST(FontSheet, TheSlideFontKeepsWordsTogether) {
  const IndexedImage sheet = SlideFont();
  int w = 0;
  for (const std::u32string word : {U"kiitos", U"musiikki", U"ilkille", U"(kiitos!)", U"vihreää.",
                                    U"www-sivut.", U"kysykö", U"miten;"}) {
    for (size_t i = 0; i + 1 < word.size(); ++i) {
      // With ink ending in column 11 and the next glyph's starting in column 1, the gap is 14 + 1
      // - 11 - 1 = 3: columns 12, 13 and 0.
      const int gap =
          kGlyphWidth + InkOf(sheet, word[i + 1]).left - InkOf(sheet, word[i]).right - 1;
      EXPECT_LE(gap, 6) << "after letter " << i << " of word " << w;
      EXPECT_GE(gap, 1);
    }
    ++w;
  }
  for (const char32_t c : kFontOrder) {
    const Ink ink = InkOf(sheet, c);
    ASSERT_GE(ink.right, 0) << "glyph " << GlyphOf(c) << " has no ink";
    // With ink from row 3 on, the next line's starts at row 28 + 3 = 31 at the earliest, just past
    // the cell's last row, 30, whichever two glyphs meet.
    EXPECT_GE(ink.top, 3);
    EXPECT_LE(ink.bottom, 28 + ink.top - 4);  // the next line's ink starts 28 rows lower
  }
  for (const char32_t c : {U'i', U'l', U'j'}) {
    const Ink ink = InkOf(sheet, c);
    EXPECT_GE(ink.right - ink.left + 1, 8) << "glyph " << GlyphOf(c);
  }
  for (const char32_t c : {U'.', U',', U':', U';', U'!'}) {
    const Ink ink = InkOf(sheet, c);
    EXPECT_GE(ink.right - ink.left + 1, 5) << "glyph " << GlyphOf(c);
  }
}

// Crisp ink: every ink pixel touches another one, so no specks of edge coverage remain.
TEST(FontSheet, TheSlideFontHasNoLoosePixels) {
  const IndexedImage sheet = SlideFont();
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x) {
      if (sheet.At(x, y) == 0) continue;
      // A neighbour counts only within the same glyph's cell. Contains has to come first: for x =
      // -1 the division gives 0, which would pass as glyph 0, and At would be asked for a pixel
      // outside the sheet.
      const auto ink = [&](int dx, int dy) {
        return sheet.Contains(x + dx, y + dy) && (x + dx) / kGlyphWidth == x / kGlyphWidth &&
               sheet.At(x + dx, y + dy) != 0;
      };
      EXPECT_TRUE(ink(1, 0) || ink(-1, 0) || ink(0, 1) || ink(0, -1))
          << "glyph " << x / kGlyphWidth << " at (" << x % kGlyphWidth << ", " << y << ")";
    }
}

}  // namespace
}  // namespace vurmat::pictures
