#include "intro/video_modes.h"

#include "runtime/hardware.h"

namespace vurmat::intro {

namespace {
void SetVideoMode(uint16_t ax) {
  runtime::RegisterImage regs;
  regs.ax = ax;
  runtime::CallInterrupt(0x10, regs);
}
}  // namespace

void SetTextMode() { SetVideoMode(0x0003); }
void SetMode13() { SetVideoMode(0x0013); }

}  // namespace vurmat::intro
