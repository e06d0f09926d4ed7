#include "host/terminal/terminal_keys.h"

#include <array>
#include <string_view>

#include "base/cp437.h"
#include "host/key_script.h"

namespace vurmat::host {

namespace {

struct Sequence {
  std::string_view bytes;
  std::string_view key_name;
};

constexpr std::array<Sequence, 30> kSequences = {{
    {"\x1b[A", "Up"},     {"\x1b[B", "Down"},   {"\x1b[C", "Right"},  {"\x1b[D", "Left"},
    {"\x1b[H", "Home"},   {"\x1b[F", "End"},    {"\x1b[1~", "Home"},  {"\x1b[2~", "Ins"},
    {"\x1b[3~", "Del"},   {"\x1b[4~", "End"},   {"\x1b[5~", "PgUp"},  {"\x1b[6~", "PgDn"},
    {"\x1bOP", "F1"},     {"\x1bOQ", "F2"},     {"\x1bOR", "F3"},     {"\x1bOS", "F4"},
    {"\x1b[15~", "F5"},   {"\x1b[17~", "F6"},   {"\x1b[18~", "F7"},   {"\x1b[19~", "F8"},
    {"\x1b[20~", "F9"},   {"\x1b[21~", "F10"},  {"\x1b[23~", "F11"},  {"\x1b[24~", "F12"},
    {"\x1bOH", "Home"},   {"\x1bOF", "End"},    {"\x1b[7~", "Home"},  {"\x1b[8~", "End"},
    {"\x1b[11~", "F1"},   {"\x1b[12~", "F2"},
}};

}  // namespace

std::vector<pc::Key> DecodeTerminalKeys(std::string& pending, bool flush) {
  std::vector<pc::Key> keys;
  size_t i = 0;
  while (i < pending.size()) {
    const std::string_view rest = std::string_view(pending).substr(i);
    const auto c = static_cast<uint8_t>(rest[0]);
    if (c == 0x1b) {
      bool matched = false, partial = false;
      for (const Sequence& s : kSequences) {
        if (rest.substr(0, s.bytes.size()) == s.bytes) {
          keys.push_back(*KeyForName(s.key_name));
          i += s.bytes.size();
          matched = true;
          break;
        }
        if (s.bytes.substr(0, rest.size()) == rest) partial = true;
      }
      if (matched) continue;
      if (rest.size() == 1 || partial) {
        if (!flush) break;  // wait for the rest of a sequence
        keys.push_back(*KeyForName("Esc"));
        ++i;
        continue;
      }
      // An unknown sequence: skip to its final byte.
      size_t end = 1;
      if (rest.size() > 1 && (rest[1] == '[' || rest[1] == 'O')) {
        end = 2;
        while (end < rest.size() && !(rest[end] >= 0x40 && rest[end] <= 0x7E)) ++end;
        if (end == rest.size() && !flush) break;  // its final byte is still to come
        ++end;
      } else {
        keys.push_back(*KeyForName("Esc"));
      }
      i += std::min(end, rest.size());
      continue;
    }
    if (c == 0x0D || c == 0x0A) {
      keys.push_back(*KeyForName("Enter"));
      ++i;
    } else if (c == 0x7F || c == 0x08) {
      keys.push_back(*KeyForName("Backspace"));
      ++i;
    } else if (c == 0x09) {
      keys.push_back(*KeyForName("Tab"));
      ++i;
    } else if (c < 0x20) {
      keys.push_back(pc::Key{c, 0});  // a control key
      ++i;
    } else {
      // A UTF-8 character; wait if it is not complete yet.
      const int length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
      if (rest.size() < static_cast<size_t>(length) && !flush) break;
      size_t at = 0;
      const char32_t u = base::DecodeUtf8(rest, at);
      if (const auto key = KeyForCharacter(u)) keys.push_back(*key);
      i += at;
    }
  }
  pending.erase(0, i);
  return keys;
}

}  // namespace vurmat::host
