// Code page 437: the byte encoding of every text the intro stores and writes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vurmat::base {

// Unicode code points of bytes 0x80..0xFF.
inline constexpr std::array<char32_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Screen glyphs of the control codes 0x00..0x1F, as the VGA font draws them.
inline constexpr std::array<char32_t, 32> kCp437Low = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Returns the code point shown on screen for byte b (control codes as their glyphs).
constexpr char32_t Cp437ToUnicode(uint8_t b) {
  if (b < 0x20) return kCp437Low[b];
  if (b == 0x7F) return 0x2302;
  if (b < 0x80) return b;
  return kCp437High[b - 0x80];
}

// Returns the byte whose screen glyph is code point u, or nothing if code page 437 lacks it.
constexpr std::optional<uint8_t> UnicodeToCp437(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<uint8_t>(u);
  for (unsigned i = 0; i < 128; ++i)
    if (kCp437High[i] == u) return static_cast<uint8_t>(0x80 + i);
  for (unsigned i = 1; i < 32; ++i)
    if (kCp437Low[i] == u) return static_cast<uint8_t>(i);
  if (u == 0x2302) return uint8_t{0x7F};
  return std::nullopt;
}

// Appends the UTF-8 encoding of u to out.
void AppendUtf8(std::string& out, char32_t u);

// Returns bytes decoded from code page 437 as UTF-8 (control codes as their screen glyphs).
std::string Cp437ToUtf8(std::string_view bytes);

// Decodes one UTF-8 sequence at text[at]; advances at; returns U+FFFD for a malformed one.
constexpr char32_t DecodeUtf8(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  int extra = 0;
  char32_t u = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, u = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, u = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, u = lead & 0x07;
  } else {
    ++at;
    return 0xFFFD;
  }
  ++at;
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size() || (byte(at) & 0xC0) != 0x80) return 0xFFFD;
    u = (u << 6) | (byte(at) & 0x3F);
    ++at;
  }
  return u;
}

// Returns the code page 437 byte for u, '?' where code page 437 lacks it.
constexpr uint8_t Cp437ByteOf(char32_t u) {
  const auto b = UnicodeToCp437(u);
  return b ? *b : static_cast<uint8_t>('?');
}

// Returns UTF-8 text encoded in code page 437; a character it lacks becomes '?'.
std::string Utf8ToCp437(std::string_view text);

}  // namespace vurmat::base
