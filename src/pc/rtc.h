// The battery clock: set once from the host's date and time at power-on, then running on the
// virtual clock. INT 1Ah AH=02h (time) and AH=04h (date) report it in BCD.
#pragma once

#include <cstdint>

#include "pc/calendar.h"
#include "pc/registers.h"

namespace vurmat::pc {

class Rtc {
 public:
  explicit Rtc(CivilTime power_on);

  // Date and time at now_ns (whole seconds since power-on added to the power-on time).
  CivilTime Now(int64_t now_ns) const;

  // INT 1Ah AH=02h and 04h; carry cleared on success.
  void ReadTime(RegisterImage& regs, int64_t now_ns) const;
  void ReadDate(RegisterImage& regs, int64_t now_ns) const;

 private:
  int64_t power_on_days_ = 0;
  int64_t power_on_second_of_day_ = 0;
};

// The BIOS time-of-day count at 0040:006C, advanced by the BIOS's vector-8 handler.
class BiosTimeOfDay {
 public:
  static constexpr uint32_t kTicksPerDay = 0x1800B0;

  // The count for a time of day, as the BIOS sets it from the clock at power-on.
  static uint32_t TicksForSecondOfDay(int64_t second_of_day);

  void Tick() {
    if (++ticks_ >= kTicksPerDay) {
      ticks_ = 0;
      midnight_passed_ = true;
    }
  }
  uint32_t ticks() const { return ticks_; }
  void set_ticks(uint32_t ticks) { ticks_ = ticks % kTicksPerDay; }
  // Returns and clears the midnight flag (INT 1Ah AH=00h does the same with AL).
  bool TakeMidnightPassed() {
    const bool passed = midnight_passed_;
    midnight_passed_ = false;
    return passed;
  }

 private:
  uint32_t ticks_ = 0;
  bool midnight_passed_ = false;
};

}  // namespace vurmat::pc
