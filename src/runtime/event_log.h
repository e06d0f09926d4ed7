// The show's event log: what was shown when, for tests and --trace-events.
// Each event carries the virtual time at which it happened.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vurmat::runtime {

struct ShowEvent {
  int64_t at_ns = 0;
  std::string kind;    // "frame", "mode", "scene-start", "scene-end", "slide", "overlay", "wait",
                       // and the player's "row", "speed", "tempo"
  std::string detail;  // e.g. "13h", "fish", "slot 12", "text \"   an intro called\""
};

using ShowEventSink = std::function<void(const ShowEvent&)>;

// Sends later events to sink (nullptr: nowhere). Set by the host or a test.
void SetShowEventSink(ShowEventSink sink);
// Records an event at the current virtual time; costs no virtual time.
void LogShowEvent(std::string_view kind, std::string_view detail);
// Returns whether a sink is set, so that callers in interrupt handlers build no text for nobody.
bool ShowEventsWanted();

}  // namespace vurmat::runtime
