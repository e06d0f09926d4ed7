// Any bytes as a module: loaded for the mixer and played for 10,000 ticks, loaded for the GUS
// and played for 10,000 ticks, and also taken as a raw song that no file gives (pattern numbers
// of 100 and above, patterns not loaded, finetunes above 15, notes above 36, effects above 15)
// and played for 10,000 mixer ticks. Never a read outside a table, a pattern or the order list,
// and the playing row always inside its pattern.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "pc/machine.h"
#include "player/engine/engine.h"
#include "player/module/module_loader.h"
#include "player/player_globals.h"
#include "runtime/context.h"
#include "runtime/exit.h"
#include "runtime/heap.h"

namespace {

using namespace vurmat;
using player::player_globals;

constexpr int kTicks = 10'000;
constexpr uint16_t kMaxRawSampleBytes = 2048;  // the engine never reads sample data itself

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("vurmat-engine-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// The player as PlayerStart leaves it.
void Start(uint16_t rate_hz) {
  player::PlayerGlobals& g = player_globals;
  g.masterVolume = 64;
  g.mixRate = rate_hz;
  g.samplesPerTick = g.samplesPerTickAt125 = static_cast<uint16_t>(rate_hz / 50);
  g.gusRate = 44100;
  player::BuildStepTable();
  g.speed = 6;
  g.tick = 5;
  g.row = 63;
  g.curPattern = 0;
  g.orderPos = 0xFFFF;
  g.tickCountdown = 1;
  g.patternDelay = 0;
  for (player::ChannelState& ch : g.channels) {
    ch = player::ChannelState{};
    ch.endOffset = 0xFFFF;
    ch.loopCount = -1;
  }
}

void Play(void (*tick)()) {
  for (int i = 0; i < kTicks; ++i) {
    tick();
    // orderPos may hold a jump target until the next row; the row offset is the row played.
    Check(player_globals.rowOffset <= player::kPatternBytes - 16);
    for (const player::ChannelState& ch : player_globals.channels)
      Check(ch.sample < player::kMaxInstruments && ch.instrument < player::kMaxInstruments);
  }
}

void LoadAndPlay(uint16_t device) {
  pc::Machine machine(pc::MachineSettings{.dos_directory = Folder()});
  runtime::StartRuntime(machine);
  player_globals = player::PlayerGlobals{};
  player_globals.device = device;
  player_globals.gusPort = 0x240;
  try {
    if (player::LoadModule("f.mod") != 1) return;
  } catch (const runtime::ProgramExit& exit) {
    Check(exit.code == runtime::kErrorDiskRead);  // the file ended early
    return;
  }
  if (device == player::kDeviceGus) {
    Start(44100);
    Play(player::GusTick);
  } else {
    Start(22050);
    Play(player::MixTick);
  }
}

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint8_t Byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  std::span<const uint8_t> Rest() const { return bytes_.subspan(std::min(at_, bytes_.size())); }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

// The raw song: song length; n and n orders (the rest 0); k and k sample headers of 8 bytes
// (length, loop start, loop length as little-endian words, finetune, volume); then 1024-byte
// patterns from number 0 on, as many as the bytes fill.
void FillRawSong(std::span<const uint8_t> bytes) {
  player::Song& song = player_globals.song;
  Reader in(bytes);
  song.instrumentCount = 31;
  song.songLength = in.Byte();
  const int orders = std::min<int>(in.Byte(), player::kMaxOrders);
  for (int i = 0; i < orders; ++i) song.orders[i] = in.Byte();
  const int headers = std::min<int>(in.Byte(), player::kMaxInstruments);
  for (int i = 0; i < headers; ++i) {
    player::SampleInfo& s = song.samples[i];
    const uint16_t length = in.Word();
    s.loopStart = in.Word();
    s.loopLength = in.Word();
    s.finetune = in.Byte();
    s.defaultVolume = in.Byte();
    s.hasLoop = s.loopLength >= 3 ? 1 : 0;
    if (length != 0) s.data = runtime::AllocBlock(std::min(length, kMaxRawSampleBytes));
    s.length = s.hasLoop == 1 ? static_cast<uint16_t>(s.loopStart + s.loopLength)
                              : std::max<uint16_t>(length, 1);
  }
  std::span<const uint8_t> rest = in.Rest();
  for (int p = 0; p < player::kMaxPatterns && !rest.empty(); ++p) {
    runtime::Block block = runtime::AllocBlock(player::kPatternBytes);
    const size_t n = std::min<size_t>(rest.size(), player::kPatternBytes);
    std::copy_n(rest.begin(), n, block.begin());
    song.patterns[p] = block;
    rest = rest.subspan(n);
  }
}

void PlayRaw(std::span<const uint8_t> bytes) {
  pc::Machine machine;
  runtime::StartRuntime(machine);
  player_globals = player::PlayerGlobals{};
  FillRawSong(bytes);
  Start(22050);
  Play(player::MixTick);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(Folder() / "f.mod", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  LoadAndPlay(player::kDeviceSoundBlaster);
  LoadAndPlay(player::kDeviceGus);
  PlayRaw({data, size});
  return 0;
}
