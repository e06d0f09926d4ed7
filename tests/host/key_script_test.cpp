/*
 * Checks two sources of keys, text scripts and raw terminal bytes, against the BIOS pairs they
 * must become: a character code, then a scan code. Scripts split into keys typed in turn and keys
 * bound to a time, and a formatted key log goes back through the same parser. The terminal decoder
 * works on a string that it consumes itself.
 */
#include <gtest/gtest.h>

#include "host/key_script.h"
#include "host/terminal/terminal_keys.h"

namespace vurmat::host {
namespace {

TEST(KeyScript, CharactersNamedKeysAndTimes) {
  // A time tag binds just the key after it, and timed keys keep the script's order: 30 s, 1.5 s,
  // 250 ms. In the key tag the scan code comes first, so 1E01 gives character 0x01 with scan code
  // 0x1E.
  const KeyScriptResult r = ParseKeyScript("s2<Enter><Home><lt>ä<key 1E01><at 30s>x<at 1.5s><F12><at 250ms>y");
  ASSERT_EQ(r.error, "");
  const std::vector<pc::Key> typed = {{'s', 0x1F}, {'2', 0x03}, {0x0D, 0x1C}, {0x00, 0x47},
                                      {'<', 0x33}, {0x84, 0x28}, {0x01, 0x1E}};
  EXPECT_EQ(r.script.typed, typed);
  ASSERT_EQ(r.script.timed.size(), 3u);
  EXPECT_EQ(r.script.timed[0].at_ns, 30'000'000'000);
  EXPECT_EQ(r.script.timed[0].key, (pc::Key{'x', 0x2D}));
  EXPECT_EQ(r.script.timed[1].at_ns, 1'500'000'000);
  EXPECT_EQ(r.script.timed[1].key, (pc::Key{0x00, 0x86}));
  EXPECT_EQ(r.script.timed[2].at_ns, 250'000'000);
}

TEST(KeyScript, UnreadableScriptsNameTheProblem) {
  // 12345 is too long for two hex bytes, and the euro sign has no code page 437 character.
  for (const char* bad : {"<Enter", "<Bogus>", "<at soon>", "<at 1.2.3s>", "<key 12345>", "<clock tomorrow>", "€"})
    EXPECT_NE(ParseKeyScript(bad).error, "") << bad;
}

TEST(KeyScript, AKeyLogParsesBackToTheSameKeysAndTimes) {
  const std::vector<pc::LoggedKey> log = {{1'234'567'891, {'g', 0x22}}, {2'000'000'000, {0x0D, 0x1C}},
                                          {3'000'000'001, {0x00, 0x4B}}, {4'000'000'000, {'<', 0x33}},
                                          {5'000'000'000, {0x94, 0x27}}, {6'000'000'000, {0x01, 0x1E}},
                                          {7'000'000'000, {' ', 0x39}}};
  const pc::CivilTime clock{1999, 12, 31, 23, 59, 58};
  const std::string text = FormatKeyLog(log, clock);
  const KeyScriptResult r = ParseKeyScript(text);
  ASSERT_EQ(r.error, "") << text;
  EXPECT_TRUE(r.script.typed.empty());
  ASSERT_EQ(r.script.timed.size(), log.size()) << text;
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(r.script.timed[i].at_ns, log[i].at_ns) << text;
    EXPECT_EQ(r.script.timed[i].key, log[i].key) << text;
  }
  EXPECT_EQ(r.script.clock, clock);
}

TEST(TerminalKeys, EscapeSequencesAndUtf8BecomeBiosKeys) {
  std::string bytes = "a\x1b[A\x1b[3~\r\x7f\xc3\xa4\x1bOP";
  const std::vector<pc::Key> keys = DecodeTerminalKeys(bytes, true);
  const std::vector<pc::Key> expected = {{'a', 0x1E}, {0, 0x48}, {0, 0x53}, {0x0D, 0x1C},
                                         {0x08, 0x0E}, {0x84, 0x28}, {0, 0x3B}};
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(bytes.empty());
  // The flag decides an unfinished sequence: with false the bytes stay in the string for a later
  // call, with true a lone escape byte becomes the Esc key.
  std::string partial = "\x1b[";
  EXPECT_TRUE(DecodeTerminalKeys(partial, false).empty());  // waits for the rest
  EXPECT_EQ(partial, "\x1b[");
  std::string lone = "\x1b";
  EXPECT_EQ(DecodeTerminalKeys(lone, true), (std::vector<pc::Key>{{0x1B, 0x01}}));
}

}  // namespace
}  // namespace vurmat::host
