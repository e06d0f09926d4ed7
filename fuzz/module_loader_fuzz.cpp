// Any bytes as a module file, loaded for the mixing devices and for a 256 KB card through the
// module's checks (checks/input_checks.h), without playing: the loader alone, at its own speed.
#include <cstddef>
#include <cstdint>

#include "checks/input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vurmat::checks::AbortOnFault(vurmat::checks::CheckModule({data, size}, {.ticks = 0}));
  return 0;
}
