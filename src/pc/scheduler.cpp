/*
 * Installs event handlers and runs due events singly, each disarmed before its handler starts.
 */
#include "pc/scheduler.h"

#include <utility>

namespace vurmat::pc {

void Scheduler::SetHandler(EventSource source, Handler handler) {
  handlers_[static_cast<size_t>(source)] = std::move(handler);
}

bool Scheduler::RunNextDue(int64_t limit_ns) {
  // Read first, since TakeNextDue moves next_ns_ on.
  const int64_t at_ns = next_ns_;
  const EventSource source = TakeNextDue(limit_ns);
  if (source == EventSource::kCount) return false;
  RunHandler(source, at_ns);
  return true;
}

}  // namespace vurmat::pc
