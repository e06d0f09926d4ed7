// Busy waits on the virtual clock, independent of the timer interrupt.
#pragma once

#include <cstdint>

namespace vurmat::runtime {

// The show's time unit in milliseconds, set by the dialog; every wait of the show is a
// multiple or fraction of it. Zero until set, like every global.
struct TimingGlobals {
  uint16_t DelayUnit = 0;
};
extern TimingGlobals timing_globals;

// Waits ms milliseconds (0..65535) on the virtual clock.
void DelayMs(uint16_t ms);

}  // namespace vurmat::runtime
