// Writer of four-channel modules in the 31-instrument "M.K." layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vurmat::module {

inline constexpr int kRows = 64;
inline constexpr int kChannels = 4;
inline constexpr int kInstruments = 31;
inline constexpr int kOrderSlots = 128;
// The intro keeps references to at most 100 patterns.
inline constexpr size_t kMaxPatterns = 100;
inline constexpr size_t kHeaderBytes = 1084;
inline constexpr size_t kPatternBytes = kRows * kChannels * 4;
// The largest heap block the intro can allocate: each sample is loaded into one.
inline constexpr size_t kMaxSampleBytes = 65528;

// One cell as stored: an Amiga period (0 = no note), instrument 0..31, effect 0..15, parameter.
struct ModCell {
  uint16_t period = 0;
  uint8_t instrument = 0;
  uint8_t effect = 0;
  uint8_t param = 0;
  bool operator==(const ModCell&) const = default;
};

// 64 rows of 4 channels; the cell of row r, channel c is at r * 4 + c.
using ModPattern = std::array<ModCell, kRows * kChannels>;

// One instrument. Lengths and loops are in bytes and even; loop_length 0 means no loop.
struct ModSample {
  std::string name;
  std::vector<int8_t> data;
  int finetune = 0;  // -8..7
  int volume = 64;   // 0..64
  size_t loop_start = 0;
  size_t loop_length = 0;
};

struct ModSong {
  std::string title;
  std::vector<ModSample> samples;  // instruments 1.. in order, at most 31
  std::vector<uint8_t> orders;     // 1..128 pattern numbers
  std::vector<ModPattern> patterns;
};

// Returns the whole file: title, 31 sample headers (lengths and loops in big-endian words),
// song length, restart byte 127, 128 orders, "M.K.", patterns 0..highest order entry, sample
// data. Throws std::invalid_argument for a name or title too long, an odd, oversized or
// badly looped sample, a volume or finetune out of range, an order list of 0 or more than 128
// entries, more than 100 patterns, an order naming a missing pattern, a pattern that no order
// names, or a bad cell.
std::vector<uint8_t> WriteMod(const ModSong& song);

}  // namespace vurmat::module
