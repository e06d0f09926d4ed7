#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "pc/machine.h"

namespace vurmat::pc {
namespace {

constexpr uint16_t kBase = 0x240;

MachineSettings Settings(uint32_t memory_kb = 1024, int64_t port_cost_ns = 0) {
  MachineSettings s;
  s.port_cost_ns = port_cost_ns;
  s.cards.gus_port = kBase;
  s.cards.gus_memory_kb = memory_kb;
  return s;
}

// A 20.9 position of a byte address.
constexpr uint32_t At(uint32_t address) {
  return address << 9;
}

// What a note start writes into a voice; positions are 20.9.
struct Tone {
  int voice = 0;
  uint32_t current = 0;
  uint32_t start = 0;
  uint32_t end = 0;
  uint16_t fc = 0x400;       // one byte per output frame
  uint16_t volume = 0xF000;  // gain 1/2
  uint8_t pan = 0;           // full left: left gain 1, right 0
  uint8_t control = 0x00;    // play once
};

// A machine with the card at kBase, driven through its ports; the tap's frames are captured.
// With no bus cost everything written at time 0 sounds from tap frame 1 on: frame 0 sounded at
// the instant of the writes, before them.
class Card {
 public:
  explicit Card(MachineSettings settings = Settings()) : m(settings) {
    m.audio_tap().AddSink([this](int64_t first, std::span<const int16_t> stereo) {
      EXPECT_EQ(first, static_cast<int64_t>(left.size()));
      for (size_t i = 0; i < stereo.size(); i += 2) {
        left.push_back(stereo[i]);
        right.push_back(stereo[i + 1]);
      }
    });
  }

  void Byte(uint8_t reg, uint8_t value) {
    m.Out8(kBase + 0x103, reg);
    m.Out8(kBase + 0x105, value);
  }
  void Word(uint8_t reg, uint16_t value) {
    m.Out8(kBase + 0x103, reg);
    m.Out16(kBase + 0x104, value);
  }
  uint8_t ReadByte(uint8_t reg) {
    m.Out8(kBase + 0x103, reg);
    return m.In8(kBase + 0x105);
  }
  uint16_t ReadWord(uint8_t reg) {
    m.Out8(kBase + 0x103, reg);
    return m.In16(kBase + 0x104);
  }
  void Select(int voice) { m.Out8(kBase + 0x102, static_cast<uint8_t>(voice)); }
  void Poke(uint32_t address, uint8_t value) {
    Word(0x43, static_cast<uint16_t>(address & 0xFFFF));
    Byte(0x44, static_cast<uint8_t>(address >> 16));
    m.Out8(kBase + 0x107, value);
  }
  uint8_t Peek(uint32_t address) {
    Word(0x43, static_cast<uint16_t>(address & 0xFFFF));
    Byte(0x44, static_cast<uint8_t>(address >> 16));
    return m.In8(kBase + 0x107);
  }
  void Pair(uint8_t reg, uint32_t position) {
    Word(reg, static_cast<uint16_t>(position >> 16));
    Word(static_cast<uint8_t>(reg + 1), static_cast<uint16_t>(position & 0xFFFF));
  }
  uint32_t Position() { return static_cast<uint32_t>(ReadWord(0x8A)) << 16 | ReadWord(0x8B); }

  // Out of reset with the DAC on, 14 voices.
  void Start(uint8_t reset = 0x03) {
    Byte(0x4C, 0x00);
    Byte(0x4C, reset);
    Byte(0x0E, 0x0D);
  }
  void Play(const Tone& t) {
    Select(t.voice);
    Byte(0x00, 0x03);
    Word(0x01, t.fc);
    Byte(0x0C, t.pan);
    Word(0x09, t.volume);
    Pair(0x02, t.start);
    Pair(0x04, t.end);
    Pair(0x0A, t.current);
    Byte(0x0D, 0x03);
    Byte(0x00, t.control);
  }
  // A voice holding the byte value at address: frequency 0 never leaves the position.
  void Hold(int voice, uint32_t address, uint8_t value, uint16_t volume, uint8_t pan) {
    Poke(address, value);
    Play(Tone{.voice = voice,
              .current = At(address),
              .start = At(address),
              .end = At(address + 8),
              .fc = 0,
              .volume = volume,
              .pan = pan});
  }
  void Run(int64_t ns) {
    m.Delay(ns);
    m.FlushAudio();
  }

  Machine m;
  std::vector<int32_t> left;
  std::vector<int32_t> right;
};

bool AllZero(std::span<const int32_t> s) {
  for (int32_t v : s)
    if (v != 0) return false;
  return true;
}

// Returns the frequency of a periodic signal at 44100 frames/s from its rising zero crossings.
double RisingCrossingHz(const std::vector<int32_t>& s) {
  double first = 0;
  double last = 0;
  int count = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double t = static_cast<double>(i - 1) +
                       static_cast<double>(-s[i - 1]) / static_cast<double>(s[i] - s[i - 1]);
      if (count == 0) first = t;
      last = t;
      ++count;
    }
  }
  return count < 2 ? 0.0 : (count - 1) * 44100.0 / (last - first);
}

TEST(Gf1Pitch, FrequencyControlStepsTheLoopedWaveAtFcHalvedOver512) {
  constexpr uint32_t kWave = 0x1000;
  constexpr int kLength = 32;
  struct Case {
    uint16_t fc;
    double bytes_per_frame;
  };
  // 190 is period 428 at 44100 Hz (2 * (40960 div 428)); bit 0 of the FC is unused.
  for (const Case c :
       {Case{190, 95.0 / 512}, Case{191, 95.0 / 512}, Case{724, 362.0 / 512}, Case{0x400, 1.0}}) {
    SCOPED_TRACE(c.fc);
    Card card;
    card.Start();
    for (int i = 0; i < kLength; ++i)
      card.Poke(kWave + i, static_cast<uint8_t>(static_cast<int8_t>(std::lround(
                               100 * std::sin(2 * std::numbers::pi * (i + 0.5) / kLength)))));
    card.Play(Tone{.current = At(kWave),
                   .start = At(kWave),
                   .end = At(kWave + kLength),
                   .fc = c.fc,
                   .control = 0x08});
    card.Run(1'000'000'000);
    const double expected_hz = c.bytes_per_frame * 44100.0 / kLength;
    EXPECT_NEAR(RisingCrossingHz(card.left), expected_hz, expected_hz * 2e-4);
  }
}

TEST(Gf1Voice, LoopCarriesTheFractionAndInterpolatesTowardsTheNextByte) {
  // Bytes 100..108 are the ramp 8 * i - 40, so a position p (bytes from 100) sounds
  // 8p - 40 when interpolated; at gain 1/2, full left, that is 256 * (4p) - 5120 on the left.
  Card card;
  card.Start();
  for (int i = 0; i <= 8; ++i) card.Poke(100 + i, static_cast<uint8_t>(8 * i - 40));
  card.Poke(109, 0x7F);
  card.Play(Tone{.current = At(100),
                 .start = At(100),
                 .end = At(108),
                 .fc = 0x300,
                 .control = 0x08});  // 0.75 bytes a frame, looped over 100..108
  card.Run(1'000'000);
  // Positions in quarter bytes: up 3 a frame; 33 passes the end (32) and lands on 1, not 0.
  const int quarters[] = {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 1, 4, 7, 10, 13, 16};
  for (size_t k = 0; k < std::size(quarters); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(card.left[1 + k], 256 * quarters[k] - 5120);
    EXPECT_EQ(card.right[1 + k], 0);
  }
}

TEST(Gf1Voice, UnloopedVoiceStopsAtItsEndAddressAndStaysSilent) {
  // Bytes 200..204 ramp 10, 20, 30, 40, 50 (and 50 beyond): a position p sounds 10 (p + 1).
  struct Case {
    uint16_t fc;
    double step;
  };
  for (const Case c : {Case{0x400, 1.0}, Case{0x300, 0.75}}) {
    SCOPED_TRACE(c.fc);
    Card card;
    card.Start();
    for (int i = 0; i < 12; ++i) card.Poke(200 + i, static_cast<uint8_t>(10 * std::min(i + 1, 5)));
    card.Play(Tone{.current = At(200), .start = At(200), .end = At(204), .fc = c.fc});
    card.Run(2'000'000);
    const int sounding = static_cast<int>(std::ceil(4 / c.step));  // positions below the end
    for (int k = 0; k < sounding; ++k)
      EXPECT_EQ(card.left[1 + k], std::lround(128 * 10 * (k * c.step + 1))) << k;
    EXPECT_TRUE(AllZero(std::span(card.left).subspan(1 + sounding)));
    card.Select(0);
    EXPECT_EQ(card.ReadByte(0x80) & 0x01, 0x01);  // stopped by the card
    EXPECT_EQ(card.Position(), At(204));          // clamped to the end
  }
}

TEST(Gf1Volume, FollowsTheChipsFloatingPointCurve) {
  struct Case {
    uint16_t reg;
    double gain;
  };
  // Gains (256 + M) * 2^E / 2^24 of L = reg >> 4, E = L >> 8, M = L & 0xFF: exact octaves,
  // linear inside each (0xF800 is 3/4, where an exponential curve would give 0.709).
  for (const Case c : {Case{0x8000, 1.0 / 256}, Case{0xAA00, 13.0 / 512}, Case{0xC000, 1.0 / 16},
                       Case{0xE000, 0.25}, Case{0xF000, 0.5}, Case{0xF800, 0.75},
                       Case{0xFFF0, 511.0 / 512}, Case{0xFFFF, 511.0 / 512}}) {
    SCOPED_TRACE(c.reg);
    Card card;
    card.Start();
    card.Hold(0, 300, 127, c.reg, 0);
    card.Run(1'000'000);
    EXPECT_NEAR(card.left[20], 127 * 256 * c.gain, 0.5);
    EXPECT_EQ(card.right[20], 0);
  }
}

TEST(Gf1Volume, LevelZeroIsExactSilenceAndVoicesAddUp) {
  // Fourteen voices on byte 127: at L = 1 each adds 32512 * 257 / 2^24 = 0.498, 7 in all; at
  // L = 0 each adds nothing at all.
  for (const uint16_t reg : {uint16_t{0x0010}, uint16_t{0x0000}}) {
    SCOPED_TRACE(reg);
    Card card;
    card.Start();
    for (int v = 0; v < 14; ++v) card.Hold(v, 300, 127, reg, 0);
    card.Run(1'000'000);
    EXPECT_EQ(card.left[20], reg == 0 ? 0 : 7);
  }
}

TEST(Gf1Pan, SixteenConstantPowerPositions) {
  struct Case {
    uint8_t pan;
    double left;
    double right;
  };
  for (const Case c :
       {Case{0, 1.0, 0.0}, Case{1, 0.99371, 0.11196}, Case{4, 0.90097, 0.43388},
        Case{7, 0.70711, 0.70711}, Case{8, 0.63439, 0.77301}, Case{12, 0.29028, 0.95694},
        Case{14, 0.09802, 0.99518}, Case{15, 0.0, 1.0}}) {
    SCOPED_TRACE(static_cast<int>(c.pan));
    Card card;
    card.Start();
    card.Hold(0, 300, 127, 0xF000, c.pan);
    card.Run(1'000'000);
    constexpr double kFull = 127 * 256 * 0.5;
    EXPECT_NEAR(card.left[20], kFull * c.left, 1.0);
    EXPECT_NEAR(card.right[20], kFull * c.right, 1.0);
  }
}

TEST(Gf1Rate, ActiveVoicesSetTheOutputRateHeldIntoTheTap) {
  struct Case {
    uint8_t reg;
    int voices;
    int64_t rate_hz;
  };
  for (const Case c :
       {Case{0x0D, 14, 44100}, Case{0xCD, 14, 44100}, Case{0x00, 14, 44100}, Case{0x0E, 15, 41160},
        Case{0x1B, 28, 22050}, Case{0x1F, 32, 19293}, Case{0xDF, 32, 19293}}) {
    SCOPED_TRACE(static_cast<int>(c.reg));
    Card card;
    card.Start();
    card.Byte(0x0E, c.reg);
    EXPECT_EQ(card.m.gf1()->active_voices(), c.voices);
    EXPECT_EQ(card.m.gf1()->rate_hz(), c.rate_hz);
    EXPECT_EQ(card.ReadByte(0x8E), 0xC0 | (c.voices - 1));
    // A voice stepping one byte a frame through a 128-byte ramp of values 0..127.
    for (int i = 0; i < 128; ++i) card.Poke(0x2000 + i, static_cast<uint8_t>(i));
    card.Play(Tone{.current = At(0x2000), .start = At(0x2000), .end = At(0x2080), .control = 0x08});
    const uint32_t before = card.Position();
    card.Run(1'000'000'000);
    const uint32_t after = card.Position();
    const int64_t advanced = ((after - before) >> 9) & 127;
    EXPECT_EQ(advanced, c.rate_hz % 128);  // one card frame per 1/rate s

    // Each tap frame holds the latest card frame: the ramp moves on by one value or not at all,
    // and it moves rate times a second.
    int64_t changes = 0;
    for (size_t n = 2; n < card.left.size(); ++n) {
      const int32_t step = card.left[n] - card.left[n - 1];
      if (step == 0) continue;
      ++changes;
      ASSERT_TRUE(step == 128 || step == -127 * 128) << n;
    }
    EXPECT_NEAR(static_cast<double>(changes), static_cast<double>(c.rate_hz), 2.0);
  }
}

TEST(Gf1Rate, OnlyTheActiveVoicesSound) {
  Card card;
  card.Start();
  card.Hold(20, 300, 100, 0xF000, 0);
  card.Run(1'000'000);
  EXPECT_TRUE(AllZero(card.left));
  card.Byte(0x0E, 0x1F);  // 32 voices
  card.Run(1'000'000);
  EXPECT_EQ(card.left.back(), 100 * 128);
}

TEST(Gf1Silence, StoppedVoicesAddNothing) {
  for (const uint8_t stop : {uint8_t{0x01}, uint8_t{0x02}, uint8_t{0x03}}) {
    SCOPED_TRACE(static_cast<int>(stop));
    Card card;
    card.Start();
    card.Hold(0, 300, 100, 0xF000, 0);
    card.Run(1'000'000);
    EXPECT_EQ(card.left.back(), 100 * 128);
    card.Byte(0x00, stop);  // parked on a non-zero byte: still no offset
    const size_t stopped_at = card.left.size() + 1;
    card.Run(1'000'000);
    EXPECT_TRUE(AllZero(std::span(card.left).subspan(stopped_at)));
  }
}

TEST(Gf1Silence, SoundOnlyWhileRunningWithTheDacOn) {
  struct Case {
    uint8_t reset;
    bool sounds;
    bool moves;
  };
  for (const Case c : {Case{0x00, false, false}, Case{0x02, false, false}, Case{0x01, false, true},
                       Case{0x03, true, true}, Case{0x07, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.reset));
    Card card;
    card.Start(c.reset);
    for (int i = 0; i < 16; ++i) card.Poke(0x3000 + i, 100);
    card.Play(Tone{.current = At(0x3000), .start = At(0x3000), .end = At(0x3010), .control = 0x08});
    card.Run(1'000'000);
    EXPECT_EQ(AllZero(card.left), !c.sounds);
    EXPECT_EQ(card.Position() != At(0x3000), c.moves);
    EXPECT_EQ(card.ReadByte(0x4C), c.reset);
  }
}

TEST(Gf1Silence, ResetStopsEveryVoiceWithVolumeZeroPanSevenAnd14Voices) {
  Card card;
  card.Start();
  card.Byte(0x0E, 0x1F);
  for (int v = 0; v < 32; ++v) card.Hold(v, 300, 100, 0xF000, 0);
  card.Run(1'000'000);
  EXPECT_NE(card.left.back(), 0);
  card.Byte(0x4C, 0x00);
  const size_t reset_at = card.left.size() + 1;
  card.Byte(0x4C, 0x07);
  card.Run(1'000'000);
  EXPECT_TRUE(AllZero(std::span(card.left).subspan(reset_at)));
  EXPECT_EQ(card.m.gf1()->active_voices(), 14);
  for (int v = 0; v < 32; ++v) {
    card.Select(v);
    EXPECT_EQ(card.ReadByte(0x80) & 0x03, 0x03) << v;
    EXPECT_EQ(card.ReadByte(0x8D) & 0x03, 0x03) << v;
    EXPECT_EQ(card.ReadWord(0x89), 0) << v;
    EXPECT_EQ(card.ReadByte(0x8C), 7) << v;
  }
  // Started again with only a volume written, voice 0 sounds at pan 7: equal left and right.
  card.Select(0);
  card.Word(0x09, 0xF000);
  card.Byte(0x00, 0x00);
  card.Run(1'000'000);
  EXPECT_NEAR(card.left.back(), 100 * 128 * 0.70711, 1.0);
  EXPECT_EQ(card.left.back(), card.right.back());
}

// A card held in reset skips its per-frame work; what the tap hears must be the same as from a
// running card whose voices are all stopped with its DAC off: silence (not what the kept
// frames held before: the first 1.6 s fill them all), on the same output grid at another rate,
// then the sound again, also in the frames rendered before it that the tap has not yet taken.
TEST(Gf1Silence, HeldInResetSoundsLikeARunningCardWithNothingPlaying) {
  const auto render = [](uint8_t quiet_reset) {
    Card card;
    card.Start();
    for (int i = 0; i < 128; ++i) card.Poke(0x2000 + i, static_cast<uint8_t>(i));
    const Tone ramp{.current = At(0x2000), .start = At(0x2000), .end = At(0x2080), .control = 0x08};
    card.Play(ramp);
    card.Run(1'600'000'000);
    card.Byte(0x4C, 0x00);  // every voice stopped
    card.Byte(0x4C, quiet_reset);
    card.Byte(0x0E, 0x1F);  // 32 voices: 19293 Hz
    for (int i = 0; i < 20; ++i) {
      card.Run(100'000'000 + 12'345 * i);  // in uneven pieces
      card.ReadByte(0x8E);
    }
    card.m.Delay(3'000'000);  // rendered by the read, not yet taken by the tap
    card.ReadByte(0x8E);
    card.Byte(0x4C, 0x03);
    card.Play(ramp);
    card.Run(300'000'000);
    return std::pair(card.left, card.right);
  };
  const auto held = render(0x00);
  const auto stopped = render(0x01);
  EXPECT_EQ(held.first, stopped.first);
  EXPECT_EQ(held.second, stopped.second);
  const size_t quiet_from = 70'560 + 100, quiet_to = 70'560 + 2 * 44'100;
  EXPECT_TRUE(AllZero(std::span(held.first).subspan(quiet_from, quiet_to - quiet_from)));
  EXPECT_FALSE(AllZero(std::span(held.first).last(44'100)));
}

TEST(Gf1Memory, InstalledSizeBoundsDramAndVoices) {
  for (const uint32_t kb : {256u, 512u, 768u, 1024u}) {
    SCOPED_TRACE(kb);
    Card card(Settings(kb));
    const uint32_t size = kb * 1024;
    EXPECT_EQ(card.m.gf1()->memory_bytes(), size);
    card.Poke(size - 1, 0x5A);
    EXPECT_EQ(card.Peek(size - 1), 0x5A);
    if (size < (1u << 20)) {
      card.Poke(size, 0x5A);  // dropped
      EXPECT_EQ(card.Peek(size), 0);
      EXPECT_EQ(card.Peek(size - 1), 0x5A);
    }
    // Halfway between the last installed byte (100) and the next: beyond memory it is 0, and
    // past the top of the 1 MB space the next byte is address 0.
    card.Start();
    card.Poke(0, 20);
    card.Poke(size - 1, 100);
    card.Play(Tone{.current = At(size - 1) | 0x100,
                   .start = At(size - 1),
                   .end = At(size - 1) | 0x1FF,
                   .fc = 0});
    card.Run(1'000'000);
    EXPECT_EQ(card.left.back(), (size < (1u << 20) ? 50 : 60) * 128);
  }
}

TEST(Gf1Ports, DataPortsLatchCommitAndReadBack) {
  Card card;
  card.Select(3);
  card.m.Out8(kBase + 0x103, 0x01);
  card.m.Out8(kBase + 0x104, 0x34);  // latched only
  EXPECT_EQ(card.ReadWord(0x81), 0);
  card.m.Out8(kBase + 0x103, 0x01);
  card.m.Out8(kBase + 0x104, 0x34);
  card.m.Out8(kBase + 0x105, 0x12);  // commits low and high
  EXPECT_EQ(card.ReadWord(0x81), 0x1234);
  card.Word(0x09, 0xABC0);
  EXPECT_EQ(card.ReadWord(0x89), 0xABC0);
  card.Select(4);
  EXPECT_EQ(card.ReadWord(0x89), 0);  // registers are per voice
  card.Byte(0x0C, 0x1A);              // pan keeps bits 3..0
  EXPECT_EQ(card.ReadByte(0x8C), 0x0A);

  // DRAM access does not advance the address.
  card.Poke(0x12345, 0x11);
  card.m.Out8(kBase + 0x107, 0x22);
  EXPECT_EQ(card.m.In8(kBase + 0x107), 0x22);
  EXPECT_EQ(card.m.In8(kBase + 0x107), 0x22);
  EXPECT_EQ(card.Peek(0x12346), 0);

  EXPECT_EQ(card.m.In8(kBase + 0x000), 0xFF);  // mix control is write only
  EXPECT_EQ(card.m.In8(kBase + 0x106), 0xFF);  // not the card's

  MachineSettings no_card;
  no_card.cards.gus_port.reset();
  Machine without(no_card);
  EXPECT_EQ(without.gf1(), nullptr);
  without.Out8(0x340, 0x43);
  EXPECT_EQ(without.In8(0x347), 0xFF);
}

TEST(Gf1Timing, AWriteAtTimeTChangesOnlyFramesAfterT) {
  // With 1 us a port access the writes land between frames (1.234567 ms) and exactly on the
  // instant of frame 441 (10 ms), which still sounds the old state. A voice holds byte 127 at
  // gain 1/2; the write halves the volume or replaces the byte under the voice.
  enum class Write { kVolume, kMemory };
  for (const Write what : {Write::kVolume, Write::kMemory}) {
    for (const int64_t t : {int64_t{1'234'567}, int64_t{10'000'000}, int64_t{10'000'001}}) {
      SCOPED_TRACE(t);
      Card card(Settings(1024, 1'000));
      card.Start();
      card.Hold(0, 300, 127, 0xF000, 0);
      if (what == Write::kVolume) {
        card.m.Out8(kBase + 0x103, 0x09);
        card.m.AdvanceTo(t);
        card.m.Out16(kBase + 0x104, 0xE000);
      } else {
        card.m.AdvanceTo(t);
        card.m.Out8(kBase + 0x107, 0x40);  // the address is still 300
      }
      card.Run(5'000'000);
      const int64_t last_old = t * 44100 / 1'000'000'000;  // frame n sounds at n / 44100 s
      EXPECT_EQ(card.left[last_old], 127 * 128);
      EXPECT_EQ(card.left[last_old + 1], what == Write::kVolume ? 127 * 64 : 64 * 128);
    }
  }
}

}  // namespace
}  // namespace vurmat::pc
