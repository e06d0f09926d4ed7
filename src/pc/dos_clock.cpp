/*
 * Keeps the DOS date as a day count and derives the time of day from the BIOS ticks. Every
 * operation that reads or replaces either one first calls CatchUpMidnight, so a midnight passed
 * since the last call is added to the date it belongs to.
 */
#include "pc/dos_clock.h"

namespace vurmat::pc {

namespace {
// Hundredths of a second per tick are 6553600 / 1193182.
constexpr int64_t kCsNum = 6'553'600;
// A tick is 65536 periods of the 1193182 Hz timer clock, and the factor 100 turns seconds into
// hundredths, about 5.49 per tick.
constexpr int64_t kCsDen = 1'193'182;
}  // namespace

DosClock::DosClock(BiosTimeOfDay& time_of_day, CivilTime power_on)
    : time_of_day_(time_of_day),
      days_(DaysFromCivil(power_on.year, power_on.month, power_on.day)) {}

void DosClock::CatchUpMidnight() {
  if (time_of_day_.TakeMidnightPassed()) ++days_;
}

CivilTime DosClock::Now() {
  CatchUpMidnight();
  CivilTime t = CivilFromDays(days_);
  // Rounds down: 1000 ticks give 5492 hundredths, which is 0:00:54.
  const int64_t cs = time_of_day_.ticks() * kCsNum / kCsDen;
  t.hour = static_cast<int>(cs / 360000);
  t.minute = static_cast<int>(cs / 6000 % 60);
  t.second = static_cast<int>(cs / 100 % 60);
  return t;
}

void DosClock::GetDate(RegisterImage& regs) {
  CatchUpMidnight();
  const CivilTime t = CivilFromDays(days_);
  regs.cx = static_cast<uint16_t>(t.year);
  regs.set_dh(static_cast<uint8_t>(t.month));
  regs.set_dl(static_cast<uint8_t>(t.day));
  regs.set_al(static_cast<uint8_t>(Weekday(days_)));
}

void DosClock::SetDate(RegisterImage& regs) {
  const int year = regs.cx, month = regs.dh(), day = regs.dl();
  // Invalid input is refused before anything changes.
  if (year < 1980 || year > 2099 || !IsValidDate(year, month, day)) {
    regs.set_al(0xFF);
    return;
  }
  // A midnight still pending belongs to the old date; left until later, it would advance the new
  // one.
  CatchUpMidnight();
  days_ = DaysFromCivil(year, month, day);
  regs.set_al(0);
}

void DosClock::GetTime(RegisterImage& regs) {
  CatchUpMidnight();
  const int64_t cs = time_of_day_.ticks() * kCsNum / kCsDen;
  regs.set_ch(static_cast<uint8_t>(cs / 360000));
  regs.set_cl(static_cast<uint8_t>(cs / 6000 % 60));
  regs.set_dh(static_cast<uint8_t>(cs / 100 % 60));
  regs.set_dl(static_cast<uint8_t>(cs % 100));
}

void DosClock::SetTime(RegisterImage& regs) {
  const int hour = regs.ch(), minute = regs.cl(), second = regs.dh(), cs = regs.dl();
  if (hour > 23 || minute > 59 || second > 59 || cs > 99) {
    regs.set_al(0xFF);
    return;
  }
  CatchUpMidnight();
  // For 1 second, 100 hundredths become 19 ticks, which read back as 1.04 s; 18 would read back as
  // 0.98 s.
  const int64_t total_cs = ((hour * 60 + minute) * 60 + second) * 100 + cs;
  // Rounded up, so that reading back never gives a time before the one set.
  time_of_day_.set_ticks(static_cast<uint32_t>((total_cs * kCsDen + kCsNum - 1) / kCsNum));
  regs.set_al(0);
}

}  // namespace vurmat::pc
