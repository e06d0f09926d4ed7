// Any bytes as a module: loaded and played on both devices, and played as a raw song that no
// file gives, through the module's checks (checks/input_checks.h).
#include <cstddef>
#include <cstdint>

#include "checks/input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vurmat::checks::AbortOnFault(vurmat::checks::CheckModule({data, size}, {.ticks = 10'000}));
  return 0;
}
