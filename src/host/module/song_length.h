// How long a song plays until it repeats, counted on the player's own engine without
// rendering sound.
#pragma once

#include <cstdint>
#include <string>

namespace vurmat::host {

// The mixing path's nominal rate that the length is counted in.
inline constexpr int64_t kSongLengthRateHz = 22'050;

struct SongLength {
  int64_t samples = 0;  // at kSongLengthRateHz: the sum of every tick's samples
  int64_t rows = 0;     // row starts played
  int64_t ticks = 0;
  bool repeats = true;  // false: no repeat within the limit, which the counts then give
  double seconds() const { return static_cast<double>(samples) / kSongLengthRateHz; }
};

// Drives MixTick from the state PlayerStart (kSongLengthRateHz, a mixing device) leaves,
// until a row starts in a state already played (order position, row and the four channels'
// pattern-loop counters) or max_samples have passed. The mixer never runs: nothing is heard.
// Expects the timer interrupt not to be taken meanwhile.
SongLength CountSongLength(int64_t max_samples);

// "length: S.SSS s (R rows, T ticks)", with a note when the song did not repeat.
std::string FormatSongLength(const SongLength& length);

}  // namespace vurmat::host
