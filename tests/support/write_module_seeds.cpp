// Writes the module loader fuzzer's seed corpus: small modules of every layout the loader
// tells apart. Run by hand after a change, then commit the files:
//   build/release/tests/support/write_module_seeds fuzz/corpus/module
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_module.h"

namespace {

using vurmat::testing::ModuleBytes;
using vurmat::testing::NotePeriod;
using vurmat::testing::TestModule;

// Several seeds are copies of plain with a field or two altered, so a change to plain alters those
// files as well. The name in each pair becomes the file name.
std::vector<std::pair<std::string, TestModule>> Seeds() {
  std::vector<std::pair<std::string, TestModule>> seeds;

  TestModule plain;
  plain.samples = {
      {.data = vurmat::testing::SquareWave(32, 8, 90), .loop_length_word = 16},
      {.data = vurmat::testing::SineWave(40, 20, 100), .finetune = 0x0F, .volume = 80}};
  plain.Cell(0, 0, 0) = {1, NotePeriod(13), 0xC, 0x40};
  plain.Cell(0, 1, 1) = {2, NotePeriod(20), 0x0, 0x37};
  // Instrument 0x12 needs both nibbles, and so lands in two different bytes of the cell. Period
  // 900 lies above the note table's highest value, 856, as 112 in the next cell lies below its
  // lowest, 113.
  plain.Cell(0, 2, 2) = {0x12, 900, 0xE, 0x92};
  plain.Cell(0, 3, 3) = {0, 112, 0xB, 0x01};
  seeds.emplace_back("mk-two-samples.mod", plain);

  TestModule orders = plain;
  orders.orders = {1, 0, 2};
  // The song stops after two entries, yet the third still names pattern 2, so that pattern has to
  // be in the file.
  orders.song_length = 2;
  // Asking for pattern 2 adds it and an empty pattern 1; row 63 is the last row.
  orders.Cell(2, 63, 0) = {1, NotePeriod(36), 0xD, 0x10};
  seeds.emplace_back("orders-beyond-length.mod", orders);

  TestModule channels = plain;
  // Only the signature changes: the patterns are still written with four channels.
  channels.signature = "8CHN";
  seeds.emplace_back("8chn.mod", channels);

  TestModule old = plain;
  // ModuleBytes now writes 15 headers and leaves out the signature, so everything after the
  // headers moves forward.
  old.old_layout = true;
  old.samples[0].loop_start_word = 4;
  old.samples[0].loop_length_word = 3;
  seeds.emplace_back("15-instruments.mod", old);

  TestModule empty;
  // The middle sample holds 2 bytes, one word, while its loop starts at word 2. The cell below
  // plays instrument 3, which has no data.
  empty.samples = {{}, {.data = {1, -1}, .loop_start_word = 2, .loop_length_word = 8}, {}};
  empty.Cell(0, 0, 0) = {3, NotePeriod(1), 0x9, 0xFF};
  seeds.emplace_back("empty-and-loop-beyond.mod", empty);

  TestModule lying;  // a length word far beyond the data: the file ends early
  // The header claims 0x9000 words, 73728 bytes, and 16 bytes follow.
  lying.samples = {{.data = vurmat::testing::CountingBytes(16), .length_word = 0x9000}};
  seeds.emplace_back("length-beyond-file.mod", lying);

  TestModule longer;  // beyond one heap block: the loader keeps 65528 bytes and skips the rest
  // The loop runs from byte 60000 to byte 68000, across the 65528 limit. The short second sample
  // starts after all 69632 bytes, so it is read correctly only if the skip covers the whole
  // excess.
  longer.samples = {{.data = vurmat::testing::SquareWave(69632, 64, 60),
                     .loop_start_word = 30000,
                     .loop_length_word = 4000},
                    {.data = vurmat::testing::CountingBytes(20)}};
  longer.Cell(0, 0, 0) = {1, NotePeriod(1), 0x9, 0xF0};
  seeds.emplace_back("long-sample.mod", longer);

  TestModule no_song = plain;
  no_song.song_length = 0;
  seeds.emplace_back("song-length-0.mod", no_song);
  return seeds;
}

// The soundtrack's header and patterns with every sample cut to at most 32 bytes and its loop
// kept inside them: the real song's rows and effects, at a size the fuzzer can mutate.
std::vector<uint8_t> ShortSoundtrack() {
  std::ifstream in(std::filesystem::path(VURMAT_TEST_DATA_DIR) / "off2.mod", std::ios::binary);
  const std::vector<uint8_t> whole{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  // The order table follows a 20-byte title, 31 headers of 30 bytes and two song bytes: 20 + 930 +
  // 2 = 952. Another 128 orders and 4 signature bytes lead to 1084.
  constexpr size_t kOrders = 952, kPatterns = 1084, kMaxWords = 16;
  if (whole.size() < kPatterns) return {};
  const size_t patterns =
      size_t{*std::max_element(whole.begin() + kOrders, whole.begin() + kOrders + 128)} + 1;
  // A pattern takes 64 rows * 4 channels * 4 bytes = 1024 bytes.
  const size_t data_at = kPatterns + patterns * 1024;
  std::vector<uint8_t> out(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(data_at));
  size_t from = data_at;
  const auto word = [&](size_t at) { return size_t{out[at]} << 8 | out[at + 1]; };
  const auto put = [&](size_t at, size_t value) {
    out[at] = static_cast<uint8_t>(value >> 8);
    out[at + 1] = static_cast<uint8_t>(value);
  };
  for (size_t k = 0; k < 31; ++k) {
    const size_t header = 20 + k * 30;
    // The full length must be read before put replaces it, because from has to advance over the
    // whole original sample to find the next one.
    const size_t words = word(header + 22);
    const size_t kept = std::min(words, kMaxWords);
    put(header + 22, kept);
    // The start is limited first because the new length is measured from it. A sample of 1000
    // words looping from word 200 keeps 16 words, starts its loop at 8 and gets length 8. A length
    // of 0 or 1 means no loop and stays as it is.
    put(header + 26, std::min(word(header + 26), kept / 2));
    if (word(header + 28) > 1) put(header + 28, kept - word(header + 26));
    const auto begin = whole.begin() + static_cast<std::ptrdiff_t>(std::min(from, whole.size()));
    out.insert(out.end(), begin, begin + static_cast<std::ptrdiff_t>(kept * 2));
    from += words * 2;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const auto& [name, module] : Seeds())
    vurmat::testing::WriteFile(folder, name, ModuleBytes(module));
  const std::vector<uint8_t> soundtrack = ShortSoundtrack();
  // An empty result also covers a file that could not be opened. The synthetic seeds have been
  // written by this point.
  if (soundtrack.empty()) {
    std::fprintf(stderr, "no soundtrack in %s\n", VURMAT_TEST_DATA_DIR);
    return 1;
  }
  vurmat::testing::WriteFile(folder, "soundtrack-short-samples.mod", soundtrack);
  return 0;
}
