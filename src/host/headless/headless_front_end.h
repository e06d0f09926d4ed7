// The headless front-end: no display, no pacing; scripted keys; prints the final text screen.
#pragma once

#include "host/options.h"

namespace vurmat::host {

// Runs the intro as fast as the machine can; returns the exit code.
int RunHeadless(const Options& options);

}  // namespace vurmat::host
