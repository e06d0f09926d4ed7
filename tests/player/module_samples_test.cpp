// The loader's sample rules: volume and finetune, loops and playable lengths, long samples,
// and the samples' place in the card's memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_loader_fixture.h"

namespace vurmat::player {
namespace {

TEST_F(ModuleLoader, BoundsVolumeAndFinetune) {
  // Volumes above 64 become 64; the finetune keeps its 4-bit field, a row of the period table.
  const std::pair<uint8_t, uint8_t> volumes[] = {{0, 0}, {64, 64}, {65, 64}, {255, 64}};
  const std::pair<uint8_t, uint8_t> finetunes[] = {{0, 0}, {7, 7}, {15, 15}, {0x1F, 15}, {0xF8, 8}};
  TestModule module;
  for (size_t i = 0; i < 5; ++i)
    module.samples.push_back(
        {.data = {1, 2}, .finetune = finetunes[i].first, .volume = volumes[i % 4].first});
  ASSERT_EQ(Load(module), 1);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(song().samples[i].defaultVolume, volumes[i % 4].second) << i;
    EXPECT_EQ(song().samples[i].finetune, finetunes[i].second) << i;
  }
}

TEST_F(ModuleLoader, LoopsAndPlayableLengthsOnTheMixingPath) {
  struct Case {
    bool old_layout;
    size_t data_bytes;
    uint16_t loop_start_word, loop_length_word;
    uint16_t loop_start, loop_length;
    uint8_t has_loop;
    uint16_t length;  // the playable end the mixer gets
  };
  const Case cases[] = {
      // 31 instruments: loop words doubled; a length word of 1 (2 bytes) does not loop.
      {false, 100, 0, 1, 0, 2, 0, 100},
      {false, 100, 0, 0, 0, 0, 0, 100},
      {false, 100, 10, 2, 20, 4, 1, 24},     // ends before the data does
      {false, 100, 30, 40, 60, 80, 1, 140},  // ends beyond it
      {false, 0, 0, 1, 0, 2, 0, 1},          // empty: no block, length 1
      {false, 0, 4, 8, 8, 16, 1, 24},        // empty with a loop: the loop's end
      // 15 instruments: the stored numbers as they are; a loop of 3 loops.
      {true, 100, 10, 3, 10, 3, 1, 13},
      {true, 100, 10, 2, 10, 2, 0, 100},
      {true, 100, 20, 80, 20, 80, 1, 100},
  };
  for (const Case& c : cases) {
    TestModule module;
    module.old_layout = c.old_layout;
    module.samples = {{.data = testing::CountingBytes(c.data_bytes),
                       .loop_start_word = c.loop_start_word,
                       .loop_length_word = c.loop_length_word}};
    ASSERT_EQ(Load(module), 1);
    const SampleInfo& s = song().samples[0];
    const std::string label = std::to_string(c.data_bytes) + (c.old_layout ? " old " : " new ") +
                              std::to_string(c.loop_start_word) + "/" +
                              std::to_string(c.loop_length_word);
    EXPECT_EQ(s.loopStart, c.loop_start) << label;
    EXPECT_EQ(s.loopLength, c.loop_length) << label;
    EXPECT_EQ(s.hasLoop, c.has_loop) << label;
    EXPECT_EQ(s.length, c.length) << label;
    // The block keeps what the file holds.
    EXPECT_EQ(DataOf(0), testing::CountingBytes(c.data_bytes)) << label;
    EXPECT_EQ(song().samples[1].length, 1) << label;  // the empty instruments after it
    EXPECT_TRUE(song().samples[1].data.empty()) << label;
  }
}

TEST_F(ModuleLoader, KeepsOneHeapBlockOfALongSampleAndReadsTheNextFromItsPlace) {
  // Length words of 0x8000 and more double beyond 16 bits; 32765 and up beyond one block.
  const std::pair<uint16_t, uint16_t> cases[] = {
      {0x8000, 65528}, {0xFFFF, 65528}, {32764, 65528}, {32765, 65528}, {32000, 64000}};
  for (const auto& [word, kept] : cases) {
    TestModule module;
    module.samples = {{.data = testing::CountingBytes(size_t{word} * 2, 3),
                       .loop_start_word = 0xFFF0,
                       .loop_length_word = 0x100},
                      {.data = testing::CountingBytes(8, 90)}};
    std::vector<uint8_t> bytes = testing::ModuleBytes(module);
    ASSERT_EQ(LoadBytes(bytes, kDeviceSoundBlaster, {.heap_bytes = 200'000}), 1) << word;
    const SampleInfo& s = song().samples[0];
    ASSERT_EQ(s.data.size(), kept) << word;
    EXPECT_TRUE(DataOf(0) == testing::CountingBytes(kept, 3)) << word;
    EXPECT_EQ(DataOf(1), testing::CountingBytes(8, 90)) << word;
    // The loop (0x1FFE0 + 0x200) lies beyond 16 bits: cut at 65535, no wrap.
    EXPECT_EQ(s.loopStart, 0xFFFF) << word;
    EXPECT_EQ(s.loopLength, 0) << word;
    EXPECT_EQ(s.hasLoop, 0) << word;
    EXPECT_EQ(s.length, kept) << word;
  }
  // A loop that ends beyond 65535 keeps its start and ends there.
  TestModule module;
  module.samples = {
      {.data = testing::CountingBytes(64), .loop_start_word = 0x7F00, .loop_length_word = 0x0200}};
  ASSERT_EQ(Load(module), 1);
  EXPECT_EQ(song().samples[0].loopStart, 0xFE00);
  EXPECT_EQ(song().samples[0].loopLength, 0x01FF);
  EXPECT_EQ(song().samples[0].length, 0xFFFF);
}

TEST_F(ModuleLoader, PlacesTheSamplesInCardMemoryFromAddress16) {
  TestModule module;
  module.samples = {
      {.data = testing::CountingBytes(100, 1)},
      {.loop_start_word = 2, .loop_length_word = 8},  // empty, with a loop
      {.data = testing::CountingBytes(50, 9), .loop_start_word = 5, .loop_length_word = 10},
      {.data = testing::CountingBytes(30, 4), .loop_start_word = 10, .loop_length_word = 40}};
  module.Cell(0, 0, 0) = {3, 428, 0, 0};
  const uint32_t heap_before = 600'000;
  ASSERT_EQ(LoadBytes(testing::ModuleBytes(module), kDeviceGus), 1);

  EXPECT_EQ(CardBytes(0, 16), std::vector<int8_t>(16, 0));  // GusDetect's 0x42 is gone
  struct Expected {
    uint32_t start, loop_start, end;
    uint8_t has_loop;
    uint16_t length;
  };
  const Expected expected[] = {
      {16, 16, 115, 0, 100},
      {0, 0, 0, 0, 0},  // plays the zero byte at 0 and stops
      {116, 126, 145, 1, 50},
      {166, 186, 265, 1, 30},  // a loop beyond the data reads the card bytes after it
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    const SampleInfo& s = song().samples[i];
    EXPECT_EQ(s.gusStart, expected[i].start) << i;
    EXPECT_EQ(s.gusLoopStart, expected[i].loop_start) << i;
    EXPECT_EQ(s.gusEnd, expected[i].end) << i;
    EXPECT_EQ(s.hasLoop, expected[i].has_loop) << i;
    EXPECT_EQ(s.length, expected[i].length) << i;
    EXPECT_TRUE(s.data.empty()) << i;
  }
  EXPECT_EQ(CardBytes(16, 100), testing::CountingBytes(100, 1));
  EXPECT_EQ(CardBytes(116, 50), testing::CountingBytes(50, 9));
  EXPECT_EQ(CardBytes(166, 30), testing::CountingBytes(30, 4));
  EXPECT_EQ(song().gusNextFree, 196u);
  EXPECT_EQ(CellAt(0, 0, 0), (PatternCell{3, 13, 0, 0}));
  // The patterns stay; the transfer block went back to the heap.
  EXPECT_EQ(runtime::FreeHeapBytes(), heap_before - kPatternBytes);
}

TEST_F(ModuleLoader, CardUploadsRunOnAcross64KBAndStopAtTheCardsEnd) {
  // 65528 + 65528 + 100 bytes from 16: the first sample crosses 64 KB, the second 128 KB ends.
  TestModule module;
  module.samples = {{.data = testing::CountingBytes(65528, 1)},
                    {.data = testing::CountingBytes(65528, 2)},
                    {.data = testing::CountingBytes(100, 3)}};
  ASSERT_EQ(LoadBytes(testing::ModuleBytes(module), kDeviceGus), 1);
  EXPECT_EQ(song().samples[1].gusStart, 65544u);
  EXPECT_EQ(song().samples[2].gusStart, 131072u);
  const auto part = [](const std::vector<int8_t>& bytes, size_t from, size_t count) {
    return std::vector<int8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                               bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
  };
  EXPECT_EQ(CardBytes(65536 - 8, 16), part(testing::CountingBytes(65528, 1), 65536 - 8 - 16, 16));
  EXPECT_EQ(CardBytes(131072 - 8, 8), part(testing::CountingBytes(65528, 2), 65528 - 8, 8));
  EXPECT_EQ(CardBytes(131072, 100), testing::CountingBytes(100, 3));

  // On a 256 KB card: 3 x 65528 + 100 + 60000 bytes from 16 fit (to 256700); the last sample's
  // loop (64000 + 2000, cut at 65535) would end beyond the card, so it plays once.
  module.samples = std::vector<ModuleSample>(3, {.data = testing::CountingBytes(65528, 5)});
  module.samples.push_back({.data = testing::CountingBytes(100, 6)});
  module.samples.push_back({.data = testing::CountingBytes(60000, 7),
                            .loop_start_word = 32000,
                            .loop_length_word = 1000});
  ASSERT_EQ(LoadBytes(testing::ModuleBytes(module), kDeviceGus, {}, 256), 1);
  const SampleInfo& last = song().samples[4];
  EXPECT_EQ(last.gusStart, 196700u);
  EXPECT_EQ(last.hasLoop, 0);
  EXPECT_EQ(last.gusLoopStart, 196700u);
  EXPECT_EQ(last.gusEnd, 256699u);
  // With 5600 bytes more the samples do not fit (262300): 0, and the sixth is not uploaded.
  module.samples.push_back({.data = testing::CountingBytes(5600, 8)});
  EXPECT_EQ(LoadBytes(testing::ModuleBytes(module), kDeviceGus, {}, 256), 0);
  EXPECT_EQ(song().gusNextFree, 256700u);
  EXPECT_EQ(song().samples[5].gusStart, 0u);
  EXPECT_EQ(CardBytes(0, 16), std::vector<int8_t>(16, 0));

  // The transfer block needs 65528 bytes of heap.
  EXPECT_EQ(LoadBytes(testing::ModuleBytes(TwoSamples()), kDeviceGus, {.heap_bytes = 60'000}), 0);
}

}  // namespace
}  // namespace vurmat::player
