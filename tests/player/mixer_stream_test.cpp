// The SB path's byte stream for a test module, against the same arithmetic done here: the
// engine is driven for its tick state, the mix is recomputed from the channel fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "pc/machine.h"
#include "player/engine/engine.h"
#include "player/lifecycle.h"
#include "player/module/module_loader.h"
#include "player/player_globals.h"
#include "support/test_machine.h"
#include "support/test_module.h"

namespace vurmat::player {
namespace {

using testing::NotePeriod;

constexpr uint16_t kSbBase = 0x220;
constexpr uint16_t kDacPort = 0x378;
constexpr int64_t kSeconds = 4;

// Notes on all four channels with the effects that move positions, steps and volumes: loops
// and ends, sample offsets (one past the end), slides, portamento, vibrato, arpeggio,
// retrigger, note cut, a volume above 64, speed and tempo changes.
testing::TestModule EffectsModule() {
  testing::TestModule mod;
  mod.samples = {
      {.data = testing::SineWave(1000, 37.5, 120),
       .volume = 64,
       .loop_start_word = 100,
       .loop_length_word = 400},
      {.data = testing::SquareWave(300, 20, 90), .volume = 50},
      {.data = testing::CountingBytes(2400, 3),
       .volume = 40,
       .loop_start_word = 600,
       .loop_length_word = 500},
      {.data = testing::SineWave(64, 16, 127),
       .volume = 64,
       .loop_start_word = 0,
       .loop_length_word = 32},
  };
  mod.orders = {0, 1};
  auto cell = [&](size_t p, int row, int c, uint8_t ins, int note, uint8_t fx, uint8_t param) {
    mod.Cell(p, row, c) = {ins, NotePeriod(note), fx, param};
  };
  cell(0, 0, 0, 1, 13, 0xF, 3);  // speed 3
  cell(0, 0, 1, 2, 20, 0, 0);
  cell(0, 0, 2, 3, 8, 0x9, 2);  // offset 512
  cell(0, 0, 3, 4, 25, 0, 0);
  cell(0, 2, 0, 0, 0, 0x4, 0x46);  // vibrato
  cell(0, 4, 1, 2, 22, 0x1, 4);    // slide up
  cell(0, 6, 2, 0, 0, 0xA, 0x02);  // volume down
  cell(0, 8, 3, 4, 13, 0x3, 8);    // tone portamento
  cell(0, 9, 3, 0, 0, 0x3, 0);
  cell(0, 10, 0, 1, 1, 0x0, 0x47);   // arpeggio
  cell(0, 12, 2, 3, 30, 0xC, 80);    // volume 80
  cell(0, 14, 1, 2, 10, 0xE, 0x93);  // retrigger
  cell(0, 16, 3, 4, 36, 0xE, 0xC2);  // note cut
  cell(0, 18, 2, 3, 12, 0x9, 40);    // offset past the sample's end
  cell(0, 20, 0, 1, 5, 0x2, 3);      // slide down
  cell(0, 24, 1, 2, 15, 0xF, 0x96);  // tempo 150
  cell(0, 28, 3, 4, 3, 0x5, 0x20);   // portamento + volume slide
  cell(0, 32, 0, 1, 28, 0x6, 0x01);  // vibrato + volume slide
  cell(0, 40, 2, 3, 20, 0x7, 0x38);  // tremolo
  cell(0, 48, 1, 2, 30, 0xF, 0x50);  // tempo 80
  for (int row = 0; row < 64; row += 3)
    cell(1, row, row % 4, static_cast<uint8_t>(1 + row % 4), 1 + row % 36, 0, 0);
  return mod;
}

// The stream as the SB receives it: the bytes sent after each 0x10.
std::vector<uint8_t> SbStream(const std::filesystem::path& folder) {
  testing::TestMachine pc(testing::MachineWithFiles(folder));
  player_globals = PlayerGlobals{};
  if (PlayerInit(1, kSbBase) != 1 || LoadModule("effects.mod") != 1) {
    ADD_FAILURE() << "no SB answers, or the module does not load";
    return {};
  }
  pc::IoTrace trace;
  pc->set_trace(&trace);
  PlayerStart(22050);
  pc->Delay(kSeconds * 1'000'000'000 + 60'000'000);
  PlayerStop();
  std::vector<uint8_t> bytes;
  const std::vector<uint16_t> dsp = trace.WritesTo(kSbBase + 0x0C);
  for (size_t i = 0; i + 1 < dsp.size(); ++i)
    if (dsp[i] == 0x10) bytes.push_back(static_cast<uint8_t>(dsp[++i]));
  return bytes;
}

// The same song computed here, output sample by output sample.
std::vector<uint8_t> Recomputed(const std::filesystem::path& folder, size_t samples) {
  testing::TestMachine pc(testing::MachineWithFiles(folder));
  player_globals = PlayerGlobals{};
  EXPECT_EQ(PlayerInit(0, kDacPort), 1);  // a mixing device: the samples stay in memory
  EXPECT_EQ(LoadModule("effects.mod"), 1);
  PlayerStart(22050);  // no time passes below: the installed handler never runs
  PlayerGlobals& g = player_globals;
  std::vector<uint8_t> out;
  for (size_t n = 0; n < samples; ++n) {
    if (--g.tickCountdown == 0) MixTick();
    int64_t sum = 0;
    for (ChannelState& ch : g.channels) {
      const int byte = ch.samplePos < ch.sampleData.size()
                           ? static_cast<int8_t>(ch.sampleData[ch.samplePos])
                           : 0;
      sum += byte * std::min<int>(static_cast<uint16_t>(ch.mixVolume), 64);
      // The position as one 16.16 number, wrapping at 65536 bytes.
      const uint32_t position =
          (uint32_t{ch.samplePos} << 16 | ch.posFrac) + (uint32_t{ch.stepInt} << 16 | ch.stepFrac);
      ch.samplePos = static_cast<uint16_t>(position >> 16);
      ch.posFrac = static_cast<uint16_t>(position);
      if (ch.samplePos < ch.endOffset) continue;
      const SampleInfo& s = g.song.samples[ch.sample];
      if (s.hasLoop) {
        ch.samplePos = s.loopStart;
      } else {
        ch.active = 0;
        ch.mixVolume = 0;
        ch.stepInt = ch.stepFrac = 0;
        ch.samplePos = 0;
      }
    }
    out.push_back(static_cast<uint8_t>(std::floor(static_cast<double>(sum) / 256.0) + 128));
  }
  return out;
}

TEST(MixerStream, SbBytesOfATestModuleAreTheMixOfItsChannels) {
  testing::ScratchFolder folder("mixer-stream");
  testing::WriteModule(folder.path(), "effects.mod", EffectsModule());
  const std::vector<uint8_t> sb = SbStream(folder.path());
  ASSERT_GE(sb.size(), static_cast<size_t>(kSeconds * 22050));
  const std::vector<uint8_t> expected = Recomputed(folder.path(), sb.size());
  size_t first_difference = 0;
  while (first_difference < sb.size() && sb[first_difference] == expected[first_difference])
    ++first_difference;
  EXPECT_EQ(first_difference, sb.size())
      << "first difference at output sample " << first_difference;
  // Not a trivial stream: many levels, both sides of silence.
  const std::set<uint8_t> levels(sb.begin(), sb.end());
  EXPECT_GT(levels.size(), 100u);
  EXPECT_LT(*levels.begin(), 0x60);
  EXPECT_GT(*levels.rbegin(), 0xA0);
}

}  // namespace
}  // namespace vurmat::player
