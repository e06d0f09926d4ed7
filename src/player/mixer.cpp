#include "player/mixer.h"

#include <array>

#include "player/engine/engine.h"
#include "player/player_globals.h"
#include "runtime/delay.h"
#include "runtime/hardware.h"

namespace vurmat::player {

namespace {

// 8259 interrupt controller: 0x20 written to its command port is a non-specific end of
// interrupt.
constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;

// SB DSP ports, from the base: reset (write 1 then 0), read data (0xAA after a reset); the
// write port (base + 0x0C, dspWritePort) reads bit 7 = 1 while the DSP cannot take a byte.
constexpr uint16_t kDspResetOffset = 0x06;
constexpr uint16_t kDspReadDataOffset = 0x0A;
constexpr uint8_t kDspResetAnswer = 0xAA;
constexpr uint8_t kDspBusy = 0x80;
constexpr uint8_t kDspDirectOutput = 0x10;  // the next byte written goes to the DAC at once
constexpr uint16_t kDspResetRetries = 100;  // after the first pulse: 101 pulses at most

// Volumes above this (Cxx up to 255 reaches mixVolume unchanged) play at full volume, so the
// four-channel sum stays inside 16 bits.
constexpr uint16_t kFullVolume = 64;

// Returns the byte the channel plays now; a position outside its sample's data (no data, a
// sample offset past the end, a loop end beyond the bytes read) plays silence.
inline int Fetch(const ChannelState& ch) {
  return ch.samplePos < ch.sampleData.size() ? static_cast<int8_t>(ch.sampleData[ch.samplePos]) : 0;
}

// The channel's position reached its endOffset: back to loopStart, or the channel stops.
// Small enough to inline into the mix's rare paths, so the mix calls nothing but MixTick.
inline void EndSample(ChannelState& ch) {
  if (ch.sample < kMaxInstruments && player_globals.song.samples[ch.sample].hasLoop == 1) {
    // The fraction carries over; the whole bytes past the end are dropped.
    ch.samplePos = player_globals.song.samples[ch.sample].loopStart;
    return;
  }
  ch.active = 0;
  ch.mixVolume = 0;
  ch.mix_level = 0;
  ch.stepFrac = 0;
  ch.stepInt = 0;
  ch.samplePos = 0;
}

// Adds one channel's byte to the sum and moves it on by its 16.16 step; the end test uses
// the position after the advance.
inline int MixChannel(ChannelState& ch) {
  const int product = Fetch(ch) * ch.mix_level;
  // Position and step as 16.16 numbers: the carry out of the fractions goes into the whole
  // bytes, which wrap at 65536.
  const uint32_t position =
      (uint32_t{ch.samplePos} << 16 | ch.posFrac) + (uint32_t{ch.stepInt} << 16 | ch.stepFrac);
  ch.posFrac = static_cast<uint16_t>(position);
  ch.samplePos = static_cast<uint16_t>(position >> 16);
  if (ch.samplePos >= ch.endOffset) [[unlikely]]
    EndSample(ch);
  return product;
}

// Runs the tick when it falls due and returns this interrupt's output byte, 0x80 = silence.
// Out of line: inlined between the SB handler's port waits, which call into the machine, it
// had its four products kept on the stack across them.
[[gnu::noinline]] uint8_t NextSample() {
  if (--player_globals.tickCountdown == 0) [[unlikely]]
    MixTick();
  // Channel 0, then 1, 2 and 3; each product lies in -8192..8128, so the sum fits 16 bits.
  std::array<ChannelState, kChannels>& channels = player_globals.channels;
  int sum = MixChannel(channels[0]);
  sum += MixChannel(channels[1]);
  sum += MixChannel(channels[2]);
  sum += MixChannel(channels[3]);
  return static_cast<uint8_t>((sum >> 8) + 128);
}

}  // namespace

void MixerIsrPortDac() {
  const uint8_t out = NextSample();
  runtime::PortOut8(player_globals.outputPort, out);
  runtime::PortOut8(kPicCommandPort, kEndOfInterrupt);
}

void MixerIsrSb() {
  const uint16_t port = player_globals.dspWritePort;
  SbWaitWriteReady(port);
  runtime::PortOut8(port, kDspDirectOutput);
  const uint8_t out = NextSample();
  SbWaitWriteReady(port);
  runtime::PortOut8(port, out);
  runtime::PortOut8(kPicCommandPort, kEndOfInterrupt);
}

void SbWaitWriteReady(uint16_t write_port) {
  while (runtime::PortIn8(write_port) & kDspBusy) {
  }
}

void SampleEnd(uint16_t channel) {
  EndSample(player_globals.channels[channel]);
}

void SetMixLevel(uint16_t channel) {
  ChannelState& ch = player_globals.channels[channel];
  const uint16_t volume = static_cast<uint16_t>(ch.mixVolume);
  ch.mix_level = static_cast<int16_t>(volume > kFullVolume ? kFullVolume : volume);
}

uint16_t SbResetDsp(uint16_t base) {
  const auto pulse = [base] {
    runtime::PortOut8(static_cast<uint16_t>(base + kDspResetOffset), 1);
    runtime::DelayMs(1);
    runtime::PortOut8(static_cast<uint16_t>(base + kDspResetOffset), 0);
    runtime::DelayMs(1);
  };
  uint16_t tries = kDspResetRetries;
  pulse();
  for (;;) {
    if (runtime::PortIn8(static_cast<uint16_t>(base + kDspReadDataOffset)) == kDspResetAnswer)
      return 1;
    if (tries == 0) return 0;
    pulse();
    --tries;
  }
}

}  // namespace vurmat::player
