// 8254 programmable interval timer, channel 0 (ports 0x40 and 0x43), clocked at 1193182 Hz.
//
// The counter is a function of time since the count was loaded. Output edges of channel 0
// (one per period, in modes 2 and 3) are IRQ 0; the machine asks NextIrqNs() when to raise it.
#pragma once

#include <cstdint>
#include <optional>

#include "base/exact_time.h"

namespace vurmat::pc {

inline constexpr base::RationalRate kPitClock{1'193'182, 1};

class Pit {
 public:
  Pit();  // as the BIOS leaves it: mode 3, low-then-high access, divisor 0 (65536), counting

  void WriteCommand(uint8_t value, int64_t now_ns);  // port 0x43
  void WriteCounter(uint8_t value, int64_t now_ns);  // port 0x40
  uint8_t ReadCounter(int64_t now_ns);               // port 0x40

  // Time of the next output edge (IRQ 0), or nothing while the channel is stopped.
  std::optional<int64_t> NextIrqNs() const {
    return counting_ ? std::optional<int64_t>(next_edge_ns_) : std::nullopt;
  }
  // The same without the optional: whether the channel counts, and its next edge's time.
  bool counting() const { return counting_; }
  int64_t next_irq_ns() const { return next_edge_ns_; }
  // The edge at NextIrqNs() happened: take a waiting count and arm the next period.
  void OnIrqEdge() {
    if (load_pending_) {
      divisor_ = pending_divisor_;
      load_pending_ = false;
    }
    period_start_tick_ = next_edge_tick_;
    SetNextEdge(period_start_tick_ + divisor_);
  }

  int mode() const { return mode_; }
  uint32_t divisor() const { return divisor_; }  // 1..65536 (a written 0 is 65536)

 private:
  uint16_t CountAt(int64_t tick) const;
  void StartCounting(uint32_t divisor, int64_t now_ns);
  void CountWritten(uint16_t raw, int64_t now_ns);
  void SetNextEdge(int64_t tick) {  // keeps the edge's time beside its tick
    next_edge_tick_ = tick;
    next_edge_ns_ = base::CycleToNs(kPitClock, tick);
  }

  int mode_ = 3;
  int access_ = 3;  // 1 low byte only, 2 high byte only, 3 low then high
  uint32_t divisor_ = 65536;
  bool counting_ = true;
  int64_t period_start_tick_ = 0;  // tick at which the current period began
  int64_t next_edge_tick_ = 65536;
  int64_t next_edge_ns_ = base::CycleToNs(kPitClock, 65536);

  // A count written while counting is loaded at the end of the current (half-)cycle.
  bool load_pending_ = false;
  uint32_t pending_divisor_ = 0;
  int64_t pending_load_tick_ = 0;  // from this tick on the counter runs the new count

  bool write_high_next_ = false;
  uint8_t written_low_ = 0;
  bool read_high_next_ = false;
  std::optional<uint16_t> latch_;
};

}  // namespace vurmat::pc
