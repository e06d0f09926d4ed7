// The player's outer shell: choose and check the device, start playing, stop.
#pragma once

#include <cstdint>

namespace vurmat::player {

// Returns 1 when the device is ready (0 DAC, 1 SB, 2 GUS), else 0.
uint16_t PlayerInit(uint16_t device_code, uint16_t port);
// Starts the song from its beginning on the timer interrupt; returns 1. Returns 0 and starts
// nothing for a rate of 0 on a mixing device or above 44000 Hz on the SB. Expects PlayerInit
// to have found the card and LoadModule to have run.
uint16_t PlayerStart(uint16_t rate_hz);
// Puts the song at its beginning, so that the next engine tick plays row 0 of order position
// 0 (in the first interrupt on the mixer), and resets the four channels: PlayerStart's own step.
void RewindSong();
// Hands the timer and vector 8 back, then quiets the card and sets the DOS clock again.
// Expects a PlayerStart that returned 1.
void PlayerStop();

}  // namespace vurmat::player
