// The machine the runtime services drive. The intro's code calls the services by name; they
// reach the stand-in PC through the machine bound here.
#pragma once

#include "pc/machine.h"
#include "runtime/runtime_globals.h"

namespace vurmat::runtime {

struct RuntimeSettings {
  uint32_t heap_bytes = 600'000;  // what DOS leaves free below 640 KB
};

// Initialises every runtime service on machine: globals zeroed, console and keyboard ready.
void StartRuntime(pc::Machine& machine, RuntimeSettings settings = {});
[[noreturn]] void NoMachineBound();  // throws std::logic_error
// The bound machine; throws std::logic_error before StartRuntime has run. Inline: every
// port access of the intro's code passes here.
inline pc::Machine& CurrentMachine() {
  if (!runtime_globals.machine) [[unlikely]]
    NoMachineBound();
  return *runtime_globals.machine;
}

}  // namespace vurmat::runtime
