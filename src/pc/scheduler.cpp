#include "pc/scheduler.h"

#include <utility>

namespace vurmat::pc {

void Scheduler::SetHandler(EventSource source, Handler handler) {
  slots_[static_cast<size_t>(source)].handler = std::move(handler);
}

void Scheduler::Schedule(EventSource source, int64_t at_ns) {
  Slot& slot = slots_[static_cast<size_t>(source)];
  const bool was_next = slot.armed && slot.at_ns == next_ns_;
  slot.armed = true;
  slot.at_ns = at_ns;
  if (at_ns <= next_ns_)
    next_ns_ = at_ns;
  else if (was_next)
    UpdateNext();
}

void Scheduler::Cancel(EventSource source) {
  slots_[static_cast<size_t>(source)].armed = false;
  UpdateNext();
}

bool Scheduler::IsPending(EventSource source) const {
  return slots_[static_cast<size_t>(source)].armed;
}

void Scheduler::UpdateNext() {
  next_ns_ = kNever;
  for (const Slot& slot : slots_)
    if (slot.armed && slot.at_ns < next_ns_) next_ns_ = slot.at_ns;
}

bool Scheduler::RunNextDue(int64_t limit_ns) {
  if (next_ns_ > limit_ns) return false;
  Slot* best = slots_.data();
  while (!(best->armed && best->at_ns == next_ns_)) ++best;  // rank order: the first of equal times
  best->armed = false;
  const int64_t at_ns = best->at_ns;
  UpdateNext();
  if (best->handler) best->handler(at_ns);
  return true;
}

}  // namespace vurmat::pc
