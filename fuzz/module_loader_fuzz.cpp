// Any bytes as a module file, loaded for the mixing devices and for a 256 KB card: loaded,
// refused with 0, or ended with the read error, never a store outside a block or table, never a
// song the engine and the mixer could not play safely.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/machine.h"
#include "player/gus.h"
#include "player/module/module_loader.h"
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

constexpr uint16_t kCardPort = 0x240;
constexpr uint32_t kCardKb = 256;
constexpr uint32_t kCardBytes = kCardKb * 1024;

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
    Check(s.data.size() <= runtime::kMaxBlockBytes);
    if (i >= song.instrumentCount) Check(s.length == 0 && s.data.empty());
    if (device == player::kDeviceGus) {
      // Loops lie inside the card; an empty sample plays its one zero byte at 0 and stops.
      if (s.hasLoop) {
        Check(s.loopLength >= 3 && s.length > 0);
        Check(s.gusLoopStart == s.gusStart + s.loopStart);
        Check(s.gusEnd == s.gusLoopStart + s.loopLength - 1);
      } else {
        Check(s.gusLoopStart == s.gusStart);
        Check(s.gusEnd == (s.length > 0 ? s.gusStart + s.length - 1 : 0));
      }
      Check(s.gusEnd < kCardBytes);
    } else {
      Check(s.hasLoop == (s.loopLength >= 3 ? 1 : 0));
      if (i < song.instrumentCount) Check(s.length >= 1);
    }
  }
  if (device == player::kDeviceGus) {
    Check(song.gusNextFree <= kCardBytes);
    for (uint32_t a = 0; a < 16; ++a) Check(player::GusPeek(a) == 0);
  }
}

void LoadAs(uint16_t device) {
  pc::MachineSettings settings;
  settings.dos_directory = Folder();
  if (device == player::kDeviceGus) {
    settings.cards.gus_port = kCardPort;
    settings.cards.gus_memory_kb = kCardKb;
  } else {
    settings.cards.gus_port.reset();
  }
  pc::Machine machine(settings);
  runtime::StartRuntime(machine);
  player::player_globals = player::PlayerGlobals{};
  player::player_globals.device = device;
  player::player_globals.gusPort = kCardPort;  // the card as it powers on: memory is all it needs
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
  LoadAs(player::kDeviceGus);
  return 0;
}
