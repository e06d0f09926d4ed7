// Any bytes as a module file, loaded for the mixing devices: loaded, refused with 0, or ended
// with the read error, never a store outside a block or table, never a song the engine and the
// mixer could not play safely.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/machine.h"
#include "player/module_loader.h"
#include "player/player_globals.h"
#include "runtime/context.h"
#include "runtime/exit.h"
#include "runtime/heap.h"

namespace {

using namespace vurmat;

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("vurmat-module-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// What a loaded song promises the engine and the back-ends.
void CheckSong(uint16_t device) {
  const player::Song& song = player::player_globals.song;
  Check(song.instrumentCount == 15 || song.instrumentCount == 31);
  Check(song.songLength >= 1 && song.songLength <= player::kMaxOrders);
  Check(song.maxPattern < player::kMaxPatterns);
  for (const uint8_t order : song.orders) Check(order <= song.maxPattern);
  for (int p = 0; p < player::kMaxPatterns; ++p) {
    const runtime::Block block = song.patterns[p];
    Check(block.size() == (p <= song.maxPattern ? player::kPatternBytes : 0));
    for (size_t at = 0; at < block.size(); at += 4)
      Check(block[at] <= 31 && block[at + 1] <= 36 && block[at + 2] <= 15);
  }
  for (int i = 0; i < player::kMaxInstruments; ++i) {
    const player::SampleInfo& s = song.samples[i];
    Check(s.finetune <= 15 && s.defaultVolume <= 64);
    Check(uint32_t{s.loopStart} + s.loopLength <= 0xFFFF);
    // On the card an empty sample plays its one zero byte and stops.
    const bool empty_on_card = device == player::kDeviceGus && s.length == 0;
    Check(s.hasLoop == (!empty_on_card && s.loopLength >= 3 ? 1 : 0));
    Check(s.data.size() <= runtime::kMaxBlockBytes);
    if (i >= song.instrumentCount) Check(s.length == 0 && s.data.empty());
    if (device == player::kDeviceGus) {
      Check(s.gusEnd < 0x100000 && s.gusLoopStart < 0x100000);
    } else if (i < song.instrumentCount) {
      Check(s.length >= 1);
    }
  }
  Check(song.gusNextFree <= 0x100000);
}

void LoadAs(uint16_t device) {
  pc::MachineSettings settings;
  settings.dos_directory = Folder();
  pc::Machine machine(settings);
  runtime::StartRuntime(machine);
  player::player_globals = player::PlayerGlobals{};
  player::player_globals.device = device;
  player::player_globals.gusPort = 0x240;
  try {
    if (player::LoadModule("f.mod") == 1) CheckSong(device);
  } catch (const runtime::ProgramExit& exit) {
    Check(exit.code == runtime::kErrorDiskRead);  // the file ended early
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(Folder() / "f.mod", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  LoadAs(player::kDeviceSoundBlaster);
  return 0;
}
