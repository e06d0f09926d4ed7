// Strings of up to 255 code page 437 characters, stored with their length.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/cp437.h"

namespace vurmat::runtime {

class ShortString {
 public:
  static constexpr size_t kMaxLength = 255;

  constexpr ShortString() = default;
  // Takes code page 437 bytes; anything past 255 characters is cut off.
  constexpr explicit ShortString(std::string_view cp437_bytes) {
    length_ = static_cast<uint8_t>(cp437_bytes.size() < kMaxLength ? cp437_bytes.size() : kMaxLength);
    for (size_t i = 0; i < length_; ++i) chars_[i] = static_cast<uint8_t>(cp437_bytes[i]);
  }
  // Encodes UTF-8 source text in code page 437.
  static constexpr ShortString FromUtf8(std::string_view utf8) {
    ShortString s;
    size_t at = 0;
    while (at < utf8.size()) s.Append(base::Cp437ByteOf(base::DecodeUtf8(utf8, at)));
    return s;
  }

  constexpr uint8_t length() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  // Character i (0-based); expects i < length().
  constexpr uint8_t operator[](size_t i) const { return chars_[i]; }
  // Appends c unless the string is full; returns whether it was appended.
  constexpr bool Append(uint8_t c) {
    if (length_ == kMaxLength) return false;
    chars_[length_++] = c;
    return true;
  }
  constexpr void RemoveLast() {
    if (length_ > 0) --length_;
  }
  std::string_view bytes() const {
    return std::string_view(reinterpret_cast<const char*>(chars_.data()), length_);
  }
  constexpr bool operator==(const ShortString& other) const {
    if (length_ != other.length_) return false;
    for (size_t i = 0; i < length_; ++i)
      if (chars_[i] != other.chars_[i]) return false;
    return true;
  }

 private:
  uint8_t length_ = 0;
  std::array<uint8_t, kMaxLength> chars_{};
};

// Returns the 1-based position of the first occurrence of sub in s, or 0.
// An empty sub is found nowhere (0).
int FindSubstring(const ShortString& sub, const ShortString& s);

struct ParsedInteger {
  int32_t value = 0;
  int error_position = 0;  // 0 when the whole text was a number, else the 1-based offender
};

// Reads leading blanks, an optional sign, then decimal digits, or hexadecimal after "$".
ParsedInteger ParseInteger(const ShortString& s);

}  // namespace vurmat::runtime
