// A fresh stand-in PC with the runtime started, and ways to look at its text screen.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "runtime/context.h"

namespace vurmat::testing {

// Presses queued keys one per wait for a key; fails the wait when none are left.
class ScriptedKeys final : public pc::HostLink {
 public:
  void Type(const std::vector<pc::Key>& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  void WaitingForKey(pc::Machine& machine) override;
  size_t left() const { return keys_.size(); }

 private:
  std::deque<pc::Key> keys_;
};

struct NoKeysLeft {};

class TestMachine {
 public:
  explicit TestMachine(pc::MachineSettings settings = DefaultSettings());
  static pc::MachineSettings DefaultSettings();

  pc::Machine& operator*() { return *machine_; }
  pc::Machine* operator->() { return machine_.get(); }
  pc::Machine& machine() { return *machine_; }
  ScriptedKeys& keys() { return keys_; }

 private:
  std::unique_ptr<pc::Machine> machine_;
  ScriptedKeys keys_;
};

// Keys for the ASCII characters of text, with the scan codes of the US layout.
std::vector<pc::Key> KeysFor(std::string_view text);
inline pc::Key EnterKey() { return {0x0D, 0x1C}; }

// Row y (1..25) of the text screen as code page 437 characters, trailing blanks kept.
std::string ScreenRow(const pc::Machine& machine, int y);
// The whole screen: 25 rows, trailing blanks trimmed, joined by newlines.
std::string ScreenText(const pc::Machine& machine);
// The attribute byte of cell (x, y), 1-based.
uint8_t AttributeAt(const pc::Machine& machine, int x, int y);

}  // namespace vurmat::testing
