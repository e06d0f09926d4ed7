/*
 * Converts text both ways between UTF-8 and code page 437, one character at a time, using the
 * tables and the decoder in the header.
 */
#include "base/cp437.h"

namespace vurmat::base {

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+2588 becomes E2 96 88.
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (u >> 18)));
    out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  // DecodeUtf8 moves at forward by at least one byte even on malformed input, so the loop ends.
  size_t at = 0;
  while (at < text.size()) out.push_back(static_cast<char>(Cp437ByteOf(DecodeUtf8(text, at))));
  return out;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // A lower bound only, since one byte can become three.
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace vurmat::base
