// The clock a recording keeps: the VGA's frame period and the audio tap's frames within it.
#pragma once

#include <cstdint>
#include <numeric>

#include "base/exact_time.h"
#include "pc/taps/audio_tap.h"
#include "pc/vga/vga.h"

namespace vurmat::host::record {

// The VGA's frame period as a fraction of a second in lowest terms: 800 dots x 449 lines at
// 25.175 MHz.
struct FramePeriod {
  int64_t num = 0;
  int64_t den = 1;
};

constexpr FramePeriod VgaFramePeriod() {
  const int64_t num = pc::kVgaLineClock.den * pc::kVgaLinesPerFrame;
  const int64_t den = pc::kVgaLineClock.num_hz;
  const int64_t common = std::gcd(num, den);
  return FramePeriod{num / common, den / common};
}

// Returns the first audio-tap frame at or after the start of VGA frame n.
constexpr int64_t AudioFrameAtVgaFrame(int64_t n) {
  constexpr FramePeriod period = VgaFramePeriod();
  const base::Int128 scaled = static_cast<base::Int128>(n) * period.num * pc::kAudioTapRateHz;
  return static_cast<int64_t>((scaled + period.den - 1) / period.den);
}

}  // namespace vurmat::host::record
