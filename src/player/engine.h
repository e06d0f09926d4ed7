// The row and effect engine: one tick of the song, for the mixer or for the GUS.
#pragma once

#include <cstdint>

namespace vurmat::player {

// One engine tick for the mixing devices; called by the mixer's interrupt when tickCountdown
// reaches 0.
void MixTick();
// One engine tick on the GUS; the IRQ 0 handler itself (ends with its own EOI).
void GusTick();
void TriggerNote(uint16_t channel);
void GusTriggerNote(uint16_t channel);
// Fills stepTable entries 1..1023 for mixRate (at least 1).
void BuildStepTable();

}  // namespace vurmat::player
