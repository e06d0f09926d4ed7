// Any bytes as a song: 10,000 ticks on the mixer and 10,000 on the GUS, never a read outside
// a table, a pattern or the order list, and the song position always inside them.
//
// The bytes fill the song directly, so that short inputs reach the patterns: song length; n and
// n orders (the rest stay 0); k and k sample headers of 8 bytes (length, loop start, loop length
// as little-endian words, finetune, volume); then 1024-byte patterns from number 0 on. Cells,
// finetunes and volumes are taken raw, wider than any file gives them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "pc/machine.h"
#include "player/engine.h"
#include "player/player_globals.h"
#include "runtime/context.h"
#include "runtime/heap.h"

namespace {

using namespace vurmat;
using player::player_globals;

constexpr int kTicks = 10'000;
constexpr uint16_t kMaxSampleBytes = 2048;  // the engine never reads sample data itself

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

void FillSong(std::span<const uint8_t> bytes) {
  player::Song& song = player_globals.song;
  Reader in(bytes);
  song.instrumentCount = 31;
  song.songLength = in.Byte();
  const int orders = std::min<int>(in.Byte(), player::kMaxOrders);
  for (int i = 0; i < orders; ++i) song.orders[i] = in.Byte();
  song.maxPattern = *std::max_element(song.orders.begin(), song.orders.end());
  const int headers = std::min<int>(in.Byte(), player::kMaxInstruments);
  uint32_t card = 16;
  for (int i = 0; i < headers; ++i) {
    player::SampleInfo& s = song.samples[i];
    const uint16_t length = in.Word();
    s.loopStart = in.Word();
    s.loopLength = in.Word();
    s.finetune = in.Byte();
    s.defaultVolume = in.Byte();
    s.hasLoop = s.loopLength >= 3 ? 1 : 0;
    if (length != 0) s.data = runtime::AllocBlock(std::min(length, kMaxSampleBytes));
    s.gusStart = length != 0 ? card : 0;
    card += length;
    s.gusLoopStart = s.hasLoop == 1 ? s.gusStart + s.loopStart : s.gusStart;
    s.gusEnd = s.hasLoop == 1 ? s.gusLoopStart + s.loopLength - 1 : s.gusStart + length - 1;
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

// The player as PlayerStart leaves it.
void Start(uint16_t rate_hz) {
  player::PlayerGlobals& g = player_globals;
  g.masterVolume = 64;
  g.mixRate = rate_hz;
  g.samplesPerTick = g.samplesPerTickAt125 = static_cast<uint16_t>(rate_hz / 50);
  g.gusPort = 0x240;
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

void CheckPosition() {
  const player::PlayerGlobals& g = player_globals;
  // orderPos may hold a jump target until the next row; the row offset is the row played.
  if (g.rowOffset > player::kPatternBytes - 16) std::abort();
  for (const player::ChannelState& ch : g.channels)
    if (ch.sample >= player::kMaxInstruments || ch.instrument >= player::kMaxInstruments)
      std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::MachineSettings settings;
  settings.cards.gus_port.reset();  // the engine's writes are the subject, not the card's sound
  pc::Machine machine(settings);
  runtime::StartRuntime(machine);
  player_globals = player::PlayerGlobals{};
  FillSong({data, size});

  Start(22050);
  for (int i = 0; i < kTicks; ++i) {
    player::MixTick();
    CheckPosition();
  }
  Start(44100);
  for (int i = 0; i < kTicks; ++i) {
    player::GusTick();
    CheckPosition();
  }
  return 0;
}
