/*
 * Pins the slide texts as data: stored lengths, drawable characters, line structure and exact
 * bytes. AllTexts gives each text a name for failure messages and a pointer to the global itself,
 * and Lines cuts a text at its line breaks. The checks over the whole show loop over AllTexts,
 * while the tables of expected values index SlideTexts by slot.
 */
#include <gtest/gtest.h>

#include <string>

#include "gfx/graphics.h"
#include "gfx/slides.h"
#include "intro/script_table.h"
#include "intro/slide_texts.h"

namespace vurmat::intro {
namespace {

using testing::kSlotLengths;

// Every text of the show: the 61 slots, then the script's three.
std::vector<std::pair<std::string, const gfx::SlideText*>> AllTexts() {
  std::vector<std::pair<std::string, const gfx::SlideText*>> texts;
  for (int n = 0; n < kSlideSlots; ++n)
    texts.emplace_back("slot " + std::to_string(n), &SlideTexts[n]);
  texts.emplace_back("an intro called", &kAnIntroCalled);
  texts.emplace_back("title", &kTitleText);
  texts.emplace_back("on the mic", &kOnTheMic);
  return texts;
}

// A text with n breaks gives n + 1 lines, so a break at either end leaves an empty line there, and
// an empty text gives one empty line. Slot 58, two breaks and then 20 characters, has the lengths
// 0, 0 and 20.
std::vector<std::string> Lines(const gfx::SlideText& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.length(); ++i) {
    if (text[i] == gfx::kLineBreak)
      lines.emplace_back();
    else
      lines.back().push_back(static_cast<char>(text[i]));
  }
  return lines;
}

// Spaces and line breaks count towards a length: the title's 34 are 5 spaces, 12 letters, the 0xFE
// character, 5 spaces and 11 characters.
TEST(SlideTexts, StoredLengthsAreTheTablesThatSetTheHoldTimes) {
  for (int n = 0; n < kSlideSlots; ++n)
    EXPECT_EQ(SlideTexts[n].length(), kSlotLengths[n]) << "slot " << n;
  EXPECT_EQ(kAnIntroCalled.length(), 18);
  EXPECT_EQ(kTitleText.length(), 34);
  EXPECT_EQ(kOnTheMic.length(), 21);
}

TEST(SlideTexts, EveryCharacterHasAGlyphOrIsASpaceOrALineBreak) {
  // The map is read just below, so filling it here keeps the test independent of the order tests
  // run in.
  gfx::FillGlyphMap();
  const auto& map = gfx::graphics_globals.GlyphMap;
  for (const auto& [name, text] : AllTexts()) {
    for (size_t i = 0; i < text->length(); ++i) {
      const uint8_t c = (*text)[i];
      // Glyph 0 belongs to "a" and "A" alone; every other code without an entry maps to 0 too.
      const bool drawable = map[c] != 0 || c == 'a' || c == 'A';
      EXPECT_TRUE(drawable || c == ' ' || c == gfx::kLineBreak)
          << name << " character " << i << " is code " << int{c};
    }
  }
}

// The line structure the slots' pieces give: where the breaks stand, and that each line fits
// the 22 characters a slide line holds at x = 5 (slot 57's 23-character line is the table's).
TEST(SlideTexts, LineBreaksStandWhereThePiecesPutThem) {
  struct Case {
    int slot;
    std::vector<int> line_lengths;  // -1: any non-empty line
  };
  const std::vector<Case> cases = {
      {4, {14, 17}},
      {5, {16, 18}},
      {6, {16, 20, 16}},
      {7, {15, 16, 16}},
      {9, {0, 20, 20, 15, 0}},
      {14, {17, -1, -1}},
      {15, {20, 21, 17, 16}},
      {34, {0, -1, 0, -1, 0}},
      {38, {0, -1, 0, -1, -1}},
      {39, {0, -1, 0, -1}},
      {40, {-1, 0, -1, -1, -1}},
      {41, {0, 0, -1, 0}},
      {42, {0, 0, -1, 0, 0}},
      {45, {0, 0, -1}},
      {56, {15, 0, -1, -1}},
      {57, {0, 19, 23, 15, 19}},
      {58, {0, 0, 20}},
      {60, {0, 0, 19}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = Lines(SlideTexts[c.slot]);
    // Stops the test on a mismatch, since the loop below uses one index for both vectors.
    ASSERT_EQ(lines.size(), c.line_lengths.size()) << "slot " << c.slot;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (c.line_lengths[i] < 0)
        EXPECT_FALSE(lines[i].empty() || lines[i].find_first_not_of(' ') == std::string::npos)
            << "slot " << c.slot << " line " << i;
      else
        EXPECT_EQ(static_cast<int>(lines[i].size()), c.line_lengths[i])
            << "slot " << c.slot << " line " << i;
    }
  }
  for (const auto& [name, text] : AllTexts()) {
    // Comparing addresses works because AllTexts points into SlideTexts.
    if (text == &SlideTexts[57]) continue;
    for (const std::string& line : Lines(*text))
      EXPECT_LE(line.size(), 22u) << name << ": " << line;
  }
}

// 0x84 is the a with two dots in code page 437, one byte where UTF-8 takes two, so a re-encoded
// string would fail here.
TEST(SlideTexts, AreCodePage437) {
  EXPECT_EQ(SlideTexts[10].bytes(), "t\x84h\x84n v\x84liin asciita.");
  EXPECT_EQ(kTitleText.bytes(), "     vimpulaparvi\xFE     plorakossa!");
}

}  // namespace
}  // namespace vurmat::intro
