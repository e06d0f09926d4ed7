// Holds the virtual clock to the host's steady clock for real-time front-ends.
#pragma once

#include <chrono>
#include <cstdint>

namespace vurmat::host {

class Pacer {
 public:
  // Behind by more than this, the stall is forgotten instead of caught up in a burst.
  static constexpr int64_t kMaxLagNs = 100'000'000;

  // Sleeps until the host clock reaches virtual time now_ns (relative to the first call).
  void Hold(int64_t now_ns);
  // Returns how far virtual time now_ns is ahead of the host clock (negative: behind), for a
  // front-end that sleeps its own way; a lag beyond kMaxLagNs is forgotten first, as in Hold.
  int64_t AheadNs(int64_t now_ns);
  // Stops the clock (Pause) until Resume; the virtual time does not move meanwhile.
  void Resume(int64_t now_ns) { Rebase(now_ns); }
  // Returns how many stalls were forgotten so far.
  int64_t dropped_stalls() const { return dropped_stalls_; }

 private:
  void Rebase(int64_t now_ns);
  bool started_ = false;
  std::chrono::steady_clock::time_point origin_wall_;
  int64_t origin_virtual_ns_ = 0;
  int64_t dropped_stalls_ = 0;
};

}  // namespace vurmat::host
