/*
 * Translates between the --keys text and BIOS keys, in both directions. ParseKeyScript walks the
 * text once and sorts its keys into typed and timed ones, with the lookups by name and by
 * character supplying each key. The FormatKeyLog functions go the other way and pick, for each
 * logged key, a spelling the parser turns back into the same key. A change to the tables or the
 * syntax therefore has to hold for both directions.
 */
#include "host/key_script.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/cp437.h"

namespace vurmat::host {

namespace {

struct NamedKey {
  std::string_view name;
  pc::Key key;
};

// Each pair is ASCII, then scan code. The array size must equal the number of entries: a spare one
// would have an empty name and make <> a valid key. When a key is logged the first match wins, so
// Del stands before its alias Delete.
constexpr std::array<NamedKey, 30> kNamedKeys = {{
    {"Enter", {0x0D, 0x1C}}, {"Esc", {0x1B, 0x01}},   {"Backspace", {0x08, 0x0E}},
    {"Tab", {0x09, 0x0F}},   {"Space", {0x20, 0x39}}, {"Home", {0x00, 0x47}},
    {"End", {0x00, 0x4F}},   {"Del", {0x00, 0x53}},   {"Ins", {0x00, 0x52}},
    {"PgUp", {0x00, 0x49}},  {"PgDn", {0x00, 0x51}},  {"Up", {0x00, 0x48}},
    {"Down", {0x00, 0x50}},  {"Left", {0x00, 0x4B}},  {"Right", {0x00, 0x4D}},
    {"F1", {0x00, 0x3B}},    {"F2", {0x00, 0x3C}},    {"F3", {0x00, 0x3D}},
    {"F4", {0x00, 0x3E}},    {"F5", {0x00, 0x3F}},    {"F6", {0x00, 0x40}},
    {"F7", {0x00, 0x41}},    {"F8", {0x00, 0x42}},    {"F9", {0x00, 0x43}},
    {"F10", {0x00, 0x44}},   {"F11", {0x00, 0x85}},   {"F12", {0x00, 0x86}},
    {"lt", {'<', 0x33}},     {"gt", {'>', 0x34}},     {"Delete", {0x00, 0x53}},
}};

// Set-1 make codes of the US layout for printable ASCII 0x20..0x7E.
constexpr std::array<uint8_t, 95> kScanOfAscii = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29};

// Needs a unit, s or ms, and leaves at_ns untouched on failure. 12.5s gives 12 * 1000000000 plus 5
// * 100000000, that is 12500000000 ns. Either side of the point may be empty, so .5s is half a
// second.
bool ParseSeconds(std::string_view text, int64_t& at_ns) {
  std::string number(text);
  int64_t scale = 1'000'000'000;
  // Tested before the plain s, which also ends "ms".
  if (number.size() > 2 && number.substr(number.size() - 2) == "ms") {
    number.resize(number.size() - 2);
    scale = 1'000'000;
  } else if (!number.empty() && number.back() == 's') {
    number.pop_back();
  } else {
    return false;
  }
  if (number.empty() || number.find_first_not_of("0123456789.") != std::string::npos) return false;
  // Whole and fractional parts separately, so that a logged time comes back to the nanosecond.
  const size_t dot = number.find('.');
  const std::string whole = number.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : number.substr(dot + 1);
  // Nine whole digits at most keep the product within 64 bits: 999999999 s is just under 10^18 ns.
  if (fraction.find('.') != std::string::npos || whole.size() > 9) return false;
  int64_t ns = (whole.empty() ? 0 : std::stoll(whole)) * scale;
  int64_t unit = scale;
  for (char c : fraction) {
    // Reaches 0 after the last nanosecond digit, so further digits add nothing.
    unit /= 10;
    ns += (c - '0') * unit;
  }
  at_ns = ns;
  return true;
}

}  // namespace

std::optional<pc::Key> KeyForCharacter(char32_t c) {
  // For a, 0x61 - 0x20 is entry 65, scan code 0x1E.
  if (c >= 0x20 && c <= 0x7E) return pc::Key{static_cast<uint8_t>(c), kScanOfAscii[c - 0x20]};
  // The ASCII byte of these letters is their code page 437 code, which FormatKeyLogEntry maps back
  // to Unicode. Both cases share one scan code.
  if (c == U'ä') return pc::Key{0x84, 0x28};
  if (c == U'Ä') return pc::Key{0x8E, 0x28};
  if (c == U'ö') return pc::Key{0x94, 0x27};
  if (c == U'Ö') return pc::Key{0x99, 0x27};
  if (c == U'å') return pc::Key{0x86, 0x1A};
  if (c == U'Å') return pc::Key{0x8F, 0x1A};
  return std::nullopt;
}

std::optional<pc::Key> KeyForName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (k.name == name) return k.key;
  return std::nullopt;
}

std::optional<pc::CivilTime> ParseCivilTime(std::string_view text) {
  pc::CivilTime t;
  char sep = 0;
  std::string s(text);
  // %c takes the separator as it is, since it skips no blanks; all seven fields must be read.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &t.year, &t.month, &t.day, &sep, &t.hour,
                  &t.minute, &t.second) != 7 ||
      (sep != ' ' && sep != 'T'))
    return std::nullopt;
  if (t.year < 1980 || t.year > 2099 || !pc::IsValidDate(t.year, t.month, t.day) || t.hour > 23 ||
      t.minute > 59 || t.second > 59)
    return std::nullopt;
  return t;
}

// Uses the form with a space, which ParseCivilTime reads back; MeasureRunNs passes a clock on
// through the options this way.
std::string FormatCivilTime(const pc::CivilTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// Stops at the first part it cannot read; the script then holds just the keys before it, so check
// error first. In 0<at 2s>a<Enter> the 0 is typed, while a and Enter are both timed at 2000000000
// ns.
KeyScriptResult ParseKeyScript(std::string_view text) {
  KeyScriptResult result;
  KeyScript& script = result.script;
  // Once set it holds for all later keys until the next <at ...>; no syntax leads back to typed
  // keys.
  std::optional<int64_t> at_ns;
  const auto add = [&](pc::Key key) {
    if (at_ns)
      script.timed.push_back(TimedKey{*at_ns, key});
    else
      script.typed.push_back(key);
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i);
      if (close == std::string_view::npos) {
        result.error = "unclosed '<' at offset " + std::to_string(i);
        return result;
      }
      const std::string_view inner = text.substr(i + 1, close - i - 1);
      if (inner.substr(0, 3) == "at ") {
        int64_t t = 0;
        if (!ParseSeconds(inner.substr(3), t)) {
          result.error = "bad time in <" + std::string(inner) + ">";
          return result;
        }
        at_ns = t;
      } else if (inner.substr(0, 4) == "key ") {
        const std::string hex(inner.substr(4));
        char* end = nullptr;
        const unsigned long word = std::strtoul(hex.c_str(), &end, 16);
        if (hex.empty() || *end != '\0' || word > 0xFFFF) {
          result.error = "bad key word in <" + std::string(inner) + ">";
          return result;
        }
        add(pc::Key{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)});
      } else if (inner.substr(0, 6) == "clock ") {
        const auto t = ParseCivilTime(inner.substr(6));
        if (!t) {
          result.error = "bad date and time in <" + std::string(inner) + ">";
          return result;
        }
        script.clock = t;
      } else if (const auto key = KeyForName(inner)) {
        add(*key);
      } else {
        result.error = "unknown key <" + std::string(inner) + ">";
        return result;
      }
      i = close + 1;
      continue;
    }
    const size_t start = i;
    // Moves i past the whole character, so this branch has no step of its own.
    const char32_t c = base::DecodeUtf8(text, i);
    const auto key = KeyForCharacter(c);
    if (!key) {
      result.error = "no key types '" + std::string(text.substr(start, i - start)) + "'";
      return result;
    }
    add(*key);
  }
  return result;
}

// Tries a name first, then the plain character, then the raw key word, which can spell any key.
// Nine decimals keep the time exact for ParseSeconds.
std::string FormatKeyLogEntry(const pc::LoggedKey& logged) {
  char at[48];
  std::snprintf(at, sizeof at, "<at %lld.%09llds>",
                static_cast<long long>(logged.at_ns / 1'000'000'000),
                static_cast<long long>(logged.at_ns % 1'000'000'000));
  std::string out = at;
  const pc::Key key = logged.key;
  std::string spelled;
  for (const NamedKey& k : kNamedKeys)
    if (k.key == key && k.name != "Space" && k.name != "Delete" && k.name != "gt") {
      spelled.append("<").append(k.name).append(">");
      break;
    }
  if (spelled.empty() && key.ascii >= 0x20) {
    const char32_t c = base::Cp437ToUnicode(key.ascii);
    const auto typed = KeyForCharacter(c);
    // The character is used only if typing it gives this very key: ASCII 35 with scan code 4C is
    // not what 5 types, so it becomes <key 4C35>.
    if (typed && *typed == key && c != '<') base::AppendUtf8(spelled, c);
  }
  if (spelled.empty()) {
    char word[16];
    std::snprintf(word, sizeof word, "<key %04X>", key.word());
    spelled = word;
  }
  return out + spelled;
}

std::string FormatKeyLogStart(std::optional<pc::CivilTime> clock) {
  return clock ? "<clock " + FormatCivilTime(*clock) + ">" : std::string();
}

std::string FormatKeyLog(const std::vector<pc::LoggedKey>& log,
                         std::optional<pc::CivilTime> clock) {
  std::string out = FormatKeyLogStart(clock);
  // Entries are joined without line breaks, because the parser has no key for a newline and would
  // reject the log.
  for (const pc::LoggedKey& logged : log) out += FormatKeyLogEntry(logged);
  return out;
}

}  // namespace vurmat::host
