#include "player/module_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "player/player_globals.h"
#include "runtime/context.h"
#include "runtime/exit.h"
#include "support/test_machine.h"
#include "support/test_module.h"

namespace vurmat::player {
namespace {

using testing::ModuleCell;
using testing::ModuleSample;
using testing::TestModule;

// Writes a module (or raw file bytes) as "song.mod" and starts a machine on its folder, with
// the player reset and the device chosen.
class ModuleLoader : public ::testing::Test {
 protected:
  uint16_t Load(const TestModule& module, uint16_t device = kDeviceSoundBlaster) {
    return LoadBytes(testing::ModuleBytes(module), device);
  }
  uint16_t LoadBytes(const std::vector<uint8_t>& bytes, uint16_t device = kDeviceSoundBlaster,
                     runtime::RuntimeSettings runtime_settings = {}) {
    testing::WriteFile(folder_.path(), "song.mod", bytes);
    machine_ = std::make_unique<testing::TestMachine>(testing::MachineWithFiles(folder_.path()));
    runtime::StartRuntime(**machine_, runtime_settings);
    player_globals = PlayerGlobals{};
    player_globals.device = device;
    return LoadModule("song.mod");
  }
  const Song& song() const { return player_globals.song; }
  PatternCell CellAt(int pattern, int row, int channel) const {
    const runtime::Block block = song().patterns[pattern];
    const size_t at = static_cast<size_t>(row * 16 + channel * 4);
    return {block[at], block[at + 1], block[at + 2], block[at + 3]};
  }
  std::vector<int8_t> DataOf(int instrument) const {
    const runtime::Block data = song().samples[instrument].data;
    return std::vector<int8_t>(data.begin(), data.end());
  }

  testing::ScratchFolder folder_{"module-loader"};
  std::unique_ptr<testing::TestMachine> machine_;
};

// Two samples behind the patterns tell whether the patterns were read at their true size.
TestModule TwoSamples() {
  TestModule module;
  module.samples = {{.data = testing::CountingBytes(10, 1)},
                    {.data = testing::CountingBytes(6, 50)}};
  return module;
}

TEST_F(ModuleLoader, FindsTheLayoutFromTheFourBytesAt1080) {
  struct Case {
    const char* signature;
    uint16_t instruments;
  };
  // Anywhere in the list counts, also across two of its entries.
  const Case cases[] = {{"M.K.", 31}, {"K.2C", 31}, {"N10C", 31}, {"6CHN", 31},
                        {"8CHN", 31}, {"24CH", 31}, {"FLT4", 15}, {"XYZW", 15}};
  for (const Case& c : cases) {
    TestModule module = TwoSamples();
    module.signature = c.signature;
    const uint16_t loaded = Load(module);
    EXPECT_EQ(song().instrumentCount, c.instruments) << c.signature;
    if (c.instruments == 31) {
      // Four channels of 1024-byte patterns whatever the signature names.
      ASSERT_EQ(loaded, 1) << c.signature;
      EXPECT_EQ(DataOf(0), testing::CountingBytes(10, 1)) << c.signature;
      EXPECT_EQ(DataOf(1), testing::CountingBytes(6, 50)) << c.signature;
    }
  }

  // The older layout: 15 headers, no signature, the patterns from byte 600.
  TestModule old = TwoSamples();
  old.old_layout = true;
  old.Cell(0, 2, 0) = {1, testing::NotePeriod(13), 0, 0};
  ASSERT_EQ(Load(old), 1);
  EXPECT_EQ(song().instrumentCount, 15);
  EXPECT_EQ(CellAt(0, 2, 0), (PatternCell{1, 13, 0, 0}));
  EXPECT_EQ(DataOf(1), testing::CountingBytes(6, 50));

  // In such a file byte 1080 lies in pattern 0 (row 30, channel 0): bytes that happen to be
  // found in the list make it read as a 31-instrument file.
  std::vector<uint8_t> bytes = testing::ModuleBytes(old);
  std::copy_n("8CHN", 4, bytes.begin() + 1080);
  LoadBytes(bytes);
  EXPECT_EQ(song().instrumentCount, 31);
}

TEST_F(ModuleLoader, ConvertsCellsInPlace) {
  struct Case {
    ModuleCell cell;
    PatternCell converted;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
      {{1, 856, 0, 0}, {1, 1, 0, 0}},
      {{1, 857, 0, 0}, {1, 1, 0, 0}},
      {{1, 0xFFF, 0, 0}, {1, 1, 0, 0}},
      {{1, 855, 0, 0}, {1, 2, 0, 0}},  // 808 is the first entry not above it
      {{1, 429, 0, 0}, {1, 13, 0, 0}},
      {{1, 428, 0, 0}, {1, 13, 0, 0}},
      {{1, 113, 0, 0}, {1, 36, 0, 0}},
      {{1, 112, 0, 0}, {1, 0, 0, 0}},
      {{1, 1, 0, 0}, {1, 0, 0, 0}},
      // Byte 0 = 0x1F, byte 2 = 0x50: instrument 16 + 5; bits 7..5 of byte 0 never count.
      {{0x15, 0xF00, 0, 0}, {21, 1, 0, 0}},
      {{0xF5, 0xF00, 0xC, 0x40}, {21, 1, 0xC, 0x40}},
      {{0x0F, 0, 0xF, 0xFF}, {15, 0, 0xF, 0xFF}},
      {{0x1F, 214, 0x3, 0x08}, {31, 25, 0x3, 0x08}},
  };
  TestModule module;
  int row = 0;
  for (const Case& c : cases) module.Cell(1, row++, 3) = c.cell;
  module.orders = {1, 0};
  module.Cell(0, 63, 0) = {2, 856, 0, 0};
  ASSERT_EQ(Load(module), 1);
  row = 0;
  for (const Case& c : cases) {
    const PatternCell got = CellAt(1, row++, 3);
    EXPECT_EQ(got, c.converted) << "row " << row - 1 << ": " << int{got.instrument} << " "
                                << int{got.note} << " " << int{got.effect} << " " << int{got.param};
  }
  EXPECT_EQ(CellAt(0, 63, 0), (PatternCell{2, 1, 0, 0}));
}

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

TEST_F(ModuleLoader, LoadsEveryPatternUpToTheHighestOrderEntry) {
  TestModule module = TwoSamples();
  module.orders = {1, 0, 0, 0, 0, 3};
  module.song_length = 2;  // entry 5 is not played, but pattern 3 is in the file
  module.Cell(2, 0, 1) = {3, 428, 0, 0};
  module.Cell(3, 63, 3) = {4, 113, 0xF, 6};
  ASSERT_EQ(Load(module), 1);
  EXPECT_EQ(song().songLength, 2);
  EXPECT_EQ(song().maxPattern, 3);
  EXPECT_EQ(song().orders[5], 3);
  for (int p = 0; p <= 3; ++p) EXPECT_EQ(song().patterns[p].size(), kPatternBytes) << p;
  EXPECT_TRUE(song().patterns[4].empty());
  EXPECT_EQ(CellAt(2, 0, 1), (PatternCell{3, 13, 0, 0}));
  EXPECT_EQ(CellAt(3, 63, 3), (PatternCell{4, 36, 0xF, 6}));
  EXPECT_EQ(DataOf(1), testing::CountingBytes(6, 50));
}

TEST_F(ModuleLoader, FailsWithZero) {
  // No file.
  testing::WriteFile(folder_.path(), "other.mod", {});
  machine_ = std::make_unique<testing::TestMachine>(testing::MachineWithFiles(folder_.path()));
  player_globals = PlayerGlobals{};
  EXPECT_EQ(LoadModule("song.mod"), 0);

  // Song length 0, after the headers: the samples' headers are read, no pattern is.
  TestModule module = TwoSamples();
  module.samples[1].volume = 33;
  module.song_length = 0;
  EXPECT_EQ(Load(module), 0);
  EXPECT_EQ(song().samples[1].defaultVolume, 33);
  EXPECT_TRUE(song().patterns[0].empty());

  // An order entry of 100 or more names a pattern the table cannot hold.
  module = TwoSamples();
  module.orders = {0, 1};
  module.orders.resize(128);
  module.orders[127] = 100;
  EXPECT_EQ(Load(module), 0);
  EXPECT_TRUE(song().patterns[0].empty());

  // The heap too small: for a pattern, for a sample on the mixing path, for the card's
  // transfer block.
  const std::vector<uint8_t> bytes = testing::ModuleBytes(TwoSamples());
  EXPECT_EQ(LoadBytes(bytes, kDeviceSoundBlaster, {.heap_bytes = 1000}), 0);
  TestModule big;
  big.samples = {{.data = testing::CountingBytes(2000)}};
  EXPECT_EQ(LoadBytes(testing::ModuleBytes(big), kDevicePortDac, {.heap_bytes = 2500}), 0);
  EXPECT_EQ(song().patterns[0].size(), kPatternBytes);
  EXPECT_EQ(LoadBytes(bytes, kDevicePortDac, {.heap_bytes = 4000}), 1);
}

TEST_F(ModuleLoader, AShortFileEndsTheProgramWithTheReadError) {
  const std::vector<uint8_t> whole = testing::ModuleBytes(TwoSamples());
  ASSERT_EQ(whole.size(), 1084u + 1024 + 16);
  // Before the signature, in the headers' read after it, in the pattern, in the last sample.
  for (const size_t cut :
       {size_t{0}, size_t{1000}, size_t{1082}, size_t{1500}, size_t{1084 + 1024 + 15}}) {
    std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    try {
      LoadBytes(bytes);
      ADD_FAILURE() << "loaded a file cut at " << cut;
    } catch (const runtime::ProgramExit& exit) {
      EXPECT_EQ(exit.code, runtime::kErrorDiskRead) << cut;
    }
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

TEST_F(ModuleLoader, BoundsTheSongLengthToTheOrderTable) {
  TestModule module = TwoSamples();
  module.song_length = 200;
  ASSERT_EQ(Load(module), 1);
  EXPECT_EQ(song().songLength, 128);
}

}  // namespace
}  // namespace vurmat::player
