/*
 * Checks which folder screenshots go to, how the pairs of files are numbered and what they hold,
 * and how large a window is chosen for a display. The folder and file tests work on real files in
 * a scratch folder that the fixture empties before and removes after each test, with a made-up
 * environment where one is needed. The window size test is arithmetic only.
 */
#include "host/window/screenshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "host/picture/png_file.h"
#include "host/window/presenter.h"

namespace vurmat::host::window {
namespace {

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so different tests can run side by side.
    dir_ = std::filesystem::temp_directory_path() /
           ("vurmat_shots_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by an aborted run would shift the numbering, so they go first.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  EnvLookup Env(std::map<std::string, std::string> values) {
    // The map is captured by copy, because the lookup outlives this call. A name that is not in it
    // counts as unset and never falls back to the real environment.
    return [values](const char* name) -> std::optional<std::string> {
      const auto found = values.find(name);
      if (found == values.end()) return std::nullopt;
      return found->second;
    };
  }
  std::filesystem::path dir_;
};

TEST_F(ScreenshotTest, DirectoryFollowsThePicturesFolder) {
  const auto pictures = dir_ / "Pictures";
  std::filesystem::create_directories(pictures);
  std::filesystem::create_directories(dir_ / ".config");
  std::ofstream(dir_ / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                     << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
  // From the environment first, then from user-dirs.dirs, else ./capture.
  EXPECT_EQ(ScreenshotDirectory(Env({{"XDG_PICTURES_DIR", pictures.string()}})),
            pictures / "vurmat");
  // HOME does two jobs here: it locates .config/user-dirs.dirs and replaces $HOME in the entry
  // found there.
  EXPECT_EQ(ScreenshotDirectory(Env({{"HOME", dir_.string()}})), pictures / "vurmat");
  EXPECT_EQ(ScreenshotDirectory(
                Env({{"HOME", "/nonexistent"}, {"XDG_CONFIG_HOME", (dir_ / ".config").string()}})),
            "capture");  // $HOME/Pictures of another home does not exist
  EXPECT_EQ(ScreenshotDirectory(Env({})), "capture");
  EXPECT_EQ(ScreenshotDirectory(Env({{"XDG_PICTURES_DIR", (dir_ / "missing").string()}})),
            "capture");
  // "$HOME/" alone switches the folder off.
  std::ofstream(dir_ / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/\"\n";
  // The home folder does exist in this case, so "capture" shows that the entry is ignored, not
  // that its folder is missing.
  EXPECT_EQ(ScreenshotDirectory(Env({{"HOME", dir_.string()}})), "capture");
}

TEST_F(ScreenshotTest, NumberedPairsNeverOverwrite) {
  auto frame = std::make_unique<pc::FrameSnapshot>();
  frame->mode = pc::VideoMode::kGraphics320x200;
  // Both sources describe the same red corner. Pixel 0 has colour index 4, whose red value is at 4
  // * 3 = 12 in the DAC; 63 is the 6-bit maximum and comes out as 255. The raw image holds that
  // red directly.
  frame->pixels[0] = 4;
  frame->dac[4 * 3] = 63;
  picture::RgbImage raw(320, 200);
  raw.Set(0, 0, picture::Rgb{255, 0, 0});
  const auto shots = dir_ / "vurmat";
  std::filesystem::create_directories(shots);
  // Only one file of pair 2 exists, which is enough to make the whole number unusable: the second
  // screenshot below becomes 3, so the two files of a pair always share a number.
  std::ofstream(shots / "vurmat-0002-4x3.png") << "someone else's";  // number 2 is taken
  std::string error;
  const auto first = SaveScreenshot(shots, *frame, raw, picture::Size{400, 300}, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(first->raw.filename(), "vurmat-0001.png");
  EXPECT_EQ(first->shown.filename(), "vurmat-0001-4x3.png");
  const auto second = SaveScreenshot(shots, *frame, raw, picture::Size{400, 300}, &error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(second->raw.filename(), "vurmat-0003.png");
  std::ifstream taken(shots / "vurmat-0002-4x3.png");
  std::string content;
  std::getline(taken, content);
  EXPECT_EQ(content, "someone else's");
  const auto shown = picture::ReadPng(first->shown, &error);
  ASSERT_TRUE(shown) << error;
  EXPECT_EQ(shown->width, 400);
  EXPECT_EQ(shown->height, 300);
  EXPECT_EQ(shown->At(0, 0), (picture::Rgb{255, 0, 0}));
  const auto back = picture::ReadPng(first->raw, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width, 320);
  EXPECT_EQ(back->At(0, 0), (picture::Rgb{255, 0, 0}));  // from the indices and the DAC
  // A folder that cannot be made is an error, not a crash.
  EXPECT_FALSE(SaveScreenshot("/proc/vurmat", *frame, raw, picture::Size{4, 3}, &error));
  EXPECT_FALSE(error.empty());
}

TEST(WindowSizeTest, FitsTheDisplayWithItsFrameInWholeMultiplesOf320x240) {
  // Scale 0 asks for the largest multiple that fits; any other value is used even when the window
  // is larger than the display.
  struct Case {
    int scale;
    picture::Size usable, frame, expected;
  };
  // The frame is taken off the usable area before dividing, and the smaller quotient wins. For
  // 1920x1053 with a 37-pixel title bar, 1016 / 240 gives 4 and 1920 / 320 gives 6, so the window
  // is 4 * 320 by 4 * 240. One pixel can cost a whole step: 2160 rows hold 9 times 240, 2159 only
  // 8.
  const Case cases[] = {
      {0, {1280, 1024}, {}, {1280, 960}},       // exactly as wide as the display
      {0, {1280, 1024}, {2, 25}, {960, 720}},   // a frame's two borders no longer fit
      {0, {1920, 1053}, {0, 37}, {1280, 960}},  // a panel and a title bar
      {0, {3840, 2160}, {}, {2880, 2160}},
      {0, {3840, 2160}, {0, 1}, {2560, 1920}},
      {0, {300, 200}, {}, {320, 240}},  // never smaller than 1x
      {2, {1920, 1080}, {}, {640, 480}},
      {5, {1280, 1024}, {}, {1600, 1200}},  // --scale is taken as asked
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowSize(c.scale, c.usable, c.frame), c.expected)
        << c.usable.width << "x" << c.usable.height << " frame " << c.frame.width << "x"
        << c.frame.height;
}

}  // namespace
}  // namespace vurmat::host::window
