/*
 * Checks a song against the limits of the module layout and builds the whole file in memory.
 * WriteMod tests the song as a whole first, then appends the title, the 31 sample headers, the
 * order list, the patterns and the sample data in that fixed order; samples and cells are checked
 * as they are appended. A breach throws from Fail, so the caller gets a complete file or none.
 */
#include "mod_writer.h"

#include <algorithm>
#include <stdexcept>

#include "base/endian.h"

namespace vurmat::module {
namespace {

void Fail(const std::string& what) {
  throw std::invalid_argument(what);
}

void AppendText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  }
}

// Lengths are stored as big-endian counts of 16-bit words: 4000 bytes become 07 D0. The division
// would drop an odd byte, which is why CheckSample refuses odd sizes.
void AppendWords(std::vector<uint8_t>& out, size_t bytes) {
  base::AppendBe16(out, static_cast<uint16_t>(bytes / 2));
}

void CheckSample(const ModSample& s) {
  const std::string who = "sample \"" + s.name + "\": ";
  if (s.name.size() > 22) Fail(who + "name longer than 22 characters");
  if (s.data.size() % 2 != 0) Fail(who + "odd length");
  if (s.data.size() > kMaxSampleBytes) Fail(who + "longer than one heap block");
  if (s.volume < 0 || s.volume > 64) Fail(who + "volume beyond 0..64");
  if (s.finetune < -8 || s.finetune > 7) Fail(who + "finetune beyond -8..7");
  if (s.loop_length == 0) {
    if (s.loop_start != 0) Fail(who + "loop start without a loop");
    return;
  }
  // A loop of one word is the layout's "no loop"; the intro loops from three bytes on.
  if (s.loop_length < 4) Fail(who + "loop shorter than two words");
  if (s.loop_start % 2 != 0 || s.loop_length % 2 != 0) Fail(who + "odd loop");
  if (s.loop_start + s.loop_length > s.data.size()) Fail(who + "loop beyond the data");
}

void AppendCell(std::vector<uint8_t>& out, const ModCell& cell) {
  if (cell.period > 0xFFF || cell.instrument > 31 || cell.effect > 15) Fail("bad cell");
  // The instrument number is split around the 12-bit period: instrument 17, period 428, effect 12
  // and parameter 64 become 11 AC 1C 40 in hex.
  out.push_back(static_cast<uint8_t>((cell.instrument & 0xF0) | (cell.period >> 8)));
  out.push_back(static_cast<uint8_t>(cell.period & 0xFF));
  out.push_back(static_cast<uint8_t>(((cell.instrument & 0x0F) << 4) | cell.effect));
  out.push_back(cell.param);
}

}  // namespace

std::vector<uint8_t> WriteMod(const ModSong& song) {
  ModSample empty;  // the slots beyond the song's samples: no data, volume 0
  empty.volume = 0;
  if (song.title.size() > 20) Fail("title longer than 20 characters");
  if (song.samples.size() > kInstruments) Fail("more than 31 samples");
  if (song.patterns.size() > kMaxPatterns) Fail("more than 100 patterns");
  if (song.orders.empty() || song.orders.size() > kOrderSlots) Fail("order list not 1..128");
  const int highest = *std::max_element(song.orders.begin(), song.orders.end());
  // The reader loads every pattern up to the highest order entry, no more and no fewer.
  if (static_cast<size_t>(highest) + 1 != song.patterns.size()) {
    Fail("patterns must be exactly 0..highest order entry");
  }
  std::vector<bool> used(song.patterns.size(), false);
  // The check above guarantees that each entry is below the number of patterns, so it can index
  // used. Orders 0 and 2 with three patterns pass that check but leave pattern 1 unplayed and fail
  // here.
  for (uint8_t order : song.orders) used[order] = true;
  if (std::find(used.begin(), used.end(), false) != used.end()) Fail("a pattern no order plays");

  std::vector<uint8_t> out;
  AppendText(out, song.title, 20);
  for (int i = 0; i < kInstruments; ++i) {
    const ModSample& s = i < static_cast<int>(song.samples.size()) ? song.samples[i] : empty;
    CheckSample(s);
    AppendText(out, s.name, 22);
    AppendWords(out, s.data.size());
    // The low four bits hold finetune in two's complement: -1 is stored as 15 and -8 as 8.
    out.push_back(static_cast<uint8_t>(s.finetune & 0x0F));
    out.push_back(static_cast<uint8_t>(s.volume));
    AppendWords(out, s.loop_start);
    AppendWords(out, s.loop_length == 0 ? 2 : s.loop_length);
  }
  out.push_back(static_cast<uint8_t>(song.orders.size()));
  out.push_back(127);
  for (int i = 0; i < kOrderSlots; ++i) {
    out.push_back(i < static_cast<int>(song.orders.size()) ? song.orders[i] : 0);
  }
  AppendText(out, "M.K.", 4);
  for (const ModPattern& pattern : song.patterns) {
    for (const ModCell& cell : pattern) AppendCell(out, cell);
  }
  // The slots past the song's samples have zero length in their headers, so they add no bytes
  // here.
  for (const ModSample& s : song.samples) {
    for (int8_t v : s.data) out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

}  // namespace vurmat::module
