// The sample data of a module, placed for the device in use: in the card's memory on the GUS,
// in one heap block per sample on the mixing devices. Used by LoadModule only.
#pragma once

#include <array>
#include <cstdint>

#include "player/player_globals.h"
#include "runtime/files.h"

namespace vurmat::player {

// What the file holds of each instrument, in bytes, before anything is bounded.
struct SampleExtent {
  uint32_t data_bytes = 0;  // length word x 2: up to 131070
  uint32_t loop_start = 0;  // loop start in bytes (31 instruments) or as stored (15)
  uint32_t loop_length = 0;
};
using SampleExtents = std::array<SampleExtent, kMaxInstruments>;

// A sample keeps at most one heap block of its bytes; the rest is skipped in the file.
inline constexpr uint32_t kMaxSampleBytes = runtime::kMaxBlockBytes;  // 65528

// Sets length, loopStart, loopLength and hasLoop of sample from extent: length is the data
// kept (at most 65528 bytes); the loop keeps its place within 16 bits (a start or end beyond
// 65535 is cut at 65535); hasLoop when loopLength >= 3.
void BoundSample(const SampleExtent& extent, SampleInfo& sample);

// Reads the sample data that starts at file position data_at into the card: byte 0..15 zero,
// samples from address 16, gusStart/gusLoopStart/gusEnd set. Returns 1, or 0 when the
// 65528-byte transfer block cannot be had or the samples do not fit the card's memory.
uint16_t LoadSamplesToCard(runtime::File file, uint32_t data_at, const SampleExtents& extents);

// Reads the sample data that starts at file position data_at into one heap block per sample
// and rewrites length as the end of the playable data. Returns 1, or 0 when a sample is longer
// than the largest free heap block.
uint16_t LoadSamplesToHeap(runtime::File file, uint32_t data_at, const SampleExtents& extents);

}  // namespace vurmat::player
