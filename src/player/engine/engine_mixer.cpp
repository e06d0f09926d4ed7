// The engine's mixer output: pitches as 16.16 steps from stepTable, note starts and sample
// offsets as positions in the sample's data, tempo as output samples per tick.
#include "player/engine/engine.h"
#include "player/engine/engine_core.h"
#include "player/mixer.h"
#include "player/player_globals.h"

namespace vurmat::player {

namespace {

// An Amiga period p plays a sample at 3546836 / p Hz (the PAL Paula clock, 7093790 / 2, in
// whole Hz as the player counts it).
constexpr uint32_t kAmigaClockHz = 3'546'836;
constexpr uint32_t kTempoOfTicksAt125 = 125;  // samplesPerTickAt125 holds the ticks of 125 BPM

void BeginTick() {
  player_globals.tickCountdown = player_globals.samplesPerTick;
}

void Nothing(uint16_t) {}

void SetStep(uint16_t channel, uint16_t period) {
  ChannelState& ch = player_globals.channels[channel];
  ch.stepInt = player_globals.stepTable.whole[period];
  ch.stepFrac = player_globals.stepTable.fraction[period];
}

void StartSample(uint16_t channel) {
  ChannelState& ch = player_globals.channels[channel];
  const SampleInfo& s = player_globals.song.samples[ch.sample];
  ch.posFrac = 0;
  ch.samplePos = 0;
  ch.endOffset = s.length;
  ch.sampleData = s.data;
  SetStep(channel, OutputPeriod(ch.period));
}

// Moves the whole-byte position in the same data; fraction, end and step stay. A position at
// or past endOffset ends or loops the sample at the mixer's next output sample.
void SampleOffset(uint16_t channel, uint8_t param) {
  player_globals.channels[channel].samplePos = static_cast<uint16_t>(256 * param);
}

void SetTempo(uint8_t param) {
  PlayerGlobals& g = player_globals;
  g.samplesPerTick =
      static_cast<uint16_t>(uint32_t{g.samplesPerTickAt125} * kTempoOfTicksAt125 / param);
  g.tickCountdown = g.samplesPerTick;
}

constexpr EngineOutput kMixerOutput{
    .begin_tick = BeginTick,
    .select_voice = Nothing,
    .set_pitch = SetStep,
    .start_sample = StartSample,
    .sample_offset = SampleOffset,
    .set_tempo = SetTempo,
    .end_channel = SetMixLevel,
};

}  // namespace

void MixTick() {
  RunTick(kMixerOutput);
}

void TriggerNote(uint16_t channel) {
  StartNote(channel, kMixerOutput);
}

void BuildStepTable() {
  PlayerGlobals& g = player_globals;
  if (g.mixRate == 0) return;
  for (uint32_t p = 1; p < kStepTableSize; ++p) {
    const uint64_t frequency_hz = kAmigaClockHz / p;
    const uint64_t step = (frequency_hz << 16) / g.mixRate;  // above 32 bits for small p
    g.stepTable.whole[p] = static_cast<uint16_t>(step >> 16);
    g.stepTable.fraction[p] = static_cast<uint16_t>(step & 0xFFFF);
  }
}

}  // namespace vurmat::player
