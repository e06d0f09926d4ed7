// Any bytes as a picture file, through the picture's checks (checks/input_checks.h).
#include <cstddef>
#include <cstdint>

#include "checks/input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vurmat::checks::AbortOnFault(vurmat::checks::CheckPicture({data, size}));
  return 0;
}
