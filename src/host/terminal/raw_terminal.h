// The terminal in raw input mode (no line editing, no echo) for the lifetime of the object,
// put back on every way out: normal end, exception, and SIGINT, SIGTERM or SIGHUP.
#pragma once

namespace vurmat::host {

class RawTerminal {
 public:
  // clear_screen: start on a cleared screen (the machine's screen is drawn over it).
  explicit RawTerminal(bool clear_screen);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
};

}  // namespace vurmat::host
