// Turns the bytes a terminal sends for keys into BIOS keys.
#pragma once

#include <string>
#include <vector>

#include "pc/bios_keyboard.h"

namespace vurmat::host {

// Decodes every complete key in pending (UTF-8 and escape sequences) and removes it; a lone
// Esc counts as the Esc key, and an unknown sequence without its final byte is dropped, only
// when flush is set (no more bytes followed it): the bytes of one read never split a key.
std::vector<pc::Key> DecodeTerminalKeys(std::string& pending, bool flush);

}  // namespace vurmat::host
