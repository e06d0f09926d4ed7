// The DOS date and time (INT 21h AH=2Ah..2Dh). The time of day follows the BIOS tick count;
// the date advances when the count passes midnight. The host's own clock is never touched.
#pragma once

#include <cstdint>

#include "pc/calendar.h"
#include "pc/registers.h"
#include "pc/rtc.h"

namespace vurmat::pc {

class DosClock {
 public:
  DosClock(BiosTimeOfDay& time_of_day, CivilTime power_on);

  void GetDate(RegisterImage& regs);  // AH=2Ah: CX year, DH month, DL day, AL weekday
  void SetDate(RegisterImage& regs);  // AH=2Bh: AL 0 or FFh (invalid, unchanged)
  void GetTime(RegisterImage& regs);  // AH=2Ch: CH hour, CL minute, DH second, DL 1/100 s
  void SetTime(RegisterImage& regs);  // AH=2Dh: AL 0 or FFh

  // The current DOS date and time, to the second.
  CivilTime Now();

 private:
  void CatchUpMidnight();
  BiosTimeOfDay& time_of_day_;
  int64_t days_ = 0;
};

}  // namespace vurmat::pc
