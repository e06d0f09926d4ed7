// The intro's main line, from its first instruction to Shutdown.
#pragma once

#include "runtime/context.h"

namespace vurmat::intro {

// Never returns normally: its end is Shutdown or an error exit.
[[noreturn]] void MainLine();

// Starts the runtime on machine with every global zero, runs the main line, and returns the
// program's exit code. Exceptions other than the program's own exit pass through.
int RunIntro(pc::Machine& machine, runtime::RuntimeSettings settings = {});

}  // namespace vurmat::intro
