#include "support/test_machine.h"

#include <cstring>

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
  static constexpr char kRow1[] = "qwertyuiop";
  static constexpr char kRow2[] = "asdfghjkl";
  static constexpr char kRow3[] = "zxcvbnm";
  std::vector<pc::Key> keys;
  for (char c : text) {
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    uint8_t scan = 0;
    if (const char* p = std::strchr(kRow1, lower); p && lower) scan = static_cast<uint8_t>(0x10 + (p - kRow1));
    if (const char* p = std::strchr(kRow2, lower); p && lower) scan = static_cast<uint8_t>(0x1E + (p - kRow2));
    if (const char* p = std::strchr(kRow3, lower); p && lower) scan = static_cast<uint8_t>(0x2C + (p - kRow3));
    if (c >= '1' && c <= '9') scan = static_cast<uint8_t>(0x02 + (c - '1'));
    if (c == '0') scan = 0x0B;
    if (c == ' ') scan = 0x39;
    keys.push_back(pc::Key{static_cast<uint8_t>(c), scan});
  }
  return keys;
}

std::string ScreenRow(const pc::Machine& machine, int y) {
  const auto cells = machine.vga().text_memory();
  std::string row;
  for (int x = 0; x < 80; ++x) row.push_back(static_cast<char>(cells[((y - 1) * 80 + x) * 2]));
  return row;
}

std::string ScreenText(const pc::Machine& machine) {
  std::string out;
  for (int y = 1; y <= 25; ++y) {
    std::string row = ScreenRow(machine, y);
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
