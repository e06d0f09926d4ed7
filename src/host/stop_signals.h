// SIGINT, SIGTERM and SIGHUP end a run cleanly, whatever the front-end: the first one asks the
// run to stop at the machine's next safe point, so that its files are written and the terminal
// and devices put back; the program then ends by that signal (a shell shows 128 + its number).
// A second one ends the program at once. A signal ignored at start stays ignored.
#pragma once

namespace vurmat::host {

// Installs the handlers; idempotent.
void CatchStopSignals();

// Returns the signal that asked the run to stop, or 0.
int StopSignal();

// Sets what a second signal runs before the program ends (null: nothing). It must be
// async-signal-safe and idempotent: the terminal puts itself back there.
void SetLastMomentRestore(void (*restore)());

// Ends the program by signal_number as if it had never been caught (its default action);
// expects a signal whose default action ends the process.
[[noreturn]] void EndBySignal(int signal_number);

}  // namespace vurmat::host
