// PIT channel 0 as the player drives it, and the DOS clock repaired from the battery clock.
#pragma once

#include <cstdint>

namespace vurmat::player {

// Sets IRQ 0 to rate_hz: divisor 1193182 div rate to port 0x40, then a latch. Below 19 Hz
// (0 included), where the divisor does not fit 16 bits, the slowest count 0 (18.2065 Hz).
void SetTimerRate(uint16_t rate_hz);
// Puts back the PC's standard 18.2065 Hz (divisor 0).
void RestoreTimerRate();
// Waits 6 PIT clocks after loading mode 2 with 0xB4B4; leaves IRQ 0 at about 25.8 Hz.
void GusDelay();
// Sets the DOS date, then the DOS time, from the real-time clock.
void ResyncClock();
// Returns the binary value of a two-digit BCD byte.
uint16_t BcdToBin(uint16_t v);

}  // namespace vurmat::player
