// The module loader's test fixture: a module written as "song.mod" into a scratch folder and
// loaded on a fresh machine for the device chosen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "player/gus.h"
#include "player/module/module_loader.h"
#include "player/player_globals.h"
#include "runtime/context.h"
#include "runtime/exit.h"
#include "runtime/heap.h"
#include "support/test_machine.h"
#include "support/test_module.h"

namespace vurmat::player {

using testing::ModuleCell;
using testing::ModuleSample;
using testing::TestModule;

constexpr uint16_t kCardPort = 0x240;

// Writes a module (or raw file bytes) as "song.mod" and starts a machine on its folder, with
// the player reset and the device chosen.
class ModuleLoader : public ::testing::Test {
 protected:
  uint16_t Load(const TestModule& module, uint16_t device = kDeviceSoundBlaster) {
    return LoadBytes(testing::ModuleBytes(module), device);
  }
  // On the GUS the card (of card_kb) is found first, as the player's start-up does.
  uint16_t LoadBytes(const std::vector<uint8_t>& bytes, uint16_t device = kDeviceSoundBlaster,
                     runtime::RuntimeSettings runtime_settings = {}, uint32_t card_kb = 1024) {
    testing::WriteFile(folder_.path(), "song.mod", bytes);
    pc::MachineSettings settings = testing::MachineWithFiles(folder_.path());
    settings.cards.gus_port = kCardPort;
    settings.cards.gus_memory_kb = card_kb;
    machine_ = std::make_unique<testing::TestMachine>(settings);
    runtime::StartRuntime(**machine_, runtime_settings);
    player_globals = PlayerGlobals{};
    player_globals.device = device;
    if (device == kDeviceGus && GusDetect(kCardPort) != 1) ADD_FAILURE() << "no card";
    return LoadModule("song.mod");
  }
  // Card memory from address on, through the card's DRAM port.
  std::vector<int8_t> CardBytes(uint32_t address, size_t count) const {
    std::vector<int8_t> bytes;
    for (size_t i = 0; i < count; ++i)
      bytes.push_back(static_cast<int8_t>(GusPeek(address + static_cast<uint32_t>(i))));
    return bytes;
  }
  const Song& song() const { return player_globals.song; }
  PatternCell CellAt(int pattern, int row, int channel) const {
    const runtime::Block block = song().patterns[pattern];
    const size_t at = static_cast<size_t>(row * 16 + channel * 4);
    return {block[at], block[at + 1], block[at + 2], block[at + 3]};
  }
  std::vector<int8_t> DataOf(int instrument) const {
    const runtime::Block data = song().samples[instrument].data;
    return std::vector<int8_t>(data.begin(), data.end());
  }

  testing::ScratchFolder folder_{"module-loader"};
  std::unique_ptr<testing::TestMachine> machine_;
};

// Two samples behind the patterns tell whether the patterns were read at their true size.
inline TestModule TwoSamples() {
  TestModule module;
  module.samples = {{.data = testing::CountingBytes(10, 1)},
                    {.data = testing::CountingBytes(6, 50)}};
  return module;
}

}  // namespace vurmat::player
