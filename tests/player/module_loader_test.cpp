#include "player/module/module_loader.h"

#include <gtest/gtest.h>

#include <vector>

#include "module_loader_fixture.h"

namespace vurmat::player {
namespace {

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

TEST_F(ModuleLoader, BoundsTheSongLengthToTheOrderTable) {
  TestModule module = TwoSamples();
  module.song_length = 200;
  ASSERT_EQ(Load(module), 1);
  EXPECT_EQ(song().songLength, 128);
}

}  // namespace
}  // namespace vurmat::player
