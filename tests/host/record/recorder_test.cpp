#include "host/record/recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "base/exact_time.h"
#include "host/record/frame_timing.h"
#include "pc/taps/audio_tap.h"
#include "pc/vga/vga.h"
#include "read_back.h"

namespace vurmat::host::record {
namespace {

namespace fs = std::filesystem;

fs::path FreshFile(const std::string& name) {
  const fs::path path =
      fs::temp_directory_path() / ("vurmat_" + name + "_" + std::to_string(getpid()) + ".mkv");
  fs::remove(path);
  return path;
}

// VGA frame n: the whole screen in one colour of its own.
std::unique_ptr<pc::FrameSnapshot> Frame(int64_t n) {
  auto frame = std::make_unique<pc::FrameSnapshot>();
  frame->at_ns = pc::RetraceStartNs(n);
  frame->frame_number = static_cast<uint64_t>(n);
  frame->mode = pc::VideoMode::kGraphics320x200;
  frame->pixels.fill(1);
  frame->dac[3] = static_cast<uint8_t>(n % 64);
  frame->dac[4] = static_cast<uint8_t>(n * 7 % 64);
  frame->dac[5] = static_cast<uint8_t>(n * 13 % 64);
  return frame;
}
std::vector<uint8_t> FrameColour(int64_t n) {
  const auto f = Frame(n);
  return {pc::Dac6To8(f->dac[3]), pc::Dac6To8(f->dac[4]), pc::Dac6To8(f->dac[5])};
}
int16_t Left(int64_t tap_frame) {
  return static_cast<int16_t>(tap_frame % 20000);
}
int16_t Right(int64_t tap_frame) {
  return static_cast<int16_t>(-(tap_frame % 30000));
}

// A recording started mid-run: it begins with the first frame whose sound is still to come,
// its sound starts exactly at that frame's start, a skipped frame number repeats the picture
// before it, the final frame ends it, and the sound is as long as the picture (silence where
// the tap gave none), sample for sample what the tap gave.
TEST(Recorder, SoundIsLockedToThePictureAndAsLongAsIt) {
  for (const AudioCodec codec : {AudioCodec::kFlac, AudioCodec::kPcm}) {
    SCOPED_TRACE(codec == AudioCodec::kFlac ? "flac" : "pcm");
    RecordSettings settings;
    settings.path = FreshFile("recorder").string();
    settings.audio = codec;
    settings.width = 64;
    settings.height = 48;
    const int64_t frontier = AudioFrameAtVgaFrame(3) + 1;  // frame 3's sound has begun
    SetRecorderModulePath(VURMAT_RECORD_MODULE);
    std::string error;
    auto recorder = Recorder::Start(settings, frontier, &error);
    ASSERT_TRUE(recorder) << error;

    // The machine's order: audio flushed every 10 ms, frames at their retrace starts.
    int64_t tap_next = frontier;
    const auto flush_until = [&](int64_t at_ns) {
      const int64_t end = base::NsToCycles(pc::kAudioTapClock, at_ns);
      std::vector<int16_t> stereo;
      for (; tap_next < end; ++tap_next) {
        stereo.push_back(Left(tap_next));
        stereo.push_back(Right(tap_next));
      }
      if (!stereo.empty()) recorder->OnAudio(end - static_cast<int64_t>(stereo.size() / 2), stereo);
    };
    int64_t flush_ns = 10'000'000;  // the first flush after the frontier
    while (base::NsToCycles(pc::kAudioTapClock, flush_ns) <= frontier) flush_ns += 10'000'000;
    for (int64_t n = 3; n <= 40; ++n) {
      for (; flush_ns <= pc::RetraceStartNs(n); flush_ns += 10'000'000) flush_until(flush_ns);
      if (n != 20) recorder->OnFrame(*Frame(n));
    }
    flush_until(pc::RetraceStartNs(40) + 500'000);  // the run ends half a millisecond later
    ASSERT_TRUE(recorder->Finish(Frame(41).get())) << recorder->error();

    const fs::path file = settings.path;
    const std::vector<int64_t> times = VideoPacketTimesMs(file);
    ASSERT_EQ(times.size(), 38u);  // frames 4..41
    const auto pictures = DecodedFrames(file, {0, 15, 16, 37});
    ASSERT_EQ(pictures.size(), 4u);
    const auto colour = [](const std::vector<uint8_t>& rgb) {
      return std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3);
    };
    EXPECT_EQ(colour(pictures[0]), FrameColour(4));
    EXPECT_EQ(colour(pictures[1]), FrameColour(19));
    EXPECT_EQ(colour(pictures[2]), FrameColour(19));  // frame 20 never came
    EXPECT_EQ(colour(pictures[3]), FrameColour(41));

    const std::vector<int16_t> sound = DecodedSound(file);
    const int64_t first = AudioFrameAtVgaFrame(4);
    ASSERT_EQ(static_cast<int64_t>(sound.size() / 2), AudioFrameAtVgaFrame(42) - first);
    int64_t wrong = 0;
    for (size_t i = 0; i < sound.size() / 2; ++i) {
      const int64_t k = first + static_cast<int64_t>(i);
      const bool given = k < tap_next;
      wrong += sound[2 * i] != (given ? Left(k) : 0) || sound[2 * i + 1] != (given ? Right(k) : 0);
    }
    EXPECT_EQ(wrong, 0);
    fs::remove(file);
  }
}

}  // namespace
}  // namespace vurmat::host::record
