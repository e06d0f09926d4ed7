/*
 * Checks the runtime's counted strings: their limit of 255 characters, substring search and number
 * parsing. Positions count from 1, and 0 means "not found" in a search but "no error" in a parse.
 */
#include <gtest/gtest.h>

#include "runtime/strings.h"

namespace vurmat::runtime {
namespace {

ShortString S(std::string_view text) { return ShortString(text); }

TEST(Strings, HoldAtMost255CodePage437Characters) {
  EXPECT_EQ(ShortString(std::string(300, 'x')).length(), 255);
  constexpr ShortString finnish = ShortString::FromUtf8("Tässä ö");
  // Ten bytes of UTF-8 become seven characters, one byte each.
  EXPECT_EQ(finnish.bytes(), "T\x84ss\x84 \x94");
  ShortString full(std::string(255, 'x'));
  EXPECT_FALSE(full.Append('y'));
}

TEST(Strings, FindSubstring) {
  struct Case {
    const char* sub;
    const char* s;
    int position;
  };
  // An empty substring is not found, even though it would fit anywhere.
  for (const Case c : {Case{"b", "abc", 2}, {"abc", "abc", 1}, {"c", "abcabc", 3}, {"x", "abc", 0},
                       {"abcd", "abc", 0}, {"", "abc", 0}, {"bc", "aabc", 3}})
    EXPECT_EQ(FindSubstring(S(c.sub), S(c.s)), c.position) << c.sub << " in " << c.s;
}

TEST(Strings, ParseInteger) {
  struct Case {
    const char* text;
    int32_t value;
    int error_position;
  };
  // The error position is that of the first character that does not fit: 3 for "12x", and one past
  // the end for "" and "-". 2147483648 fails at its tenth digit, where it leaves the 32-bit range,
  // while $FFFFFFFF fills all 32 bits and reads as -1.
  for (const Case c : {Case{"42", 42, 0}, {"  -17", -17, 0}, {"+5", 5, 0}, {"$1F", 31, 0},
                       {"$ff", 255, 0}, {"-$10", -16, 0}, {"", 0, 1}, {"abc", 0, 1}, {"12x", 0, 3},
                       {"7 ", 0, 2}, {"2147483647", 2147483647, 0}, {"-2147483648", INT32_MIN, 0},
                       {"2147483648", 0, 10}, {"$FFFFFFFF", -1, 0}, {"-", 0, 2}}) {
    const ParsedInteger p = ParseInteger(S(c.text));
    EXPECT_EQ(p.error_position, c.error_position) << '"' << c.text << '"';
    // The value counts only after a parse without error; the zeros in the failing rows are
    // placeholders.
    if (c.error_position == 0) {
      EXPECT_EQ(p.value, c.value) << '"' << c.text << '"';
    }
  }
}

}  // namespace
}  // namespace vurmat::runtime
