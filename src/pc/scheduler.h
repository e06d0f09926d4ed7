// The virtual timeline and its few event sources.
//
// Time is an int64 count of nanoseconds since power-on. Each source has one handler, set once,
// and at most one pending event; events are ordered by (time, source rank) so equal times
// always resolve the same way. The earliest pending time is kept at hand, so that asking "does
// anything fall due before t?" is one compare.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>

namespace vurmat::pc {

enum class EventSource : uint8_t {
  kPit = 0,         // channel 0 output edge
  kRetrace = 1,     // VGA vertical retrace start
  kAudioFlush = 2,  // sound devices render up to now
  kScriptedKey = 3,
  kCount = 4,
};

class Scheduler {
 public:
  using Handler = std::function<void(int64_t at_ns)>;
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

  // Gives source its handler; expects not to be called from that handler while it runs.
  void SetHandler(EventSource source, Handler handler);
  // Arms source at at_ns, replacing its pending event; a handler may re-arm its own source.
  void Schedule(EventSource source, int64_t at_ns);
  void Cancel(EventSource source);
  bool IsPending(EventSource source) const;

  // Returns the time of the earliest pending event, or kNever.
  int64_t next_ns() const { return next_ns_; }

  // Removes and runs the earliest event if it is due at or before limit_ns; returns whether one
  // ran.
  bool RunNextDue(int64_t limit_ns);
  // Removes the earliest event if it is due at or before limit_ns and returns its source, or
  // kCount when none is due; its handler does not run (the caller runs it, or RunHandler).
  EventSource TakeNextDue(int64_t limit_ns);
  // Runs source's handler for an event at at_ns.
  void RunHandler(EventSource source, int64_t at_ns) {
    const Handler& handler = slots_[static_cast<size_t>(source)].handler;
    if (handler) handler(at_ns);
  }

 private:
  struct Slot {
    bool armed = false;
    int64_t at_ns = 0;
    Handler handler;
  };
  void UpdateNext();

  std::array<Slot, static_cast<size_t>(EventSource::kCount)> slots_{};
  int64_t next_ns_ = kNever;
};

}  // namespace vurmat::pc
