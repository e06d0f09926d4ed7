/*
 * Parses module headers built in memory, with 31 and with 15 instruments, and checks the fields
 * and the text made from them. One builder serves both layouts, so the tests share its values. The
 * parser keeps control bytes and the stored finetune as they are; the formatter makes them
 * readable.
 */
#include "host/module/module_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vurmat::host {
namespace {

// Stores v high byte first: 1000 becomes 0x03, 0xE8. Both at and at + 1 must lie inside b.
void PutBe16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

// A header with instrument 1 named and shaped, instrument 2 with a name that fills its field.
std::vector<uint8_t> Header(int instruments) {
  // A 20-byte title and 30 bytes per instrument put the song length at 950 for 31 instruments and
  // at 470 for 15; the whole header is then 1084 or 600 bytes.
  const size_t song_at = 20 + 30 * static_cast<size_t>(instruments);
  std::vector<uint8_t> b(song_at + 2 + 128 + (instruments == 31 ? 4 : 0), 0);
  std::memcpy(b.data(), "test song", 9);
  std::memcpy(b.data() + 20, "bass\x01", 5);
  PutBe16(b, 42, 1000);  // words
  b[44] = 15;            // finetune -1
  b[45] = 70;
  PutBe16(b, 46, 100);
  PutBe16(b, 48, 400);
  // Copies a to v with no terminating zero, so a reader must stop after 22 bytes or run into the
  // next field.
  std::memcpy(b.data() + 50, "abcdefghijklmnopqrstuvwxyz", 22);
  b[song_at] = 3;
  b[song_at + 2] = 0;
  b[song_at + 3] = 5;
  b[song_at + 4] = 2;
  b[song_at + 2 + 100] = 9;  // beyond the song length: still a stored pattern
  if (instruments == 31) std::memcpy(b.data() + song_at + 130, "M.K.", 4);
  return b;
}

TEST(ModuleHeader, FieldsOfBothLayouts) {
  for (const int count : {31, 15}) {
    const auto h = ParseModuleHeader(Header(count), count);
    ASSERT_TRUE(h) << count;
    EXPECT_EQ(h->title, "test song");
    ASSERT_EQ(h->instruments.size(), static_cast<size_t>(count));
    const InstrumentHeader& bass = h->instruments[0];
    EXPECT_EQ(bass.name, "bass\x01");
    EXPECT_EQ(bass.length_bytes, 2000u);
    EXPECT_EQ(bass.finetune, 15);
    EXPECT_EQ(bass.volume, 70);
    // Loops in bytes for 31 instruments, the stored numbers for 15.
    EXPECT_EQ(bass.loop_start, count == 31 ? 200u : 100u);
    EXPECT_EQ(bass.loop_length, count == 31 ? 800u : 400u);
    EXPECT_EQ(h->instruments[1].name, "abcdefghijklmnopqrstuv");
    EXPECT_EQ(h->song_length, 3);
    // The highest stored order is 9 and patterns count from 0, hence 10, though the song length is
    // 3.
    EXPECT_EQ(h->patterns, 10);
    EXPECT_EQ(h->signature, count == 31 ? "M.K." : "");
  }
}

TEST(ModuleHeader, TooShortForItsLayout) {
  std::vector<uint8_t> b = Header(31);
  b.pop_back();
  EXPECT_FALSE(ParseModuleHeader(b, 31));
  EXPECT_FALSE(ParseModuleHeader({}, 15));
}

TEST(ModuleHeader, TextNamesEveryFieldAndKeepsControlBytesOut) {
  const std::string text = FormatModuleHeader(*ParseModuleHeader(Header(31), 31));
  EXPECT_EQ(text.find("title: test song\n"), 0u) << text;
  EXPECT_NE(text.find("instruments: 31, signature M.K.\n"), std::string::npos) << text;
  // Finetune 15 is read as a signed four-bit value, 15 - 16 = -1, and the name's control byte
  // prints as a dot.
  EXPECT_NE(
      text.find(" 1 bass.                  length  2000 loop   200+800   finetune -1 volume 70\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("song length: 3\norders: 0 5 2\npatterns: 10\n"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x01'), std::string::npos);
  EXPECT_NE(text.find(" 2 abcdefghijklmnopqrstuv length     0"), std::string::npos) << text;
  EXPECT_EQ(text.find(" 3 "), std::string::npos) << text;  // unnamed and empty
}

}  // namespace
}  // namespace vurmat::host
