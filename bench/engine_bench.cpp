// The engine's cost per tick on a busy song: every cell of every row holds a note and an effect
// that works on each tick (arpeggio, slides, portamento, vibrato, tremolo, volume slides).
#include <benchmark/benchmark.h>

#include <array>

#include "pc/machine.h"
#include "player/engine/engine.h"
#include "player/player_globals.h"
#include "runtime/context.h"
#include "runtime/heap.h"

namespace {

using namespace vurmat;
using player::player_globals;

void BusySong() {
  player::PlayerGlobals& g = player_globals;
  g = player::PlayerGlobals{};
  g.song.songLength = 1;
  for (int i = 0; i < 4; ++i) {
    player::SampleInfo& s = g.song.samples[i];
    s.data = runtime::AllocBlock(1000);
    s.length = 1000;
    s.defaultVolume = 48;
    s.gusStart = 16 + 1000u * i;
    s.gusLoopStart = s.gusStart;
    s.gusEnd = s.gusStart + 999;
  }
  runtime::Block pattern = runtime::AllocBlock(player::kPatternBytes);
  constexpr std::array<uint8_t, 8> kEffects = {0x0, 0x1, 0x2, 0x3, 0x4, 0x6, 0x7, 0xA};
  for (int cell = 0; cell < 256; ++cell) {
    pattern[cell * 4] = static_cast<uint8_t>(1 + cell % 4);
    pattern[cell * 4 + 1] = static_cast<uint8_t>(1 + cell % 36);
    pattern[cell * 4 + 2] = kEffects[cell % kEffects.size()];
    pattern[cell * 4 + 3] = 0x37;
  }
  g.song.patterns[0] = pattern;
  g.masterVolume = 64;
  g.mixRate = 22050;
  g.samplesPerTick = g.samplesPerTickAt125 = 441;
  g.gusPort = 0x240;
  g.gusRate = 44100;
  player::BuildStepTable();
  g.speed = 6;
  g.tick = 5;
  g.row = 63;
  g.orderPos = 0xFFFF;
  for (player::ChannelState& ch : g.channels) ch.loopCount = -1;
}

void BM_MixTick(benchmark::State& state) {
  pc::Machine machine;
  runtime::StartRuntime(machine);
  BusySong();
  for (auto _ : state) player::MixTick();
}
BENCHMARK(BM_MixTick);

// The GUS tick with its port writes through the stand-in PC (the card's rendering included).
void BM_GusTick(benchmark::State& state) {
  pc::Machine machine;
  runtime::StartRuntime(machine);
  BusySong();
  for (auto _ : state) player::GusTick();
}
BENCHMARK(BM_GusTick);

void BM_BuildStepTable(benchmark::State& state) {
  player_globals.mixRate = 22050;
  for (auto _ : state) player::BuildStepTable();
}
BENCHMARK(BM_BuildStepTable);

}  // namespace
