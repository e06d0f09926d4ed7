#include <algorithm>
#include <fstream>
#include <optional>

#include "input_checks.h"
#include "pc/machine.h"
#include "player/engine/engine.h"
#include "player/gus.h"
#include "player/lifecycle.h"
#include "player/module/module_loader.h"
#include "player/player_globals.h"
#include "runtime/context.h"
#include "runtime/delay.h"
#include "runtime/exit.h"
#include "runtime/heap.h"

namespace vurmat::checks {

namespace {

using player::player_globals;

constexpr uint16_t kCardPort = 0x240;
constexpr uint16_t kSbPort = 0x220;
constexpr uint16_t kDacPort = 0x378;
// The mixer plays the song with this many output samples per engine tick (441 at 22050 Hz):
// every state of the engine reaches the mixer, at a fraction of the interrupts.
constexpr uint16_t kMixSamplesPerTick = 4;
constexpr uint32_t kCardKb = 256;
constexpr uint32_t kCardBytes = kCardKb * 1024;
constexpr uint16_t kMixRateHz = 22050;
constexpr uint16_t kGusRateHz = 44100;
constexpr uint16_t kMaxRawSampleBytes = 2048;  // the engine never reads sample data itself

// The first broken promise of a loaded song, or nothing.
std::optional<std::string> SongFault(uint16_t device) {
  const player::Song& song = player_globals.song;
  if (song.instrumentCount != 15 && song.instrumentCount != 31) return "instrument count";
  if (song.songLength < 1 || song.songLength > player::kMaxOrders) return "song length";
  if (song.maxPattern >= player::kMaxPatterns) return "highest pattern";
  for (const uint8_t order : song.orders)
    if (order > song.maxPattern) return "order above the highest pattern";
  for (int p = 0; p < player::kMaxPatterns; ++p) {
    const runtime::Block block = song.patterns[p];
    if (block.size() != (p <= song.maxPattern ? player::kPatternBytes : 0)) return "pattern block";
    for (size_t at = 0; at < block.size(); at += 4)
      if (block[at] > 31 || block[at + 1] > 36 || block[at + 2] > 15) return "pattern cell";
  }
  for (int i = 0; i < player::kMaxInstruments; ++i) {
    const player::SampleInfo& s = song.samples[i];
    if (s.finetune > 15 || s.defaultVolume > 64) return "finetune or volume";
    if (uint32_t{s.loopStart} + s.loopLength > 0xFFFF) return "loop beyond 16 bits";
    if (s.data.size() > runtime::kMaxBlockBytes) return "sample block";
    if (i >= song.instrumentCount && (s.length != 0 || !s.data.empty())) return "unused sample";
    if (device == player::kDeviceGus) {
      // Loops lie inside the card; an empty sample plays its one zero byte at 0 and stops.
      if (s.hasLoop) {
        if (s.loopLength < 3 || s.length == 0 || s.gusLoopStart != s.gusStart + s.loopStart ||
            s.gusEnd != s.gusLoopStart + s.loopLength - 1)
          return "card loop";
      } else if (s.gusLoopStart != s.gusStart ||
                 s.gusEnd != (s.length > 0 ? s.gusStart + s.length - 1 : 0)) {
        return "card end";
      }
      if (s.gusEnd >= kCardBytes) return "card address beyond the memory";
    } else {
      if (s.hasLoop != (s.loopLength >= 3 ? 1 : 0)) return "loop flag";
      if (i < song.instrumentCount && s.length < 1) return "playable length";
    }
  }
  if (device == player::kDeviceGus) {
    if (song.gusNextFree > kCardBytes) return "card filled beyond its memory";
    for (uint32_t a = 0; a < 16; ++a)
      if (player::GusPeek(a) != 0) return "card bytes 0..15 not cleared";
  }
  return std::nullopt;
}

// The player as PlayerStart leaves it.
void Start(uint16_t rate_hz) {
  player::PlayerGlobals& g = player_globals;
  g.masterVolume = 64;
  g.mixRate = rate_hz;
  g.samplesPerTick = g.samplesPerTickAt125 = static_cast<uint16_t>(rate_hz / 50);
  g.gusRate = kGusRateHz;
  player::BuildStepTable();
  g.channels = {};
  player::RewindSong();
}

// The first broken promise of the playing state, or nothing.
std::optional<std::string> PlayingFault() {
  // orderPos may hold a jump target until the next row; the row offset is the row played.
  if (player_globals.rowOffset > player::kPatternBytes - 16) return "row beyond its pattern";
  for (const player::ChannelState& ch : player_globals.channels)
    if (ch.sample >= player::kMaxInstruments || ch.instrument >= player::kMaxInstruments)
      return "channel sample beyond the table";
  return std::nullopt;
}

// The first broken promise while tick plays ticks times, or nothing.
std::optional<std::string> Play(void (*tick)(), int ticks) {
  for (int i = 0; i < ticks; ++i) {
    tick();
    if (auto broken = PlayingFault()) return broken;
  }
  return std::nullopt;
}

// The first broken promise while the mixer plays from the timer interrupt on device (0 port
// DAC, 1 SB) for about ticks engine ticks, or nothing.
std::optional<std::string> PlayMixer(uint16_t device, uint16_t port, int ticks) {
  if (player::PlayerInit(device, port) != 1) return "the mixing device not found";
  if (player::PlayerStart(kMixRateHz) != 1) return "the mixer did not start";
  player_globals.samplesPerTick = player_globals.samplesPerTickAt125 = kMixSamplesPerTick;
  // One millisecond is 22 interrupts; a tempo command changes the samples per tick.
  const int ms = ticks * kMixSamplesPerTick * 1000 / kMixRateHz;
  std::optional<std::string> broken;
  for (int i = 0; i < ms && !broken; ++i) {
    runtime::DelayMs(1);
    broken = PlayingFault();
  }
  player::PlayerStop();
  return broken;
}

std::string LoadAndPlay(uint16_t device, int ticks, std::string& fault) {
  pc::MachineSettings settings;
  settings.dos_directory = ScratchFolder();
  settings.cards.gus_memory_kb = kCardKb;
  settings.cards.dac_port = kDacPort;
  if (device != player::kDeviceGus) settings.cards.gus_port.reset();
  pc::Machine machine(settings);
  runtime::StartRuntime(machine);
  player_globals = player::PlayerGlobals{};
  player_globals.device = device;
  player_globals.gusPort = kCardPort;  // the card as it powers on: memory is all it needs
  try {
    if (player::LoadModule("f.mod") != 1) return "refused";
  } catch (const runtime::ProgramExit& exit) {
    if (exit.code != runtime::kErrorDiskRead) fault = "ended with " + std::to_string(exit.code);
    return "error " + std::to_string(exit.code);
  }
  std::optional<std::string> broken = SongFault(device);
  if (!broken && ticks > 0) {
    if (device == player::kDeviceGus) {
      // Each tick as the timer interrupt would run it (the handler is the tick itself).
      Start(kGusRateHz);
      broken = Play(player::GusTick, ticks);
    } else {
      // The loaded song on the SB's mixer, then from its start again on the port DAC's.
      broken = PlayMixer(player::kDeviceSoundBlaster, kSbPort, ticks / 2);
      if (!broken) broken = PlayMixer(player::kDevicePortDac, kDacPort, ticks / 2);
    }
  }
  if (broken) fault = (device == player::kDeviceGus ? "gus: " : "sb: ") + *broken;
  return "loads";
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

std::optional<std::string> PlayRaw(std::span<const uint8_t> bytes, int ticks) {
  pc::MachineSettings settings;
  settings.cards.gus_port.reset();
  pc::Machine machine(settings);
  runtime::StartRuntime(machine);
  player_globals = player::PlayerGlobals{};
  FillRawSong(bytes);
  Start(kMixRateHz);
  return Play(player::MixTick, ticks);
}

}  // namespace

CheckResult CheckModule(std::span<const uint8_t> file, ModulePlay play) {
  {
    std::ofstream out(ScratchFolder() / "f.mod", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  CheckResult result;
  std::string gus_fault;
  const std::string sb = LoadAndPlay(player::kDeviceSoundBlaster, play.ticks, result.fault);
  const std::string gus = LoadAndPlay(player::kDeviceGus, play.ticks, gus_fault);
  result.outcome = "sb " + sb + ", gus " + gus;
  if (result.fault.empty()) result.fault = gus_fault;
  if (play.ticks > 0 && result.fault.empty()) {
    if (const auto broken = PlayRaw(file, play.ticks)) result.fault = "raw song: " + *broken;
  }
  return result;
}

}  // namespace vurmat::checks
