// The engine's GUS output: every tick is one IRQ 0, and the voices are programmed through the
// GF1 primitives. Voice n carries channel n.
#include "player/engine/engine.h"
#include "player/engine/engine_core.h"
#include "player/gus.h"
#include "player/player_globals.h"
#include "player/tables.h"
#include "player/timer.h"
#include "runtime/hardware.h"

namespace vurmat::player {

namespace {

// GF1 voice registers.
constexpr uint8_t kVoiceControl = 0x00;
constexpr uint8_t kStartAddress = 0x02;  // where a looping voice goes on after its end
constexpr uint8_t kEndAddress = 0x04;
constexpr uint8_t kCurrentAddress = 0x0A;
constexpr uint8_t kPanPosition = 0x0C;
// Voice control values: play forward once (the card stops at the end), play with loop, stop.
constexpr uint8_t kPlayOnce = 0x00;
constexpr uint8_t kPlayLooped = 0x08;
constexpr uint8_t kStopVoice = 0x02;

// The 8259's command port; 0x20 there is a non-specific end of interrupt.
constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;

// 125 BPM is 50 ticks a second.
constexpr uint32_t kTicksPerSecondAt125 = 50;
constexpr uint32_t kTempo125 = 125;

void Nothing() {}

void SelectVoice(uint16_t channel) {
  GusSelectVoice(channel);
}

void SetPeriod(uint16_t, uint16_t period) {
  GusSetPeriod(period);
}

uint8_t PlayMode(const SampleInfo& s) {
  return s.hasLoop == 1 ? kPlayLooped : kPlayOnce;
}

void StartSample(uint16_t channel) {
  const ChannelState& ch = player_globals.channels[channel];
  const SampleInfo& s = player_globals.song.samples[ch.sample];
  GusWriteByte(kVoiceControl, kStopVoice);
  GusSetPeriod(OutputPeriod(ch.period));
  GusWriteByte(kPanPosition, panTable[channel]);
  GusSetAddress(kStartAddress, s.hasLoop == 1 ? s.gusLoopStart : s.gusStart);
  GusSetAddress(kEndAddress, s.gusEnd);
  GusSetAddress(kCurrentAddress, s.gusStart);
  GusWriteByte(kVoiceControl, PlayMode(s));
}

void SampleOffset(uint16_t channel, uint8_t param) {
  const SampleInfo& s = player_globals.song.samples[player_globals.channels[channel].sample];
  GusSetAddress(kCurrentAddress, s.gusStart + 256u * param);
  GusWriteByte(kVoiceControl, PlayMode(s));
}

// Tempos 32..47 ask for 12..18 Hz, below what the PIT can count; SetTimerRate then runs the
// timer at its slowest, 18.2 Hz.
void SetTempo(uint8_t param) {
  SetTimerRate(static_cast<uint16_t>(param * kTicksPerSecondAt125 / kTempo125));
}

void SetVolume(uint16_t channel) {
  GusSelectVoice(channel);
  GusSetVolume(static_cast<uint16_t>(player_globals.channels[channel].mixVolume));
}

constexpr EngineOutput kGusOutput{
    .begin_tick = Nothing,
    .select_voice = SelectVoice,
    .set_pitch = SetPeriod,
    .start_sample = StartSample,
    .sample_offset = SampleOffset,
    .set_tempo = SetTempo,
    .end_channel = SetVolume,
};

}  // namespace

void GusTick() {
  RunTick(kGusOutput);
  runtime::PortOut8(kPicCommandPort, kEndOfInterrupt);
}

void GusTriggerNote(uint16_t channel) {
  StartNote(channel, kGusOutput);
}

}  // namespace vurmat::player
