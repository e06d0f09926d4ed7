/*
 * Converts milliseconds to nanoseconds, widened to 64 bits before the multiplication, for the
 * machine's clock.
 */
#include "runtime/delay.h"

#include "base/exact_time.h"
#include "runtime/context.h"

namespace vurmat::runtime {

TimingGlobals timing_globals;

void DelayMs(uint16_t ms) { CurrentMachine().Delay(static_cast<int64_t>(ms) * base::kNsPerMs); }

}  // namespace vurmat::runtime
