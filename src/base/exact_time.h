// Exact conversions between a device clock's cycle count and the nanosecond timeline.
//
// A device clock runs at rate_num / rate_den Hz. The time of cycle n is computed from n
// (never by adding a rounded period), so long runs stay exactly where the arithmetic says.
#pragma once

#include <cstdint>
#include <limits>

namespace vurmat::base {

__extension__ typedef __int128 Int128;

inline constexpr int64_t kNsPerSecond = 1'000'000'000;
inline constexpr int64_t kNsPerMs = 1'000'000;
inline constexpr int64_t kNsPerUs = 1'000;

struct RationalRate {
  int64_t num_hz = 1;  // rate = num_hz / den cycles per second
  int64_t den = 1;
};

// Returns the first nanosecond at or after which cycle n has begun: ceil(n * den * 1e9 / num).
constexpr int64_t CycleToNs(RationalRate rate, int64_t cycle) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  if (rate.den > 0 && rate.den <= kMax / kNsPerSecond && cycle >= 0 &&
      cycle <= kMax / (rate.den * kNsPerSecond)) {  // the same result in 64 bits, far cheaper
    const int64_t scaled = cycle * rate.den * kNsPerSecond;
    const int64_t q = scaled / rate.num_hz;
    return q * rate.num_hz < scaled ? q + 1 : q;
  }
  const Int128 scaled = static_cast<Int128>(cycle) * rate.den * kNsPerSecond;
  Int128 q = scaled / rate.num_hz;
  if (q * rate.num_hz < scaled) ++q;
  return static_cast<int64_t>(q);
}

// Returns the number of whole cycles completed by time at_ns: floor(at_ns * num / (den * 1e9)).
constexpr int64_t NsToCycles(RationalRate rate, int64_t at_ns) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  if (rate.num_hz > 0 && rate.den > 0 && rate.den <= kMax / kNsPerSecond && at_ns >= 0 &&
      at_ns <= kMax / rate.num_hz)
    return at_ns * rate.num_hz / (rate.den * kNsPerSecond);
  const Int128 scaled = static_cast<Int128>(at_ns) * rate.num_hz;
  const Int128 div = static_cast<Int128>(rate.den) * kNsPerSecond;
  return static_cast<int64_t>(scaled / div);
}

}  // namespace vurmat::base
