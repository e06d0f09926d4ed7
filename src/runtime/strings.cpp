/*
 * Searches and parses length-counted strings, giving positions from 1 so that 0 can mean "not
 * found" or "no error".
 */
#include "runtime/strings.h"

namespace vurmat::runtime {

int FindSubstring(const ShortString& sub, const ShortString& s) {
  if (sub.empty() || sub.length() > s.length()) return 0;
  const size_t at = s.bytes().find(sub.bytes());
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

ParsedInteger ParseInteger(const ShortString& s) {
  const size_t n = s.length();
  size_t i = 0;
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const bool hex = i < n && s[i] == '$';
  if (hex) ++i;
  const auto digit = [&](uint8_t c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  const int64_t base = hex ? 16 : 10;
  // Hexadecimal may fill all 32 bits; a negative decimal reaches one further than a positive one,
  // to -2147483648.
  const int64_t limit = hex ? 0xFFFFFFFFll : (negative ? 2147483648ll : 2147483647ll);
  int64_t value = 0;
  if (i == n) return {0, static_cast<int>(n) + 1};  // nothing to read: fails past the end
  for (; i < n; ++i) {
    const int d = digit(s[i]);
    if (d < 0) return {0, static_cast<int>(i) + 1};
    value = value * base + d;
    // Testing after each digit keeps value far inside 64 bits. The position reported is that of
    // the digit that crossed the limit.
    if (value > limit) return {0, static_cast<int>(i) + 1};
  }
  // The bits are read as a signed number: "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives 1.
  if (hex) value = static_cast<int32_t>(static_cast<uint32_t>(value));
  return {static_cast<int32_t>(negative ? -value : value), 0};
}

}  // namespace vurmat::runtime
