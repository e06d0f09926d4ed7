// The machine's cost on the mixer's interrupt path: PIT channel 0 at 1193182 / 54 Hz (the
// 22050 Hz setting), vector 8 to a handler that makes the Sound Blaster handler's five port
// accesses (write status, 0x10, write status, data byte, EOI), and the DSP's rendering.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>

#include "pc/machine.h"

namespace {

using namespace vurmat;

constexpr uint16_t kDspWrite = 0x22C;
constexpr int64_t kVirtualSliceNs = 100'000'000;  // 0.1 s of virtual time per iteration

void BM_MixerInterruptPath(benchmark::State& state) {
  pc::Machine machine;
  uint64_t interrupts = 0;
  uint8_t sample = 0;
  const pc::FarPtr at = machine.interrupts().RegisterHandler([&] {
    ++interrupts;
    while (machine.In8(kDspWrite) & 0x80) {
    }
    machine.Out8(kDspWrite, 0x10);
    while (machine.In8(kDspWrite) & 0x80) {
    }
    machine.Out8(kDspWrite, sample);
    sample = static_cast<uint8_t>(sample + 7);
    machine.Out8(0x20, 0x20);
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
BENCHMARK(BM_MixerInterruptPath)->Unit(benchmark::kMillisecond);

}  // namespace
