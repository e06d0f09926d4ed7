#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/headless/frame_snapshots.h"
#include "host/headless/headless_front_end.h"
#include "host/key_script.h"
#include "host/picture/png_file.h"
#include "host/picture/sharp_scale.h"
#include "host/record/frame_timing.h"
#include "pc/vga/vga.h"
#include "read_back.h"

namespace vurmat::host::record {
namespace {

namespace fs = std::filesystem;

// The VGA's frame period, 800 x 449 dots at 25.175 MHz, in ms.
constexpr double kFramePeriodMs = 800.0 * 449 / 25'175'000 * 1000;

fs::path FreshDir(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("vurmat_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

CommandRun Vurmat(const std::string& args) {
  return RunCommand(std::string(VURMAT_EXECUTABLE) + " --headless --clock '1999-12-31 12:00:00' " +
                    args);
}

// The virtual time of the trace's last event (Shutdown's text mode), in ns.
int64_t LastEventNs(const fs::path& events) {
  std::ifstream in(events);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  return std::llround(std::stod(last.substr(0, last.find(' '))) * 1e9);
}

// A Matroska DURATION tag, "HH:MM:SS.nnnnnnnnn", in seconds.
double TagSeconds(const std::string& tag) {
  int h = 0, m = 0;
  double sec = 0;
  std::sscanf(tag.c_str(), "%d:%d:%lf", &h, &m, &sec);
  return h * 3600 + m * 60 + sec;
}

// The samples of a WAV file's data chunk.
std::vector<int16_t> WavSamples(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t data = bytes.find("data");
  if (data == std::string::npos || data + 8 > bytes.size()) return {};
  std::vector<int16_t> samples((bytes.size() - data - 8) / 2);
  std::memcpy(samples.data(), bytes.data() + data + 8, samples.size() * 2);
  return samples;
}

// The VGA frame a --snapshot-at time shows: the last whose retrace began at or before it.
int64_t FrameAt(double t_s) {
  const auto t_ns = static_cast<int64_t>(std::llround(t_s * 1e9));
  int64_t n = 0;
  while (pc::RetraceStartNs(n + 1) <= t_ns) ++n;
  return n;
}

struct Case {
  const char* name;
  const char* args;
  const char* codec;
  int width;
  int height;
  const char* sample_aspect;
  bool lossless;
};

// A short show with SB music (the dialog's text screen, then a slide; x ends it at 8 s)
// recorded headless and read back by ffprobe and ffmpeg: one packet for every VGA frame at
// its own period from power-on to the frame that first shows the closing screen, 4:3, one
// audio stream as long as the picture, the --wav output sample for sample and silence after
// it; lossless pictures equal the frame snapshots scaled sharp.
TEST(Recording, ShortShowReadBack) {
  const Case cases[] = {
      {"ffv1", "--record-size 640x480", "ffv1", 640, 480, "1:1", true},
      {"raw", "--record-raw --record-audio pcm", "ffv1", 2880, 400, "5:27", true},
      {"h264", "--record-codec h264 --record-size 640x480", "h264", 640, 480, "1:1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = FreshDir(std::string("recording_") + c.name);
    const fs::path video = dir / "show.mkv";
    const CommandRun run =
        Vurmat("--keys 's2<Enter><at 8s>x' --wav " + Quoted(dir / "show.wav") + " --trace-events " +
               Quoted(dir / "events.txt") + " --frames " + Quoted(dir) +
               " --snapshot-at 2,7.5,end --record " + Quoted(video) + " " + c.args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const auto v = StreamInfo(video, "v");
    EXPECT_EQ(v.at("codec_name"), c.codec);
    EXPECT_EQ(v.at("width"), std::to_string(c.width));
    EXPECT_EQ(v.at("height"), std::to_string(c.height));
    EXPECT_EQ(v.at("sample_aspect_ratio"), c.sample_aspect);
    EXPECT_EQ(v.at("display_aspect_ratio"), "4:3");
    int num = 0, den = 1;
    std::sscanf(v.at("r_frame_rate").c_str(), "%d/%d", &num, &den);
    EXPECT_NEAR(static_cast<double>(num) / den, 1000 / kFramePeriodMs, 1e-5);

    // Frame n at n periods (Matroska keeps milliseconds); the last is the first frame whose
    // retrace comes after the run's end, which a run of the machine alone measures (the
    // progress line's total) and which follows Shutdown's last event at once.
    Options options;
    options.keys = "s2<Enter><at 8s>x";
    const int64_t end_ns = MeasureRunNs(options, *ParseCivilTime("1999-12-31 12:00:00"));
    EXPECT_GE(end_ns, LastEventNs(dir / "events.txt"));
    EXPECT_LT(end_ns, LastEventNs(dir / "events.txt") + 1'000'000);
    int64_t last = 0;
    while (pc::RetraceStartNs(last) <= end_ns) ++last;
    const std::vector<int64_t> times = VideoPacketTimesMs(video);
    ASSERT_EQ(static_cast<int64_t>(times.size()), last + 1);
    std::vector<int64_t> sorted = times;
    std::sort(sorted.begin(), sorted.end());  // H.264 sends B-frames after their references
    for (size_t n = 0; n < sorted.size(); ++n)
      ASSERT_EQ(sorted[n], std::llround(static_cast<double>(n) * kFramePeriodMs)) << n;

    EXPECT_EQ(CountStreams(video), 2);
    const auto a = StreamInfo(video, "a");
    EXPECT_EQ(a.at("sample_rate"), "44100");
    EXPECT_EQ(a.at("channels"), "2");
    // The container keeps each stream's end to the millisecond.
    EXPECT_NEAR(TagSeconds(a.at("TAG:DURATION")), TagSeconds(v.at("TAG:DURATION")), 0.0011);
    const std::vector<int16_t> sound = DecodedSound(video);
    EXPECT_EQ(static_cast<int64_t>(sound.size() / 2), AudioFrameAtVgaFrame(last + 1));
    const std::vector<int16_t> wav = WavSamples(dir / "show.wav");
    ASSERT_LE(wav.size(), sound.size());
    EXPECT_GT(*std::max_element(wav.begin(), wav.end()), 1000);  // the music plays
    EXPECT_TRUE(std::equal(wav.begin(), wav.end(), sound.begin()));
    EXPECT_TRUE(std::all_of(sound.begin() + static_cast<ptrdiff_t>(wav.size()), sound.end(),
                            [](int16_t x) { return x == 0; }));
    // The tap stops with the run, within the last frame's period or just before it.
    EXPECT_LT((sound.size() - wav.size()) / 2, static_cast<size_t>(AudioFrameAtVgaFrame(2)));

    if (c.lossless) {
      const int64_t text = FrameAt(2.0), slide = FrameAt(7.5);
      const auto pictures = DecodedFrames(video, {text, slide, last});
      ASSERT_EQ(pictures.size(), 3u);
      const char* files[] = {"frame-0002.000s.png", "frame-0007.500s.png",
                             FrameSnapshots::kEndFileName};
      for (int i = 0; i < 3; ++i) {
        const auto png = picture::ReadPng(dir / files[i], nullptr);
        ASSERT_TRUE(png) << files[i];
        EXPECT_EQ(png->width, i == 1 ? 320 : 720) << files[i];
        EXPECT_TRUE(picture::ScaleSharp(*png, c.width, c.height).rgb == pictures[i]) << files[i];
      }
    }
    fs::remove_all(dir);
  }
}

// An existing file stays as it was without --force; a missing folder, a full disk and a
// file-size limit are one line and exit code 1, and what was written before is still
// readable.
TEST(Recording, ExistingFilesAndWriteFailures) {
  const fs::path dir = FreshDir("recording_failures");
  const fs::path video = dir / "show.mkv";
  const std::string keys = "--keys '0<at 7s>x' --record-size 64x48 --record ";
  { std::ofstream(video) << "kept"; }
  CommandRun run = Vurmat(keys + Quoted(video));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "vurmat: " + video.string() + " exists; --force replaces it\n");
  std::stringstream kept;
  kept << std::ifstream(video).rdbuf();
  EXPECT_EQ(kept.str(), "kept");
  EXPECT_EQ(Vurmat(keys + Quoted(video) + " --force").exit_code, 0);
  EXPECT_EQ(StreamInfo(video, "v").at("codec_name"), "ffv1");

  run = Vurmat(keys + Quoted(dir / "missing" / "show.mkv"));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "vurmat: cannot write " + (dir / "missing" / "show.mkv").string() +
                         ": No such file or directory\n");

  run = Vurmat(keys + "/dev/full --force");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "vurmat: cannot write /dev/full: No space left on device\n");

  // A file-size limit (in the shell's blocks of 512 or 1024 bytes) as a disk that fills up;
  // the shell ignores the signal, so the write fails with EFBIG.
  const fs::path cut = dir / "cut.mkv";
  run = RunCommand("trap '' XFSZ; ulimit -f 300; " + std::string(VURMAT_EXECUTABLE) +
                   " --headless --keys '0<at 7s>x' --record-size 640x480 --record " + Quoted(cut));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "vurmat: cannot write " + cut.string() + ": File too large\n");
  EXPECT_GE(fs::file_size(cut), 150u * 1024);
  const std::vector<int64_t> times = VideoPacketTimesMs(cut);
  EXPECT_GT(times.size(), 10u);
  EXPECT_EQ(DecodedFrames(cut, {0, 5}).size(), 2u);
  fs::remove_all(dir);
}

// FFmpeg comes only with the recorder module: the program alone links none of it, runs
// without the module beside it as before, and a recording then fails with one line and exit
// code 1, leaving no file.
TEST(Recording, ProgramWithoutTheModule) {
  const CommandRun libraries = RunCommand("ldd " + std::string(VURMAT_EXECUTABLE));
  ASSERT_EQ(libraries.exit_code, 0);
  EXPECT_EQ(libraries.out.find("libav"), std::string::npos) << libraries.out;

  const fs::path dir = FreshDir("recording_no_module");
  const fs::path alone = dir / "vurmat";
  fs::copy_file(VURMAT_EXECUTABLE, alone);
  const std::string play =
      " --headless --play " VURMAT_DATA_DIR "/off2.mod --device sb --seconds 2 --wav ";
  ASSERT_EQ(RunCommand(Quoted(alone) + play + Quoted(dir / "alone.wav")).exit_code, 0);
  ASSERT_EQ(RunCommand(VURMAT_EXECUTABLE + play + Quoted(dir / "beside.wav")).exit_code, 0);
  const auto bytes = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(bytes(dir / "alone.wav"), bytes(dir / "beside.wav"));
  EXPECT_GT(bytes(dir / "alone.wav").size(), 2u * 44100 * 4);

  const fs::path video = dir / "show.mkv";
  const CommandRun run =
      RunCommand(Quoted(alone) + " --headless --keys '0<at 1s>x' --record " + Quoted(video));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "vurmat: cannot record: " + (dir / "vurmat-record.so").string() +
                         ": cannot open shared object file: No such file or directory\n");
  EXPECT_FALSE(fs::exists(video));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vurmat::host::record
