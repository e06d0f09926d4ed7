/*
 * Measures virtual time against the steady clock from one shared pair of origins. Hold sleeps off
 * the lead that AheadNs reports, and a lag past the limit moves both origins to the present.
 */
#include "host/pacer.h"

#include <thread>

namespace vurmat::host {

void Pacer::Rebase(int64_t now_ns) {
  started_ = true;
  origin_wall_ = std::chrono::steady_clock::now();
  origin_virtual_ns_ = now_ns;
}

int64_t Pacer::AheadNs(int64_t now_ns) {
  if (!started_) {
    Rebase(now_ns);
    return 0;
  }
  const int64_t virtual_elapsed = now_ns - origin_virtual_ns_;
  const int64_t wall_elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - origin_wall_)
                                   .count();
  const int64_t ahead = virtual_elapsed - wall_elapsed;
  // The test is strict, so a lag of exactly 100 ms is still caught up.
  if (-ahead > kMaxLagNs) {
    ++dropped_stalls_;
    Rebase(now_ns);
    return 0;
  }
  return ahead;
}

void Pacer::Hold(int64_t now_ns) {
  const int64_t ahead = AheadNs(now_ns);
  if (ahead > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(ahead));
}

}  // namespace vurmat::host
