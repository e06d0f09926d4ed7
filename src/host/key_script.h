// The --keys syntax: each character is a key; named keys in angle brackets; <at 12.5s>
// presses what follows at that virtual time; <key 1E61> gives a key word (scan, ASCII) in
// hex; <clock 1999-12-31 23:59:58> sets the battery clock at power-on; <lt> is "<".
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/calendar.h"
#include "pc/machine.h"

namespace vurmat::host {

struct TimedKey {
  int64_t at_ns = 0;
  pc::Key key;
};

struct KeyScript {
  std::vector<pc::Key> typed;   // keys before any <at ...>, typed one per wait for a key
  std::vector<TimedKey> timed;  // keys pressed at their time
  std::optional<pc::CivilTime> clock;
};

struct KeyScriptResult {
  KeyScript script;
  std::string error;  // empty when understood
};

// Returns the script of text (UTF-8), or an error naming the first part not understood.
KeyScriptResult ParseKeyScript(std::string_view text);

// The script's keys before any <at ...>: a person answering prompts, one key each time the
// program waits for a key with an empty buffer.
class TypedKeys {
 public:
  TypedKeys() = default;
  explicit TypedKeys(const std::vector<pc::Key>& keys) : keys_(keys.begin(), keys.end()) {}
  // Presses the next key, if one is left; returns whether it did.
  bool PressNext(pc::Machine& machine) {
    if (keys_.empty()) return false;
    machine.PressKey(keys_.front());
    keys_.pop_front();
    return true;
  }

 private:
  std::deque<pc::Key> keys_;
};

// Returns the BIOS key for a typed character (US layout; ä and ö where a Finnish one has them).
std::optional<pc::Key> KeyForCharacter(char32_t c);
// Returns the BIOS key of a named key ("Enter", "F1", "Home"...).
std::optional<pc::Key> KeyForName(std::string_view name);

// Writes a key log in this syntax, every key after its <at ...>, so that parsing it replays it.
std::string FormatKeyLog(const std::vector<pc::LoggedKey>& log, std::optional<pc::CivilTime> clock);
// The pieces of a key log, for one written as the keys come: what goes before the first key
// (the clock, if any), then one key after its <at ...>.
std::string FormatKeyLogStart(std::optional<pc::CivilTime> clock);
std::string FormatKeyLogEntry(const pc::LoggedKey& logged);

// Parses "YYYY-MM-DD HH:MM:SS" (or with a T between).
std::optional<pc::CivilTime> ParseCivilTime(std::string_view text);
std::string FormatCivilTime(const pc::CivilTime& t);

}  // namespace vurmat::host
