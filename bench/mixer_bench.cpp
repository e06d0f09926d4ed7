// The cost of one mixer interrupt with its share of engine ticks: a busy four-channel song
// (a new note on every channel at every row, looped samples, speed 3) played at 22050 Hz.
// Items are output samples, so items per second is the mixing speed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "pc/machine.h"
#include "player/engine.h"
#include "player/lifecycle.h"
#include "player/mixer.h"
#include "player/player_globals.h"
#include "runtime/context.h"
#include "runtime/heap.h"

namespace {

using namespace vurmat;
using player::player_globals;

constexpr uint16_t kDacPort = 0x378;  // the machine's port DAC, plugged in here
constexpr uint16_t kSbBase = 0x220;   // the machine's SB

// Four instruments (sine, square, saw, noise-like), looped; one pattern of chords.
void BusySong() {
  player::Song& song = player_globals.song;
  song.instrumentCount = 31;
  song.songLength = 1;
  song.patterns[0] = runtime::AllocBlock(player::kPatternBytes);
  for (int row = 0; row < player::kRowsPerPattern; ++row)
    for (int c = 0; c < player::kChannels; ++c) {
      uint8_t* cell = &song.patterns[0][static_cast<size_t>(row * 16 + c * 4)];
      cell[0] = static_cast<uint8_t>(c + 1);
      cell[1] = static_cast<uint8_t>(1 + (row * 5 + c * 7) % 36);
      if (row % 8 == 0) {
        cell[2] = 0xF;  // speed 3
        cell[3] = 3;
      }
    }
  for (int i = 0; i < player::kChannels; ++i) {
    player::SampleInfo& s = song.samples[static_cast<size_t>(i)];
    s.length = 4000;
    s.loopStart = 1000;
    s.loopLength = 3000;
    s.hasLoop = 1;
    s.defaultVolume = 48;
    s.data = runtime::AllocBlock(s.length);
    for (size_t n = 0; n < s.data.size(); ++n) {
      const double phase = static_cast<double>(n % 100) / 100.0;
      double v = 0;
      switch (i) {
        case 0:
          v = std::sin(phase * 6.283185307179586);
          break;
        case 1:
          v = phase < 0.5 ? 0.8 : -0.8;
          break;
        case 2:
          v = 2 * phase - 1;
          break;
        default:
          v = std::sin(static_cast<double>(n * n % 977));
          break;
      }
      s.data[n] = static_cast<uint8_t>(static_cast<int8_t>(std::lround(v * 100)));
    }
  }
}

struct PlayingMachine {
  explicit PlayingMachine(uint16_t device) {
    player_globals = player::PlayerGlobals{};
    pc::MachineSettings settings;
    settings.cards.dac_port = kDacPort;
    machine = std::make_unique<pc::Machine>(settings);
    runtime::StartRuntime(*machine);
    ready = player::PlayerInit(device, device == player::kDeviceSoundBlaster ? kSbBase : kDacPort);
    BusySong();
    if (ready) player::PlayerStart(22050);
  }
  std::unique_ptr<pc::Machine> machine;
  uint16_t ready = 0;
};

// The handler called in a loop: the mix, the tick and its port writes, without the timer.
void BM_MixerIsrPortDacCalled(benchmark::State& state) {
  PlayingMachine pc(player::kDevicePortDac);
  for (auto _ : state) player::MixerIsrPortDac();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MixerIsrPortDacCalled);

// The handler taken from the timer: one second of virtual time per iteration.
void BM_PlayingOneSecond(benchmark::State& state) {
  PlayingMachine pc(static_cast<uint16_t>(state.range(0)));
  if (!pc.ready) {
    state.SkipWithError("no card answers");
    return;
  }
  pc.machine->Delay(100'000'000);  // past the timer's first 18.2 Hz cycle
  for (auto _ : state) pc.machine->Delay(1'000'000'000);
  int sounding = 0;
  for (const player::ChannelState& ch : player_globals.channels) sounding += ch.mixVolume > 0;
  state.counters["sounding"] = sounding;  // channels playing at the end
  state.SetItemsProcessed(state.iterations() * 1'193'182 / 54);
  state.SetLabel(state.range(0) == player::kDeviceSoundBlaster ? "MixerIsrSb" : "MixerIsrPortDac");
}
BENCHMARK(BM_PlayingOneSecond)
    ->Arg(player::kDevicePortDac)
    ->Arg(player::kDeviceSoundBlaster)
    ->Unit(benchmark::kMillisecond);

}  // namespace
