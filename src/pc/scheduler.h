// The virtual timeline and its few event sources.
//
// Time is an int64 count of nanoseconds since power-on. Each source has one handler, set once,
// and at most one pending event; events are ordered by (time, source rank) so equal times
// always resolve the same way. The earliest pending time is kept at hand, and so is the horizon,
// the earlier of it and a deadline of the owner's (the ceiling), so that asking "may the clock
// move to t with nothing to do?" is one compare.
#pragma once

#include <algorithm>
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
  void Schedule(EventSource source, int64_t at_ns) {
    const auto i = static_cast<size_t>(source);
    const bool was_next = (armed_ >> i & 1) && at_ns_[i] == next_ns_;
    armed_ |= static_cast<uint8_t>(1u << i);
    at_ns_[i] = at_ns;
    if (at_ns <= next_ns_)
      SetNext(at_ns);
    else if (was_next)
      UpdateNext();
  }
  void Cancel(EventSource source) {
    const auto i = static_cast<size_t>(source);
    armed_ &= static_cast<uint8_t>(~(1u << i));
    at_ns_[i] = kNever;
    UpdateNext();
  }
  bool IsPending(EventSource source) const { return armed_ >> static_cast<size_t>(source) & 1; }
  // Whether source's event is the earliest pending one, the one TakeNextDue would take.
  bool IsNext(EventSource source) const {
    const auto i = static_cast<size_t>(source);
    if (!(armed_ >> i & 1) || at_ns_[i] != next_ns_) return false;
    for (size_t j = 0; j < i; ++j)  // an equal time of a higher rank goes first
      if ((armed_ >> j & 1) && at_ns_[j] == next_ns_) return false;
    return true;
  }

  // Returns the time of the earliest pending event, or kNever.
  int64_t next_ns() const { return next_ns_; }
  // Sets the owner's deadline: a time it wants to look at though no event falls due (kNever:
  // none).
  void set_ceiling(int64_t at_ns) {
    ceiling_ns_ = at_ns;
    SetNext(next_ns_);
  }
  // Returns the earlier of next_ns() and the ceiling.
  int64_t horizon_ns() const { return horizon_ns_; }

  // Removes and runs the earliest event if it is due at or before limit_ns; returns whether one
  // ran.
  bool RunNextDue(int64_t limit_ns);
  // Removes the earliest event if it is due at or before limit_ns and returns its source, or
  // kCount when none is due; its handler does not run (the caller runs it, or RunHandler).
  EventSource TakeNextDue(int64_t limit_ns) {
    if (next_ns_ > limit_ns || armed_ == 0) return EventSource::kCount;
    size_t best = 0;
    while (!((armed_ >> best & 1) && at_ns_[best] == next_ns_)) ++best;  // rank order
    Cancel(static_cast<EventSource>(best));
    return static_cast<EventSource>(best);
  }
  // Runs source's handler for an event at at_ns.
  void RunHandler(EventSource source, int64_t at_ns) {
    const Handler& handler = handlers_[static_cast<size_t>(source)];
    if (handler) handler(at_ns);
  }

 private:
  static constexpr size_t kSources = static_cast<size_t>(EventSource::kCount);
  // A disarmed source's time is kNever, so the earliest pending time is the least of all.
  void UpdateNext() {
    SetNext(std::min(std::min(at_ns_[0], at_ns_[1]), std::min(at_ns_[2], at_ns_[3])));
  }
  void SetNext(int64_t next_ns) {
    next_ns_ = next_ns;
    horizon_ns_ = std::min(next_ns, ceiling_ns_);
  }
  static_assert(kSources == 4, "UpdateNext takes the least of four");

  std::array<int64_t, kSources> at_ns_{kNever, kNever, kNever, kNever};
  uint8_t armed_ = 0;  // bit i: source i is pending
  int64_t next_ns_ = kNever;
  int64_t ceiling_ns_ = kNever;
  int64_t horizon_ns_ = kNever;
  std::array<Handler, kSources> handlers_{};
};

}  // namespace vurmat::pc
