// Busy waits on the virtual clock, independent of the timer interrupt.
#pragma once

#include <cstdint>

namespace vurmat::runtime {

void DelayMs(uint16_t ms);

}  // namespace vurmat::runtime
