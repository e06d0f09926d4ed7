#include "player/module/module_loader.h"

#include <algorithm>
#include <array>

#include "base/endian.h"
#include "player/module/module_samples.h"
#include "player/player_globals.h"
#include "player/tables.h"
#include "runtime/files.h"
#include "runtime/heap.h"
#include "runtime/strings.h"

namespace vurmat::player {

namespace {

// The file: a 20-byte title, 15 or 31 sample headers of 30 bytes, the song length, a restart
// byte, 128 orders, in 31-instrument files a 4-byte signature, then the patterns (1024 bytes
// each) and the sample data. Numbers are big-endian words.
constexpr uint32_t kSignatureAt = 1080;
constexpr uint32_t kSignatureBytes = 4;
constexpr uint32_t kTitleBytes = 20;
constexpr uint32_t kSampleHeaderBytes = 30;
constexpr uint32_t kSongLengthBytes = 2;  // song length, then the restart byte (ignored)
// Inside a sample header, after its 22-byte name.
constexpr size_t kLengthWordAt = 22;
constexpr size_t kFinetuneAt = 24;
constexpr size_t kVolumeAt = 25;
constexpr size_t kLoopStartAt = 26;
constexpr size_t kLoopLengthAt = 28;

constexpr uint16_t kNewLayoutInstruments = 31;
constexpr uint16_t kOldLayoutInstruments = 15;
constexpr uint8_t kMaxVolume = 64;
// The finetune is a 4-bit field; its nibble is the row of periodTable.
constexpr uint8_t kFinetuneMask = 0x0F;

// A pattern cell in the file: byte 0 bit 4 = instrument bit 4, bits 3..0 = period bits
// 11..8; byte 1 = period bits 7..0; byte 2 bits 7..4 = instrument bits 3..0, bits 3..0 =
// effect; byte 3 = parameter.
constexpr uint32_t kCellBytes = 4;

// Returns 31 when the four bytes at 1080 occur anywhere in signatureList, else 15.
uint16_t DetectInstrumentCount(runtime::File file) {
  std::array<uint8_t, kSignatureBytes> bytes{};
  runtime::SeekFile(file, kSignatureAt);
  runtime::ReadBlock(file, bytes, kSignatureBytes);
  const runtime::ShortString signature(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return runtime::FindSubstring(signature, runtime::ShortString(signatureList)) >= 1
             ? kNewLayoutInstruments
             : kOldLayoutInstruments;
}

// Fills the instruments' finetune and volume, and their extents in the file, from the headers.
void ReadSampleHeaders(runtime::File file, SampleExtents& extents) {
  Song& song = player_globals.song;
  std::array<uint8_t, kNewLayoutInstruments * kSampleHeaderBytes> headers{};
  const uint32_t header_bytes = song.instrumentCount * kSampleHeaderBytes;
  runtime::ReadBlock(file, headers, header_bytes);
  // Loop fields are words in 31-instrument files, bytes as stored in 15-instrument ones.
  const uint32_t loop_unit = song.instrumentCount == kNewLayoutInstruments ? 2 : 1;
  for (uint16_t i = 0; i < song.instrumentCount; ++i) {
    const std::span<const uint8_t> header =
        std::span<const uint8_t>(headers).subspan(i * kSampleHeaderBytes, kSampleHeaderBytes);
    SampleExtent& extent = extents[i];
    extent.data_bytes = uint32_t{base::ReadBe16(header, kLengthWordAt)} * 2;
    extent.loop_start = uint32_t{base::ReadBe16(header, kLoopStartAt)} * loop_unit;
    extent.loop_length = uint32_t{base::ReadBe16(header, kLoopLengthAt)} * loop_unit;
    SampleInfo& sample = song.samples[i];
    sample.finetune = header[kFinetuneAt] & kFinetuneMask;
    sample.defaultVolume = std::min(header[kVolumeAt], kMaxVolume);
    BoundSample(extent, sample);
  }
}

// Returns the note (1..36) of a period: the first entry of row 0, from 856 down, at or below
// it; 0 for period 0 and for periods below 113.
uint8_t NoteOfPeriod(uint16_t period) {
  if (period == 0) return 0;
  for (int n = 0; n < kPeriodColumns; ++n)
    if (static_cast<uint16_t>(periodTable[n]) <= period) return static_cast<uint8_t>(n + 1);
  return 0;
}

// Rewrites a pattern block from the file's cells into PatternCell form, in place.
void ConvertPattern(runtime::Block pattern) {
  for (uint32_t at = 0; at + kCellBytes <= pattern.size(); at += kCellBytes) {
    const uint8_t b0 = pattern[at], b1 = pattern[at + 1], b2 = pattern[at + 2];
    const uint16_t period = static_cast<uint16_t>((b0 & 0x0F) * 256 + b1);
    pattern[at] = static_cast<uint8_t>((b0 & 0x10) + (b2 >> 4));  // instrument
    pattern[at + 1] = NoteOfPeriod(period);                       // note
    pattern[at + 2] = b2 & 0x0F;                                  // effect
    // byte 3, the parameter, stays
  }
}

}  // namespace

uint16_t LoadModule(std::string_view file_name) {
  Song& song = player_globals.song;
  runtime::File file = runtime::OpenFileForRead(file_name);
  if (runtime::LastIoError() != 0) return 0;

  song.instrumentCount = DetectInstrumentCount(file);
  runtime::SeekFile(file, 0);
  std::array<uint8_t, kTitleBytes> title{};
  runtime::ReadBlock(file, title, kTitleBytes);
  SampleExtents extents{};
  ReadSampleHeaders(file, extents);

  std::array<uint8_t, kSongLengthBytes> length_and_restart{};
  runtime::ReadBlock(file, length_and_restart, kSongLengthBytes);
  if (length_and_restart[0] == 0) return 0;
  // The order table has 128 positions; a longer song would play past it.
  song.songLength = std::min<uint8_t>(length_and_restart[0], kMaxOrders);
  runtime::ReadBlock(file, song.orders, kMaxOrders);
  if (song.instrumentCount == kNewLayoutInstruments) {
    std::array<uint8_t, kSignatureBytes> signature{};
    runtime::ReadBlock(file, signature, kSignatureBytes);
  }

  // Every entry counts, also those beyond the song length (a position jump can reach them).
  song.maxPattern = *std::max_element(song.orders.begin(), song.orders.end());
  // More patterns than the table holds: the module does not fit the player.
  if (song.maxPattern >= kMaxPatterns) return 0;
  for (int p = 0; p <= song.maxPattern; ++p) {
    if (runtime::LargestFreeBlock() < kPatternBytes) return 0;
    song.patterns[p] = runtime::AllocBlock(kPatternBytes);
    runtime::ReadBlock(file, song.patterns[p], kPatternBytes);
  }

  const uint32_t data_at = kTitleBytes + song.instrumentCount * kSampleHeaderBytes +
                           kSongLengthBytes + kMaxOrders +
                           (song.instrumentCount == kNewLayoutInstruments ? kSignatureBytes : 0) +
                           (uint32_t{song.maxPattern} + 1) * kPatternBytes;
  const uint16_t placed = player_globals.device == kDeviceGus
                              ? LoadSamplesToCard(file, data_at, extents)
                              : LoadSamplesToHeap(file, data_at, extents);
  if (placed == 0) return 0;
  runtime::CloseFile(file);

  for (int p = 0; p <= song.maxPattern; ++p) ConvertPattern(song.patterns[p]);
  return 1;
}

}  // namespace vurmat::player
