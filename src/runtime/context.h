// The machine the runtime services drive. The intro's code calls the services by name; they
// reach the stand-in PC through the machine bound here.
#pragma once

#include "pc/machine.h"

namespace vurmat::runtime {

struct RuntimeSettings {
  uint32_t heap_bytes = 600'000;  // what DOS leaves free below 640 KB
};

// Initialises every runtime service on machine: globals zeroed, console and keyboard ready.
void StartRuntime(pc::Machine& machine, RuntimeSettings settings = {});
// The bound machine; expects StartRuntime to have run.
pc::Machine& CurrentMachine();

}  // namespace vurmat::runtime
