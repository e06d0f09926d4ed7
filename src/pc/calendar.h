// Civil dates and times of day, as the real-time clock and DOS keep them.
#pragma once

#include <cstdint>

namespace vurmat::pc {

struct CivilTime {
  int year = 1994;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
  bool operator==(const CivilTime&) const = default;
};

// Days since 1970-01-01 of a proleptic Gregorian date (negative before).
int64_t DaysFromCivil(int year, int month, int day);
// The date of a day count from DaysFromCivil (time fields 0).
CivilTime CivilFromDays(int64_t days);
// 0 = Sunday.
int Weekday(int64_t days);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

inline uint8_t ToBcd(int value) { return static_cast<uint8_t>(((value / 10) % 10) << 4 | (value % 10)); }

}  // namespace vurmat::pc
