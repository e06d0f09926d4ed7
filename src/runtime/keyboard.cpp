/*
 * Reads keys through BIOS interrupt 16h and spreads a key without a character over two ReadKeyChar
 * calls, with keyboard_globals carrying the scan code from the first to the second.
 */
#include "runtime/keyboard.h"

#include "runtime/hardware.h"

namespace vurmat::runtime {

KeyboardGlobals keyboard_globals;

bool KeyWaiting() {
  if (keyboard_globals.scan_owed) return true;
  RegisterImage regs;
  regs.set_ah(0x01);
  CallInterrupt(0x16, regs);
  // The BIOS sets the zero flag when no key waits.
  return !regs.flag(pc::kZeroFlag);
}

uint8_t ReadKeyChar() {
  if (keyboard_globals.scan_owed) {
    keyboard_globals.scan_owed = false;
    return keyboard_globals.pending_scan;
  }
  RegisterImage regs;
  regs.set_ah(0x00);
  CallInterrupt(0x16, regs);
  if (regs.al() == 0) {
    keyboard_globals.pending_scan = regs.ah();
    keyboard_globals.scan_owed = true;
  }
  return regs.al();
}

}  // namespace vurmat::runtime
