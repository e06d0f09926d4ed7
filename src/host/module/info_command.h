// vurmat --info FILE: a module's header and its length, on standard output.
#pragma once

#include "host/options.h"

namespace vurmat::host {

// Returns 0 after printing, 1 with one line on standard error when the module does not load.
int RunInfo(const Options& options);

}  // namespace vurmat::host
