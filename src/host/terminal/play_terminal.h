// vurmat --play in a terminal: the module in real time on the host's sound device, and a
// status line updated in place; Space pauses, q or Esc stops.
#pragma once

#include "host/options.h"
#include "host/sound_out.h"

namespace vurmat::host {

// Returns the play's exit code; plays silent (with one line saying so) without a device.
int RunTerminalPlay(const Options& options, const SoundOpener& open_sound);

}  // namespace vurmat::host
