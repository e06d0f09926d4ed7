#include "host/terminal/terminal_keys.h"

#include <array>
#include <optional>
#include <string_view>

#include "base/cp437.h"
#include "host/key_script.h"

namespace vurmat::host {

namespace {

constexpr uint8_t kEsc = 0x1B;

// A key without a character and its BIOS scan codes: plain, with Shift, Ctrl and Alt (0: the
// BIOS has no word for it and the plain key is taken).
struct Special {
  uint8_t plain, shift, ctrl, alt;
};

enum class Name {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kIns,
  kDel,
  kPgUp,
  kPgDn,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kBackTab
};

constexpr std::array<Special, 23> kSpecials = {{
    {0x48, 0, 0x8D, 0x98},    {0x50, 0, 0x91, 0xA0},    {0x4D, 0, 0x74, 0x9D},
    {0x4B, 0, 0x73, 0x9B},    {0x47, 0, 0x77, 0x97},    {0x4F, 0, 0x75, 0x9F},
    {0x52, 0, 0x92, 0xA2},    {0x53, 0, 0x93, 0xA3},    {0x49, 0, 0x84, 0x99},
    {0x51, 0, 0x76, 0xA1},    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C},
    {0x40, 0x59, 0x63, 0x6D}, {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70}, {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B},
    {0x86, 0x88, 0x8A, 0x8C}, {0x0F, 0, 0, 0},
}};

// xterm's modifier parameter is 1 + (1 Shift, 2 Alt, 4 Ctrl).
pc::Key SpecialKey(Name name, int modifier) {
  const Special& s = kSpecials[static_cast<size_t>(name)];
  const int bits = modifier > 1 ? modifier - 1 : 0;
  uint8_t scan = s.plain;
  if ((bits & 4) && s.ctrl)
    scan = s.ctrl;
  else if ((bits & 2) && s.alt)
    scan = s.alt;
  else if ((bits & 1) && s.shift)
    scan = s.shift;
  return pc::Key{0x00, scan};
}

// CSI n ~ keys.
std::optional<Name> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return Name::kHome;
    case 2:
      return Name::kIns;
    case 3:
      return Name::kDel;
    case 4:
    case 8:
      return Name::kEnd;
    case 5:
      return Name::kPgUp;
    case 6:
      return Name::kPgDn;
    case 11:
      return Name::kF1;
    case 12:
      return Name::kF2;
    case 13:
      return Name::kF3;
    case 14:
      return Name::kF4;
    case 15:
      return Name::kF5;
    case 17:
      return Name::kF6;
    case 18:
      return Name::kF7;
    case 19:
      return Name::kF8;
    case 20:
      return Name::kF9;
    case 21:
      return Name::kF10;
    case 23:
      return Name::kF11;
    case 24:
      return Name::kF12;
    default:
      return std::nullopt;
  }
}

// CSI or SS3 keys named by their final byte.
std::optional<Name> FinalKey(char final) {
  switch (final) {
    case 'A':
      return Name::kUp;
    case 'B':
      return Name::kDown;
    case 'C':
      return Name::kRight;
    case 'D':
      return Name::kLeft;
    case 'H':
      return Name::kHome;
    case 'F':
      return Name::kEnd;
    case 'P':
      return Name::kF1;
    case 'Q':
      return Name::kF2;
    case 'R':
      return Name::kF3;
    case 'S':
      return Name::kF4;
    case 'Z':
      return Name::kBackTab;
    default:
      return std::nullopt;
  }
}

enum class Parse { kKey, kIgnored, kIncomplete, kNotASequence };

// Parses an escape sequence at the start of text (text[0] is Esc); sets length and key.
Parse ParseSequence(std::string_view text, size_t& length, pc::Key& key) {
  if (text.size() < 2) return Parse::kIncomplete;
  const char introducer = text[1];
  if (introducer == 'O') {  // SS3: one final byte
    if (text.size() < 3) return Parse::kIncomplete;
    length = 3;
    const auto name = FinalKey(text[2]);
    if (!name) return Parse::kIgnored;
    key = SpecialKey(*name, 1);
    return Parse::kKey;
  }
  if (introducer != '[') return Parse::kNotASequence;
  // The Linux console's F1..F5: ESC [ [ A..E.
  if (text.size() >= 3 && text[2] == '[') {
    if (text.size() < 4) return Parse::kIncomplete;
    length = 4;
    if (text[3] < 'A' || text[3] > 'E') return Parse::kIgnored;
    key = SpecialKey(static_cast<Name>(static_cast<int>(Name::kF1) + (text[3] - 'A')), 1);
    return Parse::kKey;
  }
  // CSI: parameter bytes 0x30..0x3F, intermediates 0x20..0x2F, one final byte 0x40..0x7E.
  int params[2] = {0, 0};
  int count = 0;
  bool other = false;
  size_t i = 2;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (count < 2) params[count] = std::min(params[count] * 10 + (c - '0'), 9999);
    } else if (c == ';') {
      ++count;
    } else if (c >= 0x20 && c <= 0x3F) {
      other = true;
    } else {
      break;
    }
  }
  if (i >= text.size()) return Parse::kIncomplete;
  const char final = text[i];
  length = i + 1;
  if (final < 0x40 || final > 0x7E || other) return Parse::kIgnored;
  const int modifier = count >= 1 ? params[1] : 1;
  std::optional<Name> name = final == '~' ? TildeKey(params[0]) : FinalKey(final);
  if (!name) return Parse::kIgnored;
  key = SpecialKey(*name, modifier);
  return Parse::kKey;
}

// Ctrl with a letter or one of @ [ \ ] ^ _ : the BIOS word of that key with Ctrl.
pc::Key ControlKey(uint8_t c) {
  switch (c) {
    case 0x00:
      return {0x00, 0x03};  // Ctrl+2 (Ctrl+@, Ctrl+Space)
    case 0x08:
    case 0x7F:
      return *KeyForName("Backspace");
    case 0x09:
      return *KeyForName("Tab");
    case 0x0A:
    case 0x0D:
      return *KeyForName("Enter");
    case 0x1B:
      return *KeyForName("Esc");
    case 0x1C:
      return {0x1C, 0x2B};
    case 0x1D:
      return {0x1D, 0x1B};
    case 0x1E:
      return {0x1E, 0x07};
    case 0x1F:
      return {0x1F, 0x0C};
    default: {
      const auto letter = KeyForCharacter(static_cast<char32_t>('a' + c - 1));
      return {c, letter ? letter->scan : uint8_t{0}};
    }
  }
}

// The bytes of the UTF-8 character that starts with lead.
size_t Utf8Length(uint8_t lead) {
  return lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
}

}  // namespace

std::vector<pc::Key> DecodeTerminalKeys(std::string& pending, bool flush) {
  std::vector<pc::Key> keys;
  size_t i = 0;
  while (i < pending.size()) {
    const std::string_view rest = std::string_view(pending).substr(i);
    const auto c = static_cast<uint8_t>(rest[0]);
    if (c == kEsc) {
      size_t length = 0;
      pc::Key key;
      const Parse parse = ParseSequence(rest, length, key);
      if (parse == Parse::kIncomplete && !flush) break;  // wait for the rest
      if (parse == Parse::kKey || parse == Parse::kIgnored) {
        if (parse == Parse::kKey) keys.push_back(key);
        i += length;
        continue;
      }
      if (parse == Parse::kNotASequence) {
        // Esc and a character: that character with Alt (scan code, ASCII 0), where it has a key.
        if (rest.size() < 1 + Utf8Length(static_cast<uint8_t>(rest[1])) && !flush) break;
        size_t at = 1;
        const char32_t u = base::DecodeUtf8(rest, at);
        const auto plain = u >= 0x20 && u != 0x7F ? KeyForCharacter(u) : std::nullopt;
        if (plain && ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))) {
          // The BIOS's Alt+digit words are 7800..8100, not the digit's scan code.
          const uint8_t scan = (u >= '0' && u <= '9')
                                   ? static_cast<uint8_t>(u == '0' ? 0x81 : 0x77 + (u - '0'))
                                   : plain->scan;
          keys.push_back(pc::Key{0x00, scan});
          i += at;
          continue;
        }
      }
      keys.push_back(*KeyForName("Esc"));  // a lone Esc
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      keys.push_back(ControlKey(c));
      ++i;
      continue;
    }
    // A UTF-8 character; wait if it is not complete yet.
    if (rest.size() < Utf8Length(c) && !flush) break;
    size_t at = 0;
    const char32_t u = base::DecodeUtf8(rest, at);
    if (const auto key = KeyForCharacter(u)) keys.push_back(*key);
    i += at;
  }
  pending.erase(0, i);
  return keys;
}

}  // namespace vurmat::host
