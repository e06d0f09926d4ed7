// What the GF1 card costs to render: 14 active voices (44100 Hz), some of them playing looped
// samples at fractional steps (so every frame interpolates), mixed in the tap's 10 ms spans.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "pc/gf1/gf1.h"

namespace {

using vurmat::pc::Gf1;

void Byte(Gf1& card, uint8_t reg, uint8_t value) {
  card.Write8(Gf1::kRegisterSelectPort, reg, 0);
  card.Write8(Gf1::kDataHighPort, value, 0);
}

void Word(Gf1& card, uint8_t reg, uint16_t value) {
  card.Write8(Gf1::kRegisterSelectPort, reg, 0);
  card.WriteData16(value, 0);
}

// A voice address is split over two registers: reg takes bits 7 and up, reg + 1 the low seven bits
// at the top of its word. Address 4112 gives 4112 >> 7 = 32, then 0x2000 once the cast has dropped
// the higher bits.
void Pair(Gf1& card, uint8_t reg, uint32_t address) {
  Word(card, reg, static_cast<uint16_t>(address >> 7));
  Word(card, static_cast<uint8_t>(reg + 1), static_cast<uint16_t>(address << 9));
}

void BM_Gf1Render(benchmark::State& state) {
  const auto playing = static_cast<int>(state.range(0));
  Gf1 card(1024);
  constexpr uint32_t kSampleBytes = 4096;
  for (uint32_t i = 0; i < kSampleBytes; ++i) {
    Word(card, 0x43, static_cast<uint16_t>(16 + i));
    // Register 0x44 takes the address bits above the low 16; the highest address here is 16 + 4095
    // = 4111, so they stay zero.
    Byte(card, 0x44, 0);
    // The two sines add up to at most 120 in size, so the value fits a signed byte.
    card.Write8(
        Gf1::kDramPort,
        static_cast<uint8_t>(std::lround(100 * std::sin(i * 0.0613) + 20 * std::sin(i * 0.71))), 0);
  }
  Byte(card, 0x4C, 0x00);
  Byte(card, 0x4C, 0x03);
  Byte(card, 0x0E, 0x0D);                       // 14 voices, 44100 Hz
  const uint16_t fcs[] = {190, 214, 256, 382};  // periods 428, 381, 320, 214
  for (int v = 0; v < playing; ++v) {
    card.Write8(Gf1::kVoiceSelectPort, static_cast<uint8_t>(v), 0);
    Word(card, 0x01, fcs[v % 4]);
    Byte(card, 0x0C, static_cast<uint8_t>(v % 2 ? 12 : 4));
    Word(card, 0x09, 0xE800);
    Pair(card, 0x02, 16);
    Pair(card, 0x04, 16 + kSampleBytes);
    Pair(card, 0x0A, 16 + static_cast<uint32_t>(v) * 100);
    // Control is written last: with its stop bits clear the voice starts, by then with step, pan,
    // volume and addresses set.
    Byte(card, 0x00, 0x08);  // looped
  }
  constexpr int64_t kSpan = 441;  // one tap flush: 10 ms
  std::vector<int32_t> mix(2 * kSpan);
  int64_t frame = 0;
  for (auto _ : state) {
    std::fill(mix.begin(), mix.end(), 0);
    card.MixInto(frame, mix);
    frame += kSpan;
    benchmark::DoNotOptimize(mix.data());
  }
  // 44100 frames per second would be exactly real time.
  state.counters["frames_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kSpan), benchmark::Counter::kIsRate);
}
// With 4, the other ten of the 14 active voices are not started.
BENCHMARK(BM_Gf1Render)->Arg(4)->Arg(14);

}  // namespace
