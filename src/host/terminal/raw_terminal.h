// The terminal in raw input mode for the lifetime of the object (no line editing, no echo; on
// the alternate screen no signal keys either: Ctrl+C and Ctrl+\ arrive as keys), put back on
// every way out: normal end, exception, exit, the stop signals (SIGINT, SIGTERM, SIGHUP: the
// run stops and the object goes; a second one puts the terminal back at once), and the other
// signals that end a process (SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1/2, and the crash signals
// SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL), after which the signal takes its usual course.
// SIGTSTP puts the terminal back while stopped.
#pragma once

#include <string_view>

#include "host/terminal/terminal_layout.h"

namespace vurmat::host {

class RawTerminal {
 public:
  enum class Screen {
    kInPlace,    // draw on the normal screen where the cursor is (a status line); Ctrl+C stops
    kAlternate,  // the alternate screen; standard error is held back and shown at the end
  };

  explicit RawTerminal(Screen screen);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // Puts the terminal back now (idempotent); the destructor does it too.
  void Restore();

  // Returns whether the terminal was resized (or the program continued after a stop) since
  // the last call: everything must then be drawn again.
  bool TakeRedraw();

  // Writes bytes to the terminal (or pipe) without blocking; returns how many it took (all of
  // them when standard output is a file, which is written in full).
  size_t WriteSome(std::string_view bytes);
  // Waits up to timeout_ms until the terminal takes more output.
  void WaitWritable(int timeout_ms);

  // Returns the terminal's size: standard output's, else standard input's, else COLUMNS and
  // LINES, else 80x25.
  static TerminalSize Size();
};

}  // namespace vurmat::host
