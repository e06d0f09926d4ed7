// A progress line on standard error for renders that take a while: a bar with the position,
// the speed against real time and the time left. It shows only on a terminal, and only once
// a render has taken about a second of wall time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vurmat::host {

class Progress {
 public:
  // On when enabled (standard error a terminal, normally); total_ns 0 when not known.
  Progress(int64_t total_ns, bool enabled);
  ~Progress() { Finish(); }

  // Virtual time rendered so far; redraws the line at most 10 times a second.
  void Update(int64_t done_ns);
  void set_total_ns(int64_t total_ns) { total_ns_ = total_ns; }
  // Clears the line if one was drawn.
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;
  int64_t total_ns_ = 0;
  bool enabled_ = false;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point next_draw_;
  int64_t calls_ = 0;
};

// The line itself: "[#####.....]  12.0/60.0 s  45.3x  0:01 left", or without a total
// "12.0 s  45.3x".
std::string FormatProgress(int64_t done_ns, int64_t total_ns, double wall_s);

bool StandardErrorIsTerminal();

}  // namespace vurmat::host
