// Any byte string as a --keys script, through the script's checks (checks/input_checks.h).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checks/input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vurmat::checks::AbortOnFault(vurmat::checks::CheckKeyScript(text));
  return 0;
}
