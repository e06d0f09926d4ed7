// The machine's cost on the mixer's interrupt path: PIT channel 0 at 1193182 / 54 Hz (the
// 22050 Hz setting), vector 8 to a handler that makes the Sound Blaster handler's five port
// accesses (write status, 0x10, write status, data byte, EOI), and the DSP's rendering.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "base/exact_time.h"
#include "pc/dac_steps.h"
#include "pc/machine.h"
#include "pc/pit.h"
#include "runtime/context.h"
#include "runtime/hardware.h"

namespace {

using namespace vurmat;

constexpr uint16_t kDspWrite = 0x22C;
constexpr int64_t kVirtualSliceNs = 100'000'000;  // 0.1 s of virtual time per iteration

// Argument 1: the Sound Blaster with its output stage; 0: no card, a bare port that reads
// "ready" in its place (the machine's own cost alone); 2: the Sound Blaster, with the ports
// reached through the runtime's services as the player's handlers reach them.
void BM_MixerInterruptPath(benchmark::State& state) {
  const bool with_sb = state.range(0) != 0;
  const bool through_runtime = state.range(0) == 2;
  pc::MachineSettings settings;
  settings.cards.gus_port.reset();  // the other card's output stage is not this path's cost
  if (!with_sb) settings.cards.sb_port.reset();
  pc::Machine machine(settings);
  uint64_t interrupts = 0;
  uint8_t sample = 0;
  if (!with_sb)
    machine.ports().Claim(
        kDspWrite, 1, [](uint16_t) -> uint8_t { return 0x7F; },
        [&sample](uint16_t, uint8_t v) { sample = static_cast<uint8_t>(sample ^ v); });
  if (through_runtime) runtime::StartRuntime(machine);
  const auto in8 = [&](uint16_t port) {
    return through_runtime ? runtime::PortIn8(port) : machine.In8(port);
  };
  const auto out8 = [&](uint16_t port, uint8_t value) {
    if (through_runtime)
      runtime::PortOut8(port, value);
    else
      machine.Out8(port, value);
  };
  const pc::FarPtr at = machine.interrupts().RegisterHandler([&] {
    ++interrupts;
    while (in8(kDspWrite) & 0x80) {
    }
    out8(kDspWrite, 0x10);
    while (in8(kDspWrite) & 0x80) {
    }
    out8(kDspWrite, sample);
    sample = static_cast<uint8_t>(sample + 7);
    out8(0x20, 0x20);
  });
  machine.interrupts().SetVector(0x08, at);

  // The reset handshake and the speaker, as the player does before it starts.
  machine.Out8(0x226, 1);
  machine.Out8(0x226, 0);
  machine.Out8(kDspWrite, 0xD1);
  machine.Out8(0x43, 0x34);  // channel 0, low then high byte, mode 2
  machine.Out8(0x40, 54);
  machine.Out8(0x40, 0);
  int64_t heard = 0;  // a recorder's share of the work: every frame is looked at
  machine.audio_tap().AddSink([&heard](int64_t, std::span<const int16_t> stereo) {
    for (const int16_t v : stereo) heard += v;
  });
  for (auto _ : state) {
    machine.Delay(kVirtualSliceNs);
    machine.FlushAudio();
  }
  benchmark::DoNotOptimize(heard);
  state.counters["interrupts/s"] =
      benchmark::Counter(static_cast<double>(interrupts), benchmark::Counter::kIsRate);
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kVirtualSliceNs / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerInterruptPath)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The output stage alone: one band-limited step per byte at the 22 kHz stream's times, and
// the tap taking the frames every 10 ms.
void BM_DacSteps(benchmark::State& state) {
  pc::DacSteps steps;
  std::vector<int32_t> mix;
  int64_t tick = 0;
  int level = 0;
  uint64_t bytes = 0;
  int64_t next_frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < 221; ++i) {  // 10 ms of bytes
      tick += 54;
      level = (level + 77) % 256 - 128;
      steps.Step(base::CycleToNs(pc::kPitClock, tick), level);
    }
    bytes += 221;
    const int64_t end = base::NsToCycles(pc::kAudioTapClock, base::CycleToNs(pc::kPitClock, tick));
    mix.assign(static_cast<size_t>(end - next_frame) * 2, 0);
    steps.MixInto(next_frame, mix);
    next_frame = end;
    benchmark::DoNotOptimize(mix.data());
  }
  state.counters["bytes/s"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DacSteps);

}  // namespace
