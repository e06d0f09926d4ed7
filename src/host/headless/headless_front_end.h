// The headless front-end: no display, no pacing; scripted keys; prints the final text screen.
#pragma once

#include <cstdint>

#include "host/options.h"
#include "pc/calendar.h"

namespace vurmat::host {

// Runs the intro as fast as the machine can; returns the exit code.
int RunHeadless(const Options& options);

// Returns the virtual time at which the run of these options ends, the battery clock set to
// power_on: the same machine and keys run once more with nothing attached and nothing
// written (hundreds of times faster than a recording of it).
int64_t MeasureRunNs(const Options& options, const pc::CivilTime& power_on);

}  // namespace vurmat::host
