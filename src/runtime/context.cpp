/*
 * Binds the machine that the runtime services act on and puts their globals into the starting
 * state. StartRuntime has to run before any service that calls CurrentMachine.
 */
#include "runtime/context.h"

#include <stdexcept>

#include "runtime/console.h"
#include "runtime/delay.h"
#include "runtime/files.h"
#include "runtime/keyboard.h"
#include "runtime/random.h"
#include "runtime/runtime_globals.h"

namespace vurmat::runtime {

RuntimeGlobals runtime_globals;

// A show event sink set earlier stays in place, as it is not among the globals reset here.
void StartRuntime(pc::Machine& machine, RuntimeSettings settings) {
  runtime_globals = RuntimeGlobals{};
  // Bound after the reset above, which would clear the pointer again.
  runtime_globals.machine = &machine;
  ResetHeap(settings.heap_bytes);
  console_globals = ConsoleGlobals{};
  keyboard_globals = KeyboardGlobals{};
  random_globals = RandomGlobals{};
  file_globals = FileGlobals{};
  timing_globals = TimingGlobals{};
  // The console starts where the BIOS left the cursor, in light grey on black.
  pc::RegisterImage regs;
  regs.set_ah(0x03);
  machine.SoftwareInterrupt(0x10, regs);
  console_globals.TextAttribute = 0x07;
  console_globals.cursor_column = regs.dl();
  console_globals.cursor_row = regs.dh();
}

void NoMachineBound() {
  throw std::logic_error("runtime used before StartRuntime");
}

}  // namespace vurmat::runtime
