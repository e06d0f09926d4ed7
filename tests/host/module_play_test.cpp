// vurmat --play, headless, on each card: the WAV holds the asked stretch of the player's sound.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/endian.h"
#include "support/test_module.h"

namespace vurmat::host {
namespace {

int RunVurmat(const std::string& args) {
  const std::string command = std::string(VURMAT_EXECUTABLE) + " " + args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Wav {
  int64_t frames = 0;
  double rms = 0;  // of both channels, full scale 1
};

Wav ReadWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  Wav w;
  if (b.size() < 44 || base::ReadLe32(b, 40) != b.size() - 44) return w;
  w.frames = static_cast<int64_t>(b.size() - 44) / 4;
  double sum = 0;
  for (size_t i = 44; i + 1 < b.size(); i += 2) {
    const double s = static_cast<int16_t>(base::ReadLe16(b, i)) / 32768.0;
    sum += s * s;
  }
  w.rms = w.frames ? std::sqrt(sum / static_cast<double>(w.frames * 2)) : 0;
  return w;
}

// Two patterns of a looped square wave, a note every four rows: 15.36 s until it repeats.
testing::TestModule Song() {
  testing::TestModule m;
  testing::ModuleSample square;
  square.data = testing::SquareWave(512, 32, 90);
  square.loop_length_word = 256;
  m.samples = {square};
  m.orders = {0, 1};
  for (int p = 0; p < 2; ++p)
    for (int row = 0; row < 64; row += 4)
      m.Cell(static_cast<size_t>(p), row, row / 4 % 4) = {
          1, testing::NotePeriod(1 + (row / 4 + p * 5) % 36), 0, 0};
  return m;
}

class ModulePlay : public ::testing::Test {
 protected:
  void SetUp() override { testing::WriteModule(folder_.path(), "song.mod", Song()); }
  std::string Module() const { return (folder_.path() / "song.mod").string(); }
  std::filesystem::path Out(const std::string& name) const { return folder_.path() / name; }
  testing::ScratchFolder folder_{"module-play"};
};

TEST_F(ModulePlay, AsManySecondsAsAskedOnEachCardAndNotSilent) {
  for (const std::string device : {"gus", "sb", "dac"}) {
    const auto wav = Out(device + ".wav");
    EXPECT_EQ(RunVurmat("--headless --play " + Module() + " --device " + device +
                        " --dac-port 378 --seconds 2.5 --wav " + wav.string()),
              0)
        << device;
    const Wav w = ReadWav(wav);
    EXPECT_NEAR(static_cast<double>(w.frames), 2.5 * 44100, 1) << device;
    EXPECT_GT(w.rms, 0.01) << device;
  }
}

TEST_F(ModulePlay, UntilTheSongRepeatsOrAKeyStopsIt) {
  const auto whole = Out("whole.wav");
  ASSERT_EQ(RunVurmat("--headless --play " + Module() + " --wav " + whole.string()), 0);
  EXPECT_NEAR(static_cast<double>(ReadWav(whole).frames), 15.36 * 44100, 1);
  // q at 1 s: the player stops at its next look at the keyboard, 10 ms at most later.
  const auto stopped = Out("stopped.wav");
  ASSERT_EQ(
      RunVurmat("--headless --play " + Module() + " --keys '<at 1s>q' --wav " + stopped.string()),
      0);
  const int64_t frames = ReadWav(stopped).frames;
  EXPECT_GE(frames, 44100 - 0.06 * 44100);  // PlayerStart began a little after power-on
  EXPECT_LE(frames, 44100 + 0.011 * 44100);
}

}  // namespace
}  // namespace vurmat::host
