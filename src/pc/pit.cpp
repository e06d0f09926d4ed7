#include "pc/pit.h"

namespace vurmat::pc {

namespace {
uint32_t DivisorOf(uint16_t raw) {
  return raw == 0 ? 65536u : raw;
}
int64_t TickAt(int64_t now_ns) {
  return base::NsToCycles(kPitClock, now_ns);
}
}  // namespace

Pit::Pit() = default;

void Pit::WriteCommand(uint8_t value, int64_t now_ns) {
  const int channel = value >> 6;
  if (channel != 0) return;  // channels 1 and 2 are not wired to anything here
  const int access = (value >> 4) & 3;
  if (access == 0) {  // counter latch: ignored while an earlier latch is still unread
    if (!latch_) {
      latch_ = CountAt(TickAt(now_ns));
      read_high_next_ = false;
    }
    return;
  }
  access_ = access;
  mode_ = (value >> 1) & 7;
  if (mode_ > 5) mode_ -= 4;  // 6 and 7 alias 2 and 3
  counting_ = false;          // a control word stops the channel until its count is written
  load_pending_ = false;
  write_high_next_ = false;
  read_high_next_ = false;
  latch_.reset();
}

void Pit::WriteCounter(uint8_t value, int64_t now_ns) {
  switch (access_) {
    case 1:
      CountWritten(value, now_ns);
      return;
    case 2:
      CountWritten(static_cast<uint16_t>(value << 8), now_ns);
      return;
    default:
      if (!write_high_next_) {
        written_low_ = value;
        write_high_next_ = true;
      } else {
        write_high_next_ = false;
        CountWritten(static_cast<uint16_t>(written_low_ | (value << 8)), now_ns);
      }
  }
}

void Pit::CountWritten(uint16_t raw, int64_t now_ns) {
  const uint32_t divisor = DivisorOf(raw);
  if (!counting_) {
    StartCounting(divisor, now_ns);
    return;
  }
  // Counting: the new count waits for the end of the current cycle (mode 2) or half-cycle
  // (mode 3). In the high half of a square wave that is the falling edge, after which the
  // new count runs its low half and the output rises early.
  const int64_t tick = TickAt(now_ns);
  const int64_t into = tick - period_start_tick_;
  const int64_t high_half = (static_cast<int64_t>(divisor_) + 1) / 2;
  load_pending_ = true;
  pending_divisor_ = divisor;
  if (mode_ == 3 && into < high_half) {
    pending_load_tick_ = period_start_tick_ + high_half;
    SetNextEdge(pending_load_tick_ + divisor / 2);
  } else {
    pending_load_tick_ = next_edge_tick_;
  }
}

void Pit::StartCounting(uint32_t divisor, int64_t now_ns) {
  divisor_ = divisor;
  counting_ = true;
  load_pending_ = false;
  period_start_tick_ = TickAt(now_ns) + 1;  // loaded on the next clock pulse
  SetNextEdge(period_start_tick_ + divisor_);
}

uint16_t Pit::CountAt(int64_t tick) const {
  int64_t start = period_start_tick_;
  int64_t divisor = divisor_;
  if (load_pending_ && tick >= pending_load_tick_) {
    divisor = pending_divisor_;
    start = next_edge_tick_ - divisor;
  }
  if (!counting_ || tick < start) return static_cast<uint16_t>(divisor & 0xFFFF);
  const int64_t into = (tick - start) % divisor;
  if (mode_ == 3) {  // counts down by two, twice per period; reads are even
    const int64_t high_half = (divisor + 1) / 2;
    const int64_t in_half = into < high_half ? into : into - high_half;
    return static_cast<uint16_t>(((divisor & ~int64_t{1}) - 2 * in_half) & 0xFFFF);
  }
  return static_cast<uint16_t>((divisor - into) & 0xFFFF);
}

uint8_t Pit::ReadCounter(int64_t now_ns) {
  const uint16_t count = latch_ ? *latch_ : CountAt(TickAt(now_ns));
  if (access_ == 1) {
    latch_.reset();
    return static_cast<uint8_t>(count & 0xFF);
  }
  if (access_ == 2) {
    latch_.reset();
    return static_cast<uint8_t>(count >> 8);
  }
  if (!read_high_next_) {
    read_high_next_ = true;
    if (!latch_) latch_ = count;  // an unlatched read is held for its high byte: no tearing
    return static_cast<uint8_t>(count & 0xFF);
  }
  read_high_next_ = false;
  latch_.reset();
  return static_cast<uint8_t>(count >> 8);
}

}  // namespace vurmat::pc
