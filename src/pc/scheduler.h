// The virtual timeline and its few event sources.
//
// Time is an int64 count of nanoseconds since power-on. Each source has at most one pending
// event; events are ordered by (time, source rank) so equal times always resolve the same way.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace vurmat::pc {

enum class EventSource : uint8_t {
  kPit = 0,        // channel 0 output edge
  kRetrace = 1,    // VGA vertical retrace start
  kAudioFlush = 2, // sound devices render up to now
  kScriptedKey = 3,
  kCount = 4,
};

class Scheduler {
 public:
  using Handler = std::function<void(int64_t at_ns)>;

  // Arms source at at_ns, replacing its pending event.
  void Schedule(EventSource source, int64_t at_ns, Handler handler);
  void Cancel(EventSource source);
  bool IsPending(EventSource source) const;

  // Returns the time of the earliest pending event, if any.
  std::optional<int64_t> NextTime() const;

  // Removes and runs the earliest event if it is due at or before limit_ns; returns whether one ran.
  bool RunNextDue(int64_t limit_ns);

 private:
  struct Slot {
    bool armed = false;
    int64_t at_ns = 0;
    Handler handler;
  };
  std::array<Slot, static_cast<size_t>(EventSource::kCount)> slots_{};
};

}  // namespace vurmat::pc
