/*
 * Passes show events to one replaceable sink, stamped with the machine's virtual time; without a
 * sink, LogShowEvent returns before it needs a machine.
 */
#include "runtime/event_log.h"

#include "runtime/context.h"

namespace vurmat::runtime {

namespace {
ShowEventSink event_sink;
}

void SetShowEventSink(ShowEventSink sink) {
  event_sink = std::move(sink);
}

bool ShowEventsWanted() {
  return static_cast<bool>(event_sink);
}

void LogShowEvent(std::string_view kind, std::string_view detail) {
  if (!event_sink) return;
  event_sink(ShowEvent{CurrentMachine().now_ns(), std::string(kind), std::string(detail)});
}

}  // namespace vurmat::runtime
