// The row and effect engine: one tick of the song, for the mixer or for the GUS.
#pragma once

#include <cstdint>

namespace vurmat::player {

// One engine tick for the mixing devices: reloads tickCountdown, advances the song and sets the
// channels' steps, positions and mixVolume. Called by the mixer's interrupt when tickCountdown
// reaches 0.
void MixTick();
// One engine tick on the GUS: the IRQ 0 handler itself. Runs with interrupts off, programs
// voices 0..3 through the GF1 primitives and ends with its own EOI; never chains.
void GusTick();
// Start curCell's note on channel 0..3 (mixer; GUS with its voice selected).
void TriggerNote(uint16_t channel);
void GusTriggerNote(uint16_t channel);
// Fills stepTable entries 1..1023 for mixRate; expects mixRate >= 1 (0 leaves the table).
void BuildStepTable();

}  // namespace vurmat::player
