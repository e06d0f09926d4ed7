#include "pc/scheduler.h"

#include <utility>

namespace vurmat::pc {

void Scheduler::Schedule(EventSource source, int64_t at_ns, Handler handler) {
  Slot& slot = slots_[static_cast<size_t>(source)];
  slot.armed = true;
  slot.at_ns = at_ns;
  slot.handler = std::move(handler);
}

void Scheduler::Cancel(EventSource source) { slots_[static_cast<size_t>(source)].armed = false; }

bool Scheduler::IsPending(EventSource source) const {
  return slots_[static_cast<size_t>(source)].armed;
}

std::optional<int64_t> Scheduler::NextTime() const {
  std::optional<int64_t> best;
  for (const Slot& slot : slots_)
    if (slot.armed && (!best || slot.at_ns < *best)) best = slot.at_ns;
  return best;
}

bool Scheduler::RunNextDue(int64_t limit_ns) {
  Slot* best = nullptr;
  for (Slot& slot : slots_)  // rank order: the first of equal times wins
    if (slot.armed && slot.at_ns <= limit_ns && (!best || slot.at_ns < best->at_ns)) best = &slot;
  if (!best) return false;
  best->armed = false;
  Handler handler = std::move(best->handler);
  handler(best->at_ns);
  return true;
}

}  // namespace vurmat::pc
