#include <gtest/gtest.h>

#include <filesystem>

#include "gfx/picture.h"
#include "pcx_files.h"
#include "runtime/exit.h"
#include "runtime/heap.h"
#include "support/test_machine.h"

namespace vurmat::gfx::testing {
namespace {

using vurmat::testing::ScreenText;
using vurmat::testing::TestMachine;

Palette Ramp(int seed) {
  Palette palette{};
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 3 + seed);
  return palette;
}

struct DecodeCase {
  const char* name;
  Bytes data;
  size_t pixel_bytes;
  Bytes expected;       // the whole pixel block afterwards (starts as 0xEE)
  uint32_t stored = 0;  // what the decoder reports
};

class DecodeRunLengthTest : public ::testing::TestWithParam<DecodeCase> {};

// The data and the pixels sit in blocks of exactly their size, so a read past the data or a
// store past the pixels is caught by the sanitizer build; the guard catches stores in any build.
TEST_P(DecodeRunLengthTest, StoresWithinThePixelsAndReadsWithinTheData) {
  const DecodeCase& c = GetParam();
  const Bytes data = c.data;
  std::vector<uint8_t> memory(c.pixel_bytes + 16, 0xEE);
  const std::span<uint8_t> pixels(memory.data(), c.pixel_bytes);
  EXPECT_EQ(DecodeRunLength(data, pixels), c.stored);
  EXPECT_EQ(Bytes(pixels.begin(), pixels.end()), c.expected);
  for (size_t i = c.pixel_bytes; i < memory.size(); ++i)
    ASSERT_EQ(memory[i], 0xEE) << "store past the block at " << i;
}

Bytes Repeat(uint8_t value, size_t n) {
  return Bytes(n, value);
}
Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeRunLengthTest,
    ::testing::Values(
        DecodeCase{"plain_bytes", {1, 2, 191}, 3, {1, 2, 191}, 3},
        DecodeCase{"count_0_consumes_its_value", {0xC0, 7, 5}, 1, {5}, 1},
        DecodeCase{"count_63", {0xFF, 9, 4}, 64, Join(Repeat(9, 63), {4}), 64},
        DecodeCase{"high_value_only_as_run", {0xC1, 200, 0xC2, 0xC0}, 3, {200, 0xC0, 0xC0}, 3},
        DecodeCase{"short_data_leaves_the_rest", {0xC2, 3}, 4, {3, 3, 0xEE, 0xEE}, 2},
        DecodeCase{"surplus_bytes_ignored", {1, 2, 3, 4}, 2, {1, 2}, 2},
        DecodeCase{"surplus_run_cut_at_the_end", {1, 0xC5, 7, 0xC3, 8}, 3, {1, 7, 7}, 3},
        DecodeCase{"final_run_code_stores_nothing", {1, 0xC3}, 4, {1, 0xEE, 0xEE, 0xEE}, 1},
        DecodeCase{"lone_run_code", {0xFF}, 2, {0xEE, 0xEE}, 0},
        DecodeCase{"no_pixels", {0xC4, 1, 2}, 0, {}, 0},
        DecodeCase{"no_data", {}, 2, {0xEE, 0xEE}, 0}),
    [](const auto& p) { return std::string(p.param.name); });

class LoadPictureTest : public ::testing::Test {
 protected:
  LoadPictureTest() : machine_(Settings(scratch_)) {}
  static pc::MachineSettings Settings(const ScratchDir& dir) {
    pc::MachineSettings settings = TestMachine::DefaultSettings();
    settings.dos_directory = dir.path();
    return settings;
  }
  // Loads name; returns the exit code, or -1 when it returned.
  int Load(const std::string& name, Picture& picture) {
    try {
      LoadPicture(name, picture);
    } catch (const runtime::ProgramExit& exit) {
      return exit.code;
    }
    return -1;
  }

  ScratchDir scratch_;
  TestMachine machine_;
};

TEST_F(LoadPictureTest, WindowRunsAcrossRowsAndThePaletteAtTheEnd) {
  // Window (10, 20)-(13, 21): 4 x 2. The first run crosses the row end; the byte before the
  // palette is not the usual marker and the data's last byte looks like one.
  const Palette palette = Ramp(5);
  scratch_.Write("a.pcx", RawPcx(10, 20, 13, 21, {0xC6, 3, 1, 0x0C}, palette, 0x00));
  Picture picture;
  ASSERT_EQ(Load("a.pcx", picture), -1);
  EXPECT_EQ(picture.width, 4);
  EXPECT_EQ(picture.height, 2);
  EXPECT_EQ(Bytes(picture.pixels.begin(), picture.pixels.end()),
            (Bytes{3, 3, 3, 3, 3, 3, 1, 0x0C}));
  EXPECT_EQ(picture.palette, palette);
  // Only the pixel block stays allocated: the data block went back to the heap.
  EXPECT_EQ(runtime::FreeHeapBytes(), 600'000u - 8u);
}

TEST_F(LoadPictureTest, FullScreenPictureAtTheOrigin) {
  Image image{320, 200, Bytes(64000), Ramp(1)};
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<uint8_t>(i * 7 / 13);
  scratch_.Write("full.pcx", EncodePcx(image));
  Picture picture;
  ASSERT_EQ(Load("FULL.PCX", picture), -1);
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.height, 200);
  EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), picture.pixels.begin(),
                         picture.pixels.end()));
}

TEST_F(LoadPictureTest, SurplusDataAndAFinalRunCodeStayInsideThePicture) {
  // 3 x 1: a run of 5 into 3 pixels, then more data; then a file whose last data byte is a
  // run code, whose value would be the marker.
  const Palette palette = Ramp(9);
  scratch_.Write("surplus.pcx", RawPcx(0, 0, 2, 0, {0xC5, 7, 1, 2, 3}, palette));
  scratch_.Write("final.pcx", RawPcx(0, 0, 2, 0, {5, 0xC2}, palette));
  Picture surplus, final_code;
  ASSERT_EQ(Load("surplus.pcx", surplus), -1);
  ASSERT_EQ(Load("final.pcx", final_code), -1);
  EXPECT_EQ(Bytes(surplus.pixels.begin(), surplus.pixels.end()), (Bytes{7, 7, 7}));
  EXPECT_EQ(Bytes(final_code.pixels.begin(), final_code.pixels.end()), (Bytes{5, 0, 0}));
  EXPECT_EQ(surplus.palette, palette);
  EXPECT_EQ(final_code.palette, palette);
}

TEST_F(LoadPictureTest, MissingFileWritesItsLineAndEnds69) {
  Picture picture;
  EXPECT_EQ(Load("tausta.pcx", picture), 69);
  EXPECT_EQ(vurmat::testing::ScreenRow(machine_.machine(), 1).substr(0, 16), "FILE NOT FOUND! ");
}

struct BadFile {
  const char* name;
  size_t bytes;  // of a valid 4 x 2 file, cut to this length (0: not cut)
  size_t data_bytes;
  int exit_code;
  const char* line;
};

class BadFileTest : public LoadPictureTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, EndsWithTheRunTimeError) {
  const BadFile& c = GetParam();
  Bytes file = RawPcx(0, 0, 3, 1, Bytes(c.data_bytes, 1), Ramp(2));
  if (c.bytes > 0) file.resize(c.bytes);
  scratch_.Write("bad.pcx", file);
  Picture picture;
  EXPECT_EQ(Load("bad.pcx", picture), c.exit_code);
  EXPECT_NE(ScreenText(machine_.machine()).find(c.line), std::string::npos)
      << ScreenText(machine_.machine());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileTest,
    ::testing::Values(BadFile{"header_cut", 50, 8, 100, "Run-time error 100"},
                      BadFile{"no_room_for_a_palette", 600, 8, 100, "Run-time error 100"},
                      BadFile{"one_byte_short_of_a_palette", 896, 0, 100, "Run-time error 100"},
                      BadFile{"data_beyond_one_heap_block", 0, 70'000, 203, "Run-time error 203"}),
    [](const auto& p) { return std::string(p.param.name); });

// The reference decoder reads our files to the same colours as LoadPicture with the file's
// own palette: the synthetic pictures, one saved away from the origin, and the show's data.
class ReferenceDecoderTest : public LoadPictureTest {
 protected:
  void ExpectSameColours(const std::filesystem::path& dir, const std::string& name) {
    SCOPED_TRACE(name);
    pc::MachineSettings settings = TestMachine::DefaultSettings();
    settings.dos_directory = dir;
    TestMachine machine(settings);
    Picture picture;
    ASSERT_EQ(Load(name, picture), -1);
    const Bytes reference = ReferenceRgb(dir / name);
    ASSERT_EQ(reference.size(), size_t{picture.width} * picture.height * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
      const uint8_t p = picture.pixels[i];
      for (size_t c = 0; c < 3; ++c)
        ASSERT_EQ(reference[i * 3 + c], picture.palette[p * 3 + c])
            << "pixel " << i % picture.width << "," << i / picture.width;
    }
  }
};

TEST_F(ReferenceDecoderTest, SyntheticPicturesDecodeAlike) {
  if (ReferenceDecoder().empty()) GTEST_SKIP() << "ImageMagick is not installed";
  const std::array<Image, 6> show = SyntheticShow();
  WriteShow(scratch_, show);
  scratch_.Write("offset.pcx", EncodePcx(show[3], 100, 37));
  for (const std::string& name : kShowFiles) ExpectSameColours(scratch_.path(), name);
  ExpectSameColours(scratch_.path(), "offset.pcx");
}

TEST_F(ReferenceDecoderTest, ShowDataDecodesAlike) {
  if (ReferenceDecoder().empty()) GTEST_SKIP() << "ImageMagick is not installed";
  for (const std::string& name : kShowFiles)
    if (!std::filesystem::exists(std::filesystem::path(VURMAT_TEST_DATA_DIR) / name))
      GTEST_SKIP() << name << " is not in data/ yet";
  for (const std::string& name : kShowFiles) ExpectSameColours(VURMAT_TEST_DATA_DIR, name);
}

}  // namespace
}  // namespace vurmat::gfx::testing
