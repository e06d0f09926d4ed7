// The software mixer: one output sample per timer interrupt, to a port DAC or the SB's DSP.
#pragma once

#include <cstdint>

namespace vurmat::player {

// IRQ 0 handlers for device 0 and device 1: one output sample each (the engine tick first
// when it falls due), then the EOI. A position outside the sample's data plays silence;
// volumes above 64 play at 64.
void MixerIsrPortDac();
void MixerIsrSb();
// A channel's position reached its endOffset: back to loopStart, or the channel stops.
void SampleEnd(uint16_t channel);
// Sets channel's mix_level, the mixer's factor, from its mixVolume: 0..64 as it is, above 64
// (as uint16) 64. The engine calls it for every channel after a tick's mixVolume; whoever else
// changes mixVolume keeps mix_level in step (SampleEnd and RewindSong set both to 0).
void SetMixLevel(uint16_t channel);
// Waits, without a time limit, until the DSP write port (base + 0x0C) reads bit 7 = 0.
void SbWaitWriteReady(uint16_t write_port);
// Returns 1 when the DSP at base answers its reset with 0xAA (up to 101 pulses), else 0.
uint16_t SbResetDsp(uint16_t base);

}  // namespace vurmat::player
