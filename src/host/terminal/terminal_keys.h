// Turns the bytes a terminal sends for keys into BIOS keys: UTF-8 characters, control
// characters (Ctrl+C is the key word 2E03 like any other), Alt+key as Esc and the key, and
// the escape sequences of xterm, rxvt and the Linux console for arrows, Home, End, PgUp,
// PgDn, Insert, Delete and F1..F12, with Shift, Ctrl or Alt where the BIOS has a word.
#pragma once

#include <string>
#include <vector>

#include "pc/bios_keyboard.h"

namespace vurmat::host {

// Decodes every complete key in pending and removes it. A lone Esc, or an Esc sequence that
// has not ended, stays pending until flush is set (nothing more came for a while); it is then
// the Esc key (and what followed it decoded on its own). Unknown sequences are dropped whole.
std::vector<pc::Key> DecodeTerminalKeys(std::string& pending, bool flush);

}  // namespace vurmat::host
