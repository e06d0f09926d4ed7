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
  const int64_t at_ns = next_ns_;
  const EventSource source = TakeNextDue(limit_ns);
  if (source == EventSource::kCount) return false;
  RunHandler(source, at_ns);
  return true;
}

EventSource Scheduler::TakeNextDue(int64_t limit_ns) {
  if (next_ns_ > limit_ns) return EventSource::kCount;
  size_t best = 0;
  while (!(slots_[best].armed && slots_[best].at_ns == next_ns_)) ++best;  // rank order
  slots_[best].armed = false;
  UpdateNext();
  return static_cast<EventSource>(best);
}

}  // namespace vurmat::pc
