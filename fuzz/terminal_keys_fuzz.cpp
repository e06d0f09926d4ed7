// Any bytes from a terminal, read in pieces, through the decoder's checks
// (checks/input_checks.h).
#include <cstddef>
#include <cstdint>

#include "checks/input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vurmat::checks::AbortOnFault(vurmat::checks::CheckTerminalInput({data, size}));
  return 0;
}
