// The terminal front-end: the machine's screen drawn in this terminal in real time (text in
// its colours through code page 437, mode 13h in half-block cells), keys from the raw
// terminal, sound on the host's sound device. The terminal is restored on every way out and
// the final text screen printed on the normal screen.
#pragma once

#include "host/options.h"
#include "host/sound_out.h"

namespace vurmat::host {

// Returns the intro's exit code. open_sound opens the sound device; without one (or when
// open_sound is empty) one line says so on standard error and the show runs silent.
int RunTerminal(const Options& options, const SoundOpener& open_sound);

}  // namespace vurmat::host
