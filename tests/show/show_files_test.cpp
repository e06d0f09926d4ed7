#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/headless/frame_snapshots.h"
#include "host/headless/headless_front_end.h"
#include "host/picture/png_file.h"
#include "pc/vga/frame_snapshot.h"

namespace vurmat::host {
namespace {

namespace fs = std::filesystem;

// A folder of this process's own, so that runs side by side do not share it.
fs::path FreshDir(const std::string& name) {
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("vurmat_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::unique_ptr<pc::FrameSnapshot> GraphicsFrame(int64_t at_ns, uint8_t index, uint8_t red6) {
  auto frame = std::make_unique<pc::FrameSnapshot>();
  frame->at_ns = at_ns;
  frame->mode = pc::VideoMode::kGraphics320x200;
  frame->pixels.fill(index);
  frame->dac[index * 3] = red6;
  return frame;
}

// Each chosen time gets the frame whose retrace began last at or before it; a time before the
// first frame or after the end of the run gets no file and makes Finish fail.
TEST(FrameSnapshots, WriteTheFrameShownAtEachChosenTime) {
  const fs::path dir = FreshDir("snapshots");
  FrameSnapshots snapshots(dir, {0.030, 0.005, 0.024, 0.050, 0.5});
  snapshots.OnFrame(*GraphicsFrame(10'000'000, 1, 0x10));
  snapshots.OnFrame(*GraphicsFrame(24'000'000, 2, 0x20));
  snapshots.OnFrame(*GraphicsFrame(38'000'000, 3, 0x30));
  EXPECT_FALSE(snapshots.Finish(100'000'000));
  const auto red_at = [&](const char* name) -> int {
    const auto image = picture::ReadPng(dir / name, nullptr);
    if (!image) return -1;
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->height, 200);
    return image->At(0, 0).r;
  };
  EXPECT_EQ(red_at("frame-0000.024s.png"), pc::Dac6To8(0x20));
  EXPECT_EQ(red_at("frame-0000.030s.png"), pc::Dac6To8(0x20));
  EXPECT_EQ(red_at("frame-0000.050s.png"), pc::Dac6To8(0x30));
  EXPECT_FALSE(fs::exists(dir / "frame-0000.005s.png"));
  EXPECT_FALSE(fs::exists(dir / "frame-0000.500s.png"));
  fs::remove_all(dir);
}

// The headless run with --trace-events and --frames: one event a line in its format, the
// show's last event Shutdown's text mode; pictures of a slide and of the fish scene.
TEST(HeadlessShowFiles, EventTraceAndSnapshotsOfAWholeShow) {
  const fs::path dir = FreshDir("show_files");
  Options options;
  options.front_end = FrontEnd::kHeadless;
  options.keys = "0";
  options.clock = "1999-12-31 12:00:00";
  options.data_dir = VURMAT_SHOW_DATA_DIR;
  options.trace_events_path = (dir / "events.txt").string();
  options.frames_dir = (dir / "frames").string();
  options.snapshot_times_s = {6.2, 30.0};
  ::testing::internal::CaptureStdout();
  const int code = RunHeadless(options);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "Tässä lopussakin piti olla liikennevalot.\n");

  std::ifstream events(dir / "events.txt");
  // "<seconds>.<9 digits> <kind>[ <detail>]"
  const auto well_formed = [](const std::string& text) {
    const size_t dot = text.find('.');
    const size_t space = text.find(' ');
    if (dot == std::string::npos || dot == 0 || space != dot + 10) return false;
    for (size_t i = 0; i < space; ++i)
      if (i != dot && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    const std::string kind = text.substr(space + 1, text.find(' ', space + 1) - space - 1);
    for (const char* k : {"frame", "mode", "scene-start", "scene-end", "slide", "overlay", "wait"})
      if (kind == k) return true;
    return false;
  };
  std::string line, last;
  int lines = 0, slides = 0;
  while (std::getline(events, line)) {
    ++lines;
    EXPECT_TRUE(well_formed(line)) << line;
    if (line.find(" slide slot ") != std::string::npos ||
        line.find(" slide text ") != std::string::npos)
      ++slides;
    last = line;
  }
  EXPECT_GT(lines, 700);
  EXPECT_EQ(slides, 64);
  EXPECT_EQ(last.substr(last.find(' ')), " mode 03h");

  const auto slide = picture::ReadPng(dir / "frames" / "frame-0006.200s.png", nullptr);
  const auto fish = picture::ReadPng(dir / "frames" / "frame-0030.000s.png", nullptr);
  ASSERT_TRUE(slide && fish);
  EXPECT_EQ(slide->width, 320);
  EXPECT_EQ(fish->width, 720);
  EXPECT_EQ(fish->height, 400);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vurmat::host
