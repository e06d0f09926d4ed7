// The terminal front-end: the text screen drawn in this terminal with truecolor escapes,
// mode 13h in half-block cells, keys from the raw terminal, in real time. The terminal is
// restored on every way out.
#pragma once

#include "host/options.h"

namespace vurmat::host {

int RunTerminal(const Options& options);

}  // namespace vurmat::host
