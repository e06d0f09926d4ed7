/*
 * Keeps a single progress line on standard error, rewritten in place. Update holds back first by
 * call count and then by time before FormatProgress builds the text, and drawn_ tells Finish
 * whether there is a line to wipe.
 */
#include "host/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vurmat::host {

namespace {
constexpr auto kQuietFor = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kBarCells = 30;
// The wall clock is read on every 64th call only: calls come once per virtual millisecond.
constexpr int64_t kCallsPerClockRead = 64;
}  // namespace

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

std::string FormatProgress(int64_t done_ns, int64_t total_ns, double wall_s) {
  const double done_s = static_cast<double>(done_ns) / 1e9;
  const double speed = wall_s > 0 ? done_s / wall_s : 0;
  char text[160];
  if (total_ns <= 0) {
    std::snprintf(text, sizeof text, "%.1f s  %.1fx", done_s, speed);
    return text;
  }
  const double total_s = static_cast<double>(total_ns) / 1e9;
  // The clamp keeps filled within 0 to 30, so neither string length goes negative. At 45 of 60 s,
  // 22 cells are filled; at 1.5x the remaining 15 s show as 0:10.
  const double fraction = std::clamp(done_s / total_s, 0.0, 1.0);
  const int filled = static_cast<int>(fraction * kBarCells);
  const std::string bar = std::string(static_cast<size_t>(filled), '#') +
                          std::string(static_cast<size_t>(kBarCells - filled), '.');
  const long left_s = speed > 0 ? std::lround((total_s - done_s) / speed) : 0;
  std::snprintf(text, sizeof text, "[%s] %.1f/%.1f s  %.1fx  %ld:%02ld left", bar.c_str(), done_s,
                total_s, speed, std::max(left_s, 0L) / 60, std::max(left_s, 0L) % 60);
  return text;
}

Progress::Progress(int64_t total_ns, bool enabled)
    : total_ns_(total_ns),
      enabled_(enabled),
      start_(Clock::now()),
      next_draw_(start_ + kQuietFor) {}

void Progress::Update(int64_t done_ns) {
  if (!enabled_ || ++calls_ % kCallsPerClockRead != 0) return;
  const Clock::time_point now = Clock::now();
  if (now < next_draw_) return;
  // Counted from now rather than from the missed deadline, so a late call does not cause a burst
  // of redraws.
  next_draw_ = now + kRedrawEvery;
  const double wall_s = std::chrono::duration<double>(now - start_).count();
  // The escape sequence erases to the end of the line, removing what a longer earlier text left
  // behind.
  std::fprintf(stderr, "\r%s\x1b[K", FormatProgress(done_ns, total_ns_, wall_s).c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::Finish() {
  if (!drawn_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace vurmat::host
