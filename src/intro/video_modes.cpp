/*
 * Switches between text and graphics mode through the BIOS video interrupt, logging each switch
 * after the call has been made.
 */
#include "intro/video_modes.h"

#include "runtime/event_log.h"
#include "runtime/hardware.h"

namespace vurmat::intro {

namespace {
// AH=00h selects the set-mode function and AL holds the mode number.
void SetVideoMode(uint16_t ax) {
  runtime::RegisterImage regs;
  regs.ax = ax;
  runtime::CallInterrupt(0x10, regs);
}
}  // namespace

void SetTextMode() {
  SetVideoMode(0x0003);
  runtime::LogShowEvent("mode", "03h");
}

void SetMode13() {
  SetVideoMode(0x0013);
  runtime::LogShowEvent("mode", "13h");
}

}  // namespace vurmat::intro
