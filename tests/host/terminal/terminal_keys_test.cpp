// The raw terminal's bytes as BIOS key words.
#include "host/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vurmat::host {
namespace {

std::vector<uint16_t> Words(std::string bytes, bool flush = true) {
  std::vector<uint16_t> words;
  for (const pc::Key& key : DecodeTerminalKeys(bytes, flush)) words.push_back(key.word());
  EXPECT_TRUE(bytes.empty() || !flush) << "left pending after a flush";
  return words;
}

struct Case {
  const char* bytes;
  std::vector<uint16_t> words;
};

TEST(TerminalKeys, SequencesAndCharactersAsBiosKeyWords) {
  const std::vector<Case> cases = {
      // Arrows, Home, End, PgUp, PgDn, Insert, Delete as xterm, rxvt and the console send them.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"\x1bOA\x1bOD", {0x4800, 0x4B00}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00}},
      {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {0x4900, 0x5100, 0x5200, 0x5300}},
      // F1..F12 in their xterm, VT and console forms.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
      {"\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400, 0x8500, 0x8600}},
      // Modifiers (1 + Shift 1, Alt 2, Ctrl 4) where the BIOS has a word; else the plain key.
      {"\x1b[1;2P\x1b[1;5P\x1b[1;3P\x1b[15;2~\x1b[24;5~", {0x5400, 0x5E00, 0x6800, 0x5800, 0x8A00}},
      {"\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
       {0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600}},
      {"\x1b[1;2A", {0x4800}},
      {"\x1b[Z", {0x0F00}},
      // Control characters: Ctrl+C is a key (2E03), as are Ctrl+letters and Ctrl+@.
      {"\x03\x01\x1a", {0x2E03, 0x1E01, 0x2C1A}},
      {"\r\n\t\x7f\x08", {0x1C0D, 0x1C0D, 0x0F09, 0x0E08, 0x0E08}},
      {"\x1c\x1d\x1e\x1f", {0x2B1C, 0x1B1D, 0x071E, 0x0C1F}},
      // Characters, code page 437 where the layout has them; Alt+letter and Alt+digit.
      {"aZ1 <", {0x1E61, 0x2C5A, 0x0231, 0x3920, 0x333C}},
      {"\xc3\xa4\xc3\xb6", {0x2884, 0x2794}},
      {"\x1bx\x1b"
       "1\x1b"
       "0",
       {0x2D00, 0x7800, 0x8100}},
      // Esc alone, twice, and before a character that has no Alt word.
      {"\x1b", {0x011B}},
      {"\x1b\x1b", {0x011B, 0x011B}},
      {"\x1b-", {0x011B, 0x0C2D}},
      // Unknown sequences are dropped whole: nothing of them reaches the program.
      {"\x1b[99~a\x1b[?1;2cb\x1bOzc", {0x1E61, 0x3062, 0x2E63}},
      {"\x1b[200~", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Words(c.bytes), c.words) << "bytes: " << c.bytes + 1;
  EXPECT_EQ(Words(std::string("\x00", 1)), std::vector<uint16_t>{0x0300});
}

TEST(TerminalKeys, IncompleteInputWaitsUntilFlushed) {
  // A sequence or a UTF-8 character cut between reads waits for the rest.
  std::string pending = "x\x1b[1";
  std::vector<pc::Key> keys = DecodeTerminalKeys(pending, false);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].word(), 0x2D78);
  EXPECT_EQ(pending, "\x1b[1");
  pending += "5~";
  keys = DecodeTerminalKeys(pending, false);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].word(), 0x3F00);
  EXPECT_TRUE(pending.empty());

  pending = std::string(1, '\xc3');
  EXPECT_TRUE(DecodeTerminalKeys(pending, false).empty());
  pending += "\xa4";
  keys = DecodeTerminalKeys(pending, false);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].word(), 0x2884);

  // A lone Esc is held until nothing more came; then it is Esc, and what was held after it
  // decoded on its own.
  pending = std::string(1, '\x1b');
  EXPECT_TRUE(DecodeTerminalKeys(pending, false).empty());
  EXPECT_EQ(pending, "\x1b");
  EXPECT_EQ(Words("\x1b[", true), (std::vector<uint16_t>{0x011B, 0x1A5B}));
}

}  // namespace
}  // namespace vurmat::host
