/*
 * Starts the runtime on a machine with fixed settings and reads its text memory back for tests to
 * compare. Queued keys are pressed one at a time as the machine waits for them, and an empty queue
 * throws, so a test that runs out of keys fails instead of hanging.
 */
#include "support/test_machine.h"

#include "host/key_script.h"

namespace vurmat::testing {

void ScriptedKeys::WaitingForKey(pc::Machine& machine) {
  if (keys_.empty()) throw NoKeysLeft{};
  machine.PressKey(keys_.front());
  keys_.pop_front();
}

pc::MachineSettings TestMachine::DefaultSettings() {
  pc::MachineSettings settings;
  settings.power_on = pc::CivilTime{1999, 12, 31, 12, 0, 0};
  settings.dos_directory = VURMAT_TEST_DATA_DIR;
  return settings;
}

TestMachine::TestMachine(pc::MachineSettings settings)
    : machine_(std::make_unique<pc::Machine>(settings)) {
  machine_->set_host_link(&keys_);
  runtime::StartRuntime(*machine_);
}

std::vector<pc::Key> KeysFor(std::string_view text) {
  std::vector<pc::Key> keys;
  for (char c : text) keys.push_back(host::KeyForCharacter(static_cast<unsigned char>(c)).value());
  return keys;
}

std::string ScreenRow(const pc::Machine& machine, int y) {
  const auto cells = machine.vga().text_memory();
  std::string row;
  // A cell is two bytes, character then attribute, so row 2 starts at byte 160.
  for (int x = 0; x < 80; ++x) row.push_back(static_cast<char>(cells[((y - 1) * 80 + x) * 2]));
  return row;
}

std::string ScreenText(const pc::Machine& machine) {
  std::string out;
  for (int y = 1; y <= 25; ++y) {
    std::string row = ScreenRow(machine, y);
    // On a blank row the search returns npos, and npos + 1 wraps to 0, which erases the whole row.
    row.erase(row.find_last_not_of(' ') + 1);
    out += row;
    if (y < 25) out += '\n';
  }
  return out;
}

uint8_t AttributeAt(const pc::Machine& machine, int x, int y) {
  return machine.vga().text_memory()[((y - 1) * 80 + (x - 1)) * 2 + 1];
}

}  // namespace vurmat::testing
