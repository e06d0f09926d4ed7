// Keyboard checks and reads. KeyWaiting leaves the key in the buffer.
#pragma once

#include <cstdint>

namespace vurmat::runtime {

struct KeyboardGlobals {
  bool scan_owed = false;    // a key without a character was read; its scan code comes next
  uint8_t pending_scan = 0;
};
extern KeyboardGlobals keyboard_globals;

// True while a key waits (a scan code still owed counts).
bool KeyWaiting();
// Waits for a key, removes it and returns its character; a key without one gives 0 and,
// on the next call, its scan code.
uint8_t ReadKeyChar();

}  // namespace vurmat::runtime
