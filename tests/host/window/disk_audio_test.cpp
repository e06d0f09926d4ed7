// The sound path through SDL: with SDL's disk audio driver the device's bytes land in a file,
// which must be the machine's frames resampled to the device rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio_signal.h"
#include "host/window/audio_out.h"
#include "host/window/resampler.h"

namespace vurmat::host::window {
namespace {

std::vector<int16_t> ReadRaw(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

bool Silent(const std::vector<int16_t>& s, size_t frame) {
  return s[frame * 2] == 0 && s[frame * 2 + 1] == 0;
}

TEST(DiskAudioTest, DeviceBytesAreTheTapResampled) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("vurmat_disk_audio_" + std::to_string(::getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);  // 1 ms per 10 ms period: ten times real time

  const testing::TwoTones tones;
  const int64_t tap_frames = 2 * 44'100 + 123;
  const std::vector<int16_t> tap = tones.Render(tap_frames, 44'100);
  constexpr int kRate = 48'000;
  constexpr int kBuffer = 480;
  SoundStats stats;
  {
    AudioOutSettings settings;
    settings.rate_hz = kRate;
    settings.buffer_frames = kBuffer;
    // The whole signal waits in the ring before the device starts taking it, so that no
    // scheduling delay of this test can starve the device.
    settings.target_fill_s = 3.0;
    settings.max_fill_s = 4.0;
    settings.trim_drift = false;
    settings.start_timeout_s = 0;  // a device ten times faster than its rate is never believed
    std::string error;
    auto out = AudioOut::Open(settings, &error);
    ASSERT_TRUE(out) << error;
    for (size_t at = 0; at < tap.size(); at += 441 * 2)
      out->Push(
          std::span<const int16_t>(tap).subspan(at, std::min<size_t>(441 * 2, tap.size() - at)));
    ASSERT_TRUE(out->Drain(30.0));
    stats = out->stats();
  }
  EXPECT_EQ(stats.rate_hz, kRate);
  EXPECT_EQ(stats.buffer_frames, kBuffer);
  EXPECT_EQ(stats.underruns, 0);
  EXPECT_EQ(stats.frames_dropped, 0);
  EXPECT_EQ(stats.frames_played, stats.frames_pushed);

  const std::vector<int16_t> raw = ReadRaw(file);
  std::filesystem::remove(file);
  const size_t frames = raw.size() / 2;
  ASSERT_GT(frames, 0u);
  EXPECT_EQ(frames % kBuffer, 0u) << "the device writes whole periods";
  // Silence while the ring filled, then the signal (never silent), then silence to the end.
  size_t first = 0;
  while (first < frames && Silent(raw, first)) ++first;
  size_t end = first;
  while (end < frames && !Silent(raw, end)) ++end;
  for (size_t i = end; i < frames; ++i)
    ASSERT_TRUE(Silent(raw, i)) << "sound after the end at " << i;
  const int64_t played = static_cast<int64_t>(end - first);
  EXPECT_EQ(played, stats.frames_played);
  const double ideal = static_cast<double>(tap_frames) * kRate / 44'100.0;
  EXPECT_NEAR(static_cast<double>(played), ideal, kBuffer) << "same length within one period";

  // Against the same resampling in one piece: equal within rounding.
  Resampler whole;
  std::vector<int16_t> reference;
  whole.Process(tap, kRate / 44'100.0, reference);
  whole.Finish(kRate / 44'100.0, reference);
  ASSERT_EQ(reference.size(), static_cast<size_t>(played) * 2);
  int worst_lsb = 0;
  for (size_t i = 0; i < reference.size(); ++i)
    worst_lsb = std::max(worst_lsb, std::abs(raw[first * 2 + i] - reference[i]));
  EXPECT_LE(worst_lsb, 1);
  // Against the formula at the device's sample times: the resampler's own error only.
  double worst = 0;
  for (int64_t i = 200; i < played - 200; ++i)
    for (int c = 0; c < 2; ++c)
      worst = std::max(worst, std::abs(raw[(first + static_cast<size_t>(i)) * 2 + c] / 32768.0 -
                                       tones.At(static_cast<double>(i) / kRate, c)));
  EXPECT_LT(worst, 2e-4);  // -74 dB; the resampler does about -88 dB here
}

}  // namespace
}  // namespace vurmat::host::window
