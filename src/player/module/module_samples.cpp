#include "player/module/module_samples.h"

#include <algorithm>

#include "player/gus.h"
#include "runtime/heap.h"

namespace vurmat::player {

namespace {

// Card memory: bytes 0..15 stay zero (an empty sample points at them), samples follow.
constexpr uint32_t kCardZeroBytes = 16;
// A loop of fewer than 3 bytes does not loop.
constexpr uint16_t kMinLoopBytes = 3;
// Positions and loop fields are 16 bits.
constexpr uint32_t kMaxPosition = 0xFFFF;

// Reads the kept bytes of sample into buffer and steps over the rest of its data in the file.
void ReadSampleData(runtime::File file, uint32_t& at, const SampleExtent& extent, uint16_t kept,
                    runtime::Block buffer) {
  if (kept > 0) runtime::ReadBlock(file, buffer, kept);
  at += extent.data_bytes;
  if (extent.data_bytes > kept) runtime::SeekFile(file, at);
}

}  // namespace

void BoundSample(const SampleExtent& extent, SampleInfo& sample) {
  sample.length = static_cast<uint16_t>(std::min(extent.data_bytes, kMaxSampleBytes));
  const uint32_t start = std::min(extent.loop_start, kMaxPosition);
  const uint32_t end = std::min(extent.loop_start + extent.loop_length, kMaxPosition);
  sample.loopStart = static_cast<uint16_t>(start);
  sample.loopLength = static_cast<uint16_t>(end - start);
  sample.hasLoop = sample.loopLength >= kMinLoopBytes ? 1 : 0;
}

uint16_t LoadSamplesToCard(runtime::File file, uint32_t data_at, const SampleExtents& extents) {
  Song& song = player_globals.song;
  const uint32_t card_bytes = GusMemoryBytes();
  for (uint32_t a = 0; a < kCardZeroBytes; ++a) GusPoke(a, 0);
  song.gusNextFree = kCardZeroBytes;

  if (runtime::LargestFreeBlock() < kMaxSampleBytes) return 0;
  runtime::Block transfer = runtime::AllocBlock(kMaxSampleBytes);
  uint32_t at = data_at;
  for (uint16_t i = 0; i < song.instrumentCount; ++i) {
    SampleInfo& sample = song.samples[i];
    if (sample.length == 0) {
      // No data: the voice plays the zero byte at address 0 once and stops.
      sample.gusStart = sample.gusLoopStart = sample.gusEnd = 0;
      sample.hasLoop = 0;
      continue;
    }
    // A sample that does not fit in the card's memory would be lost or land on others.
    if (song.gusNextFree + sample.length > card_bytes) return 0;
    ReadSampleData(file, at, extents[i], sample.length, transfer);
    GusUpload(transfer, song.gusNextFree, sample.length);
    sample.gusStart = song.gusNextFree;
    song.gusNextFree += sample.length;
    // A loop may run on past the sample's own bytes, but not past the card's memory: there it
    // could only play what is not there, and the sample plays once instead.
    if (sample.hasLoop && sample.gusStart + sample.loopStart + sample.loopLength > card_bytes)
      sample.hasLoop = 0;
    if (sample.hasLoop) {
      sample.gusLoopStart = sample.gusStart + sample.loopStart;
      sample.gusEnd = sample.gusLoopStart + sample.loopLength - 1;
    } else {
      sample.gusLoopStart = sample.gusStart;
      sample.gusEnd = sample.gusStart + sample.length - 1;
    }
  }
  runtime::FreeBlock(transfer, kMaxSampleBytes);
  return 1;
}

uint16_t LoadSamplesToHeap(runtime::File file, uint32_t data_at, const SampleExtents& extents) {
  Song& song = player_globals.song;
  uint32_t at = data_at;
  for (uint16_t i = 0; i < song.instrumentCount; ++i) {
    SampleInfo& sample = song.samples[i];
    if (sample.length > runtime::LargestFreeBlock()) return 0;
    if (sample.length > 0) sample.data = runtime::AllocBlock(sample.length);
    ReadSampleData(file, at, extents[i], sample.length, sample.data);
    // The mixer plays positions below length; the block keeps the size read, and the
    // mixer reads nothing outside it (silence there).
    if (sample.length == 0) sample.length = 1;
    if (sample.hasLoop) sample.length = static_cast<uint16_t>(sample.loopStart + sample.loopLength);
  }
  return 1;
}

}  // namespace vurmat::player
