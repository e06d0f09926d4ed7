/*
 * Tests the graphics code on an emulated machine: loading and releasing pictures, palette writes,
 * frame copies, sprite clipping and timed presentation. ShowFixture supplies the machine, the
 * source images and the recorded frame times and snapshots, while the plain DrawSprite tests need
 * nothing but memory. Expected results are worked out here, by DacOf, Composed and the loop in
 * DrawSpriteTest, and then compared with what the code under test left in video memory, the DAC or
 * the heap.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gfx/graphics.h"
#include "intro/video_modes.h"
#include "pc/taps/io_trace.h"
#include "runtime/exit.h"
#include "runtime/heap.h"
#include "show_fixture.h"

namespace vurmat::gfx::testing {
namespace {

using vurmat::testing::ScreenText;

// The DAC contents that a palette of 8-bit triples gives: each byte shifted right by two.
std::array<uint8_t, 768> DacOf(const Palette& palette) {
  std::array<uint8_t, 768> dac{};
  // The DAC holds six bits per colour, so 255 becomes 63 and 3 becomes 0.
  for (size_t i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>(palette[i] >> 2);
  return dac;
}

// Copies the pixels into a container of their own, so they can be compared with the fixture's
// images as whole values.
Bytes PixelsOf(const Picture& picture) {
  return Bytes(picture.pixels.begin(), picture.pixels.end());
}

class GraphicsTest : public ShowFixture {};

TEST_F(GraphicsTest, LoadGraphicsLoadsTheSixPicturesThenSetsMode13AndThePalette) {
  Load();
  const pc::Machine& m = machine();
  EXPECT_EQ(m.vga().mode(), pc::VideoMode::kGraphics320x200);
  // Six pictures are loaded, but the palette on show must be that of picture 4.
  EXPECT_EQ(m.vga().dac().palette(), DacOf(images_[4].palette));
  const auto& requests = machine().files().open_requests();
  // Comparing the whole list fixes the order of the opens and also rules out extra or repeated
  // ones.
  EXPECT_EQ(std::vector<std::string>(requests.begin(), requests.end()),
            std::vector<std::string>(kShowFiles.begin(), kShowFiles.end()));
  // Starts with the back buffer of 320 x 200 bytes, which is already a multiple of 8.
  uint32_t used = 64000;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(graphics_globals.Pictures[i].width, images_[i].width);
    EXPECT_EQ(graphics_globals.Pictures[i].height, images_[i].height);
    EXPECT_EQ(PixelsOf(graphics_globals.Pictures[i]), images_[i].pixels);
    EXPECT_EQ(graphics_globals.Pictures[i].palette, images_[i].palette);
    // Repeats the rounding that AllocBlock applies: a picture of 61 pixels takes 64 bytes from the
    // heap.
    used += static_cast<uint32_t>((images_[i].pixels.size() + 7) / 8 * 8);
  }
  EXPECT_EQ(graphics_globals.BackBuffer.size(), 64000u);
  EXPECT_EQ(graphics_globals.GlyphMap['x'], 23);  // the map is filled (checked in full elsewhere)
  EXPECT_EQ(runtime::FreeHeapBytes(), kHeapBytes - used);
  FreeGraphics();
  EXPECT_EQ(runtime::FreeHeapBytes(), kHeapBytes);
  EXPECT_TRUE(graphics_globals.BackBuffer.empty());
  FreeGraphics();  // nothing left to release: no second release of any block
  EXPECT_EQ(runtime::FreeHeapBytes(), kHeapBytes);
}

TEST_F(GraphicsTest, ShowDataFitsTheHeapWithRoomForTheModule) {
  const std::filesystem::path data = VURMAT_TEST_DATA_DIR;
  for (const std::string& name : kShowFiles)
    if (!std::filesystem::exists(data / name)) GTEST_SKIP() << name << " is not in data/ yet";
  // Switches to the show's own files, so it has to come before Load.
  Start(data);
  Load();
  const uint32_t left = runtime::FreeHeapBytes();
  const uint32_t largest = runtime::LargestFreeBlock();
  RecordProperty("heap_left_bytes", std::to_string(left));
  // The module's samples and patterns live in the heap too (on the Sound Blaster path).
  uint32_t module_bytes = 150'000;
  // If the module file is absent, the 150,000 bytes above stand as the estimate.
  if (std::filesystem::exists(data / "off2.mod"))
    module_bytes = static_cast<uint32_t>(std::filesystem::file_size(data / "off2.mod"));
  EXPECT_GT(left, module_bytes + 16'384) << "heap left " << left;
  // The free total could be split into small spans, so this separately checks that one block of
  // the maximum size can still be allocated.
  EXPECT_GE(largest, 65'528u);
  EXPECT_EQ(graphics_globals.Pictures[0].width, 690);
  EXPECT_GE(graphics_globals.Pictures[0].height, 31);
  for (int i : {1, 2}) {
    EXPECT_EQ(graphics_globals.Pictures[i].width, 320);
    EXPECT_EQ(graphics_globals.Pictures[i].height, 200);
  }
}

// Counts the calls and then performs the real mode switch. The counter outlives a test, so each
// case sets it to zero before loading.
int mode13_calls = 0;
void CountedMode13() {
  ++mode13_calls;
  intro::SetMode13();
}

class MissingPictureTest : public ShowFixture, public ::testing::WithParamInterface<int> {};

// Runs once for each file, with that one left out. The load must stop there with exit code 69,
// before the screen has left text mode.
TEST_P(MissingPictureTest, EndsWith69InTextModeBeforeMode13) {
  const int missing = GetParam();
  ScratchDir dir;
  WriteShow(dir, images_, missing);
  Start(dir.path());
  mode13_calls = 0;
  // A value that is not the expected code, so a load that returns normally fails the check below.
  int code = -1;
  try {
    LoadGraphics(&CountedMode13);
  } catch (const runtime::ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 69);
  EXPECT_EQ(mode13_calls, 0);
  EXPECT_EQ(machine().vga().mode(), pc::VideoMode::kText80x25);
  EXPECT_NE(ScreenText(machine()).find("FILE NOT FOUND!"), std::string::npos);
  // The files before it were read, in order; none after it was asked for.
  const auto& requests = machine().files().open_requests();
  // The failed open is recorded as well: with file 2 missing there are three requests. The
  // assertion also guards the call to back() that follows.
  ASSERT_EQ(requests.size(), static_cast<size_t>(missing + 1));
  EXPECT_EQ(requests.back(), kShowFiles[missing]);
}

INSTANTIATE_TEST_SUITE_P(EachFile, MissingPictureTest, ::testing::Range(0, 6));

TEST_F(GraphicsTest, SetPaletteEntrySendsTheIndexThenSixBitColours) {
  pc::IoTrace trace;
  machine().set_trace(&trace);
  const uint8_t rgb[3] = {255, 3, 128};
  SetPaletteEntry(255, rgb);
  // The trace is a local object, so the machine must let go of it before the test ends.
  machine().set_trace(nullptr);
  std::vector<std::pair<uint16_t, uint16_t>> writes;
  // Keeps writes only, so port reads made along the way do not disturb the expected sequence.
  for (const pc::PortAccess& a : trace.accesses())
    if (a.direction == pc::PortDirection::kOut) writes.emplace_back(a.port, a.value);
  EXPECT_EQ(writes, (std::vector<std::pair<uint16_t, uint16_t>>{
                        {0x3C8, 255}, {0x3C9, 63}, {0x3C9, 0}, {0x3C9, 32}}));
}

TEST_F(GraphicsTest, ApplyPaletteRestoresTheDacAfterAModeSwitch) {
  Load();
  const auto shown = machine().vga().dac().palette();
  intro::SetTextMode();
  intro::SetMode13();
  // If the mode switch had left the palette alone, the checks after ApplyPalette would pass
  // without proving anything.
  ASSERT_NE(machine().vga().dac().palette(), shown);  // the BIOS default palette
  pc::IoTrace trace;
  machine().set_trace(&trace);
  ApplyPalette();
  machine().set_trace(nullptr);
  EXPECT_EQ(machine().vga().dac().palette(), shown);
  EXPECT_EQ(machine().vga().dac().palette(), DacOf(images_[4].palette));
  const std::vector<uint16_t> indices = trace.WritesTo(0x3C8);
  // One index write per colour, in ascending order, with three data writes each: 256 x 3 = 768.
  ASSERT_EQ(indices.size(), 256u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(indices[i], i);
  EXPECT_EQ(trace.WritesTo(0x3C9).size(), 768u);
}

TEST_F(GraphicsTest, ShowFrameCopiesTheWholeFrameAndLogsIt) {
  Bytes frame(64000);
  // The values run from 1 to 251 and are never 0, so an uncopied pixel stands out from blank
  // memory. The period does not divide the row width of 320, so a copy shifted by a row shows up
  // too.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i % 251 + 1);
  const int64_t before = now_ns();
  ShowFrame(frame);
  EXPECT_EQ(now_ns(), before);  // a memory copy: no bus time
  const auto screen = machine().vga().graphics_memory();
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), screen.begin()));
  EXPECT_EQ(screen[64000], 0);  // the rest of the 64 KB window is not touched
  // Exactly one frame is logged, at the time of the call.
  EXPECT_EQ(frame_ns(), std::vector<int64_t>{before});
}

// A 4 x 3 sprite with one transparent pixel and a 255.
struct SpriteCase {
  const char* name;
  int16_t x, y;
  int drawn;  // pixels stored
};

class DrawSpriteTest : public ::testing::TestWithParam<SpriteCase> {};

TEST_P(DrawSpriteTest, ClipsPerPixelAndLeavesColourZero) {
  const SpriteCase& c = GetParam();
  // The transparent pixel is the second of the top row and the 255 the third, so whether a case
  // keeps the transparent one decides its count.
  std::array<uint8_t, 12> sprite_pixels = {1, 0, 255, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Picture sprite;
  sprite.width = 4;
  sprite.height = 3;
  sprite.pixels = sprite_pixels;
  // 0xAA is not a colour of the sprite, so a byte that differs from it must have been stored by
  // DrawSprite.
  std::vector<uint8_t> memory(64000 + 64, 0xAA);  // the frame, then a guard
  DrawSprite(std::span<uint8_t>(memory.data(), 64000), c.x, c.y, sprite);
  int drawn = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Computed as int, so 32767 + 3 does not wrap back into the frame.
      const int fx = c.x + j, fy = c.y + i;
      if (fx < 0 || fx >= 320 || fy < 0 || fy >= 200) continue;
      const uint8_t p = sprite_pixels[i * 4 + j];
      EXPECT_EQ(memory[fy * 320 + fx], p == 0 ? 0xAA : p) << j << "," << i;
      if (p != 0) ++drawn;
    }
  }
  EXPECT_EQ(drawn, c.drawn);
  // Counts the changed bytes in the whole buffer, which catches stray stores that the loop above
  // does not visit.
  EXPECT_EQ(64000 + 64 - std::count(memory.begin(), memory.end(), uint8_t{0xAA}), c.drawn);
  for (size_t i = 64000; i < memory.size(); ++i)
    ASSERT_EQ(memory[i], 0xAA) << "store past the frame";
}

// The counts leave out the transparent pixel where it falls inside the frame: right_cut keeps two
// columns of three rows, 6 pixels, and stores 5, while left_cut loses that pixel to the clipping
// and stores all 6 that remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawSpriteTest,
    ::testing::Values(SpriteCase{"inside", 0, 0, 11}, SpriteCase{"left_cut", -2, 0, 6},
                      SpriteCase{"right_cut", 318, 5, 5}, SpriteCase{"top_cut", 10, -1, 8},
                      SpriteCase{"bottom_cut", 10, 198, 7}, SpriteCase{"last_pixel", 319, 199, 1},
                      SpriteCase{"outside_left", -4, 0, 0}, SpriteCase{"outside_right", 320, 0, 0},
                      SpriteCase{"outside_top", 0, -3, 0}, SpriteCase{"outside_bottom", 0, 200, 0},
                      SpriteCase{"far_negative", -32768, -32768, 0},
                      SpriteCase{"far_positive", 32767, 32767, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DrawSprite, ASpriteLargerThanTheFrameFillsItExactly) {
  std::vector<uint8_t> sprite_pixels(330 * 210, 255);
  Picture sprite;
  sprite.width = 330;
  sprite.height = 210;
  sprite.pixels = sprite_pixels;
  std::vector<uint8_t> memory(64000 + 64, 0);
  // From (-5, -5) the sprite reaches column 324 and row 204, so it overhangs the frame by five
  // pixels on each side.
  DrawSprite(std::span<uint8_t>(memory.data(), 64000), -5, -5, sprite);
  EXPECT_EQ(std::count(memory.begin(), memory.end(), uint8_t{255}), 64000);
  EXPECT_EQ(std::count(memory.begin() + 64000, memory.end(), uint8_t{0}), 64);
}

TEST_F(GraphicsTest, PresentAndWaitWithAKeyWaitingShowsTheFrameWaitsThenShutsDown) {
  Load();
  // Each row is filled with its own number, 0 to 199, so a row out of place would be noticed.
  for (size_t i = 0; i < 64000; ++i) graphics_globals.BackBuffer[i] = static_cast<uint8_t>(i / 320);
  // The copy is needed because the shutdown releases the back buffer before the comparison below.
  const Bytes frame(graphics_globals.BackBuffer.begin(), graphics_globals.BackBuffer.end());
  machine().PressKey(pc::Key{'q', 0x10});
  const int64_t start = now_ns();
  int code = -1;
  try {
    PresentAndWait();
  } catch (const runtime::ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(frame_ns(), std::vector<int64_t>{start});
  // The waiting key does not shorten the wait: the program ends only after the full 900 ms.
  EXPECT_EQ(end_ns_ - start, 900'000'000);
  // 900 ms at 70 Hz is 63 refreshes; the bound of 60 leaves a little slack.
  ASSERT_GE(snapshots().size(), 60u);  // 900 ms at 70 Hz
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), snapshots().back().pixels.begin()));
  EXPECT_EQ(machine().vga().mode(), pc::VideoMode::kText80x25);
  EXPECT_NE(ScreenText(machine()).find("piti olla liikennevalot."), std::string::npos);
  EXPECT_TRUE(machine().KeyWaiting());              // the key is left unread
  EXPECT_EQ(runtime::FreeHeapBytes(), kHeapBytes);  // Shutdown freed the graphics
}

TEST_F(GraphicsTest, PresentAndWaitWithoutAKeyReturnsAfter900Ms) {
  Load();
  const int64_t start = now_ns();
  PresentAndWait();
  EXPECT_EQ(now_ns() - start, 900'000'000);
  // Still -1, so the program did not end during the call.
  EXPECT_EQ(end_ns_, -1);
}

struct OverlayCase {
  int picture;
  int16_t x, y;
};

// Shared by both overlay tests, which differ in where the background and sprite pixels come from:
// the fixture's images or the loaded show files.
class ShowOverlayTest : public ShowFixture, public ::testing::WithParamInterface<OverlayCase> {
 protected:
  // Picture 2 with the sprite's nonzero pixels laid over it where they fall in the frame.
  static Bytes Composed(const Bytes& background, const Bytes& sprite, int width, int height, int x,
                        int y) {
    Bytes frame = background;
    for (int row = 0; row < height; ++row) {
      const int fy = y + row;
      if (fy < 0 || fy >= 200) continue;
      for (int column = 0; column < width; ++column) {
        const int fx = x + column;
        const uint8_t p = sprite[static_cast<size_t>(row) * width + column];
        // Clips pixel by pixel and skips colour 0, so the background shows through there.
        if (fx >= 0 && fx < 320 && p != 0) frame[static_cast<size_t>(fy) * 320 + fx] = p;
      }
    }
    return frame;
  }

  // ShowOverlay gets the loaded picture, while the expected frame is composed from the pixels
  // passed in, which for the synthetic show have not been through the loader.
  void ExpectOverlay(const Bytes& background, const Bytes& sprite, int width, int height) {
    const OverlayCase& c = GetParam();
    const int64_t start = now_ns();
    ShowOverlay(graphics_globals.Pictures[c.picture], c.x, c.y);
    EXPECT_EQ(now_ns() - start, 900'000'000);
    EXPECT_EQ(frame_ns(), std::vector<int64_t>{start});
    // Stops the test here if nothing was recorded, because back() on an empty list is undefined.
    ASSERT_FALSE(snapshots().empty());
    const Bytes expected = Composed(background, sprite, width, height, c.x, c.y);
    const Bytes shown(snapshots().back().pixels.begin(), snapshots().back().pixels.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(snapshots().back().dac, machine().vga().dac().palette());
  }
};

TEST_P(ShowOverlayTest, SyntheticShowFrameIsPicture2WithTheSpriteOver) {
  Load();
  const OverlayCase& c = GetParam();
  const Image& sprite = images_[c.picture];
  ExpectOverlay(images_[2].pixels, sprite.pixels, sprite.width, sprite.height);
}

TEST_P(ShowOverlayTest, ShowDataFrameIsPicture2WithTheSpriteOver) {
  const std::filesystem::path data = VURMAT_TEST_DATA_DIR;
  for (const std::string& name : kShowFiles)
    if (!std::filesystem::exists(data / name)) GTEST_SKIP() << name << " is not in data/ yet";
  Start(data);
  Load();
  // No separate source images exist for the show files, so the loaded pictures serve as the
  // reference and this case checks the composition rather than the loading.
  const Picture& sprite = graphics_globals.Pictures[GetParam().picture];
  ExpectOverlay(PixelsOf(graphics_globals.Pictures[2]), PixelsOf(sprite), sprite.width,
                sprite.height);
}

// Test names are built from the picture number alone, so a second position for the same picture
// would need a different naming scheme to keep the names unique.
INSTANTIATE_TEST_SUITE_P(ScriptPositions, ShowOverlayTest,
                         ::testing::Values(OverlayCase{3, 66, 15}, OverlayCase{4, 40, 75},
                                           OverlayCase{5, 76, 15}),
                         [](const auto& p) { return "picture" + std::to_string(p.param.picture); });

}  // namespace
}  // namespace vurmat::gfx::testing
