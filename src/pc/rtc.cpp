/*
 * Works out the date and time on demand from the power-on moment and the virtual time elapsed, so
 * no clock state has to be advanced between calls.
 */
#include "pc/rtc.h"

namespace vurmat::pc {

Rtc::Rtc(CivilTime power_on)
    : power_on_days_(DaysFromCivil(power_on.year, power_on.month, power_on.day)),
      power_on_second_of_day_(power_on.hour * 3600 + power_on.minute * 60 + power_on.second) {}

CivilTime Rtc::Now(int64_t now_ns) const {
  // The sum may pass midnight: power-on at 23:59:50 and 15 s later give 86405, which carries one
  // day and leaves 00:00:05.
  const int64_t seconds = power_on_second_of_day_ + now_ns / 1'000'000'000;
  CivilTime t = CivilFromDays(power_on_days_ + seconds / 86400);
  const int64_t second_of_day = seconds % 86400;
  t.hour = static_cast<int>(second_of_day / 3600);
  t.minute = static_cast<int>(second_of_day / 60 % 60);
  t.second = static_cast<int>(second_of_day % 60);
  return t;
}

void Rtc::ReadTime(RegisterImage& regs, int64_t now_ns) const {
  const CivilTime t = Now(now_ns);
  regs.set_ch(ToBcd(t.hour));
  regs.set_cl(ToBcd(t.minute));
  regs.set_dh(ToBcd(t.second));
  regs.set_dl(0);  // standard time
  regs.set_flag(kCarryFlag, false);
}

void Rtc::ReadDate(RegisterImage& regs, int64_t now_ns) const {
  const CivilTime t = Now(now_ns);
  // The year is split over two registers: 1994 goes out as 19 in CH and 94 in CL.
  regs.set_ch(ToBcd(t.year / 100));
  regs.set_cl(ToBcd(t.year % 100));
  regs.set_dh(ToBcd(t.month));
  regs.set_dl(ToBcd(t.day));
  regs.set_flag(kCarryFlag, false);
}

uint32_t BiosTimeOfDay::TicksForSecondOfDay(int64_t second_of_day) {
  // One tick is 65536 PIT clocks of 1193182 Hz.
  return static_cast<uint32_t>(second_of_day * 1'193'182 / 65'536);
}

}  // namespace vurmat::pc
