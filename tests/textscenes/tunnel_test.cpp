/*
 * Tests the tunnel effect from its tables up to its running loop on an emulated PC. The first
 * tests pin the sine table, the map and the texture steps by fixed values; the later ones run
 * RunTunnel on a fresh TestMachine, record frames through a sink and compare them with
 * ExpectedTexture and ExpectedFrame. Both sides draw from one shared random generator, so a test
 * seeds it before the code that draws, and ExpectedTexture seeds it anew at each call.
 */
#include "textscenes/tunnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/taps/io_trace.h"
#include "pc/vga/vga.h"
#include "runtime/random.h"
#include "support/test_machine.h"

namespace vurmat::textscenes {
namespace {

using vurmat::testing::TestMachine;

// Multiplying before the one division keeps the fraction until the end: 3.592e14 / 25175000 gives
// 14268123 ns. The product still fits in 64 bits.
constexpr int64_t kFrameNs = 1'000'000'000LL * 449 * 800 / 25'175'000;  // ~14.268 ms

TEST(TunnelSine, SamplesAreTruncatedTowardZero) {
  // Samples half a turn apart, such as 89 at 32 and -89 at 160, must be exact opposites. Rounding
  // down would make the negative one lower by 1 wherever the exact value has a fraction.
  const TunnelSine s = TunnelSineTable();
  const std::vector<std::pair<int, int>> samples = {{0, 0},     {1, 3},      {16, 48},   {32, 89},
                                                    {48, 117},  {64, 126},   {96, 89},   {128, 0},
                                                    {160, -89}, {192, -126}, {224, -89}, {255, -3}};
  for (const auto& [i, value] : samples) EXPECT_EQ(s[i], value) << "s[" << i << "]";
}

TEST(TunnelMap, CornersCentreAndRange) {
  TunnelMap map{};
  BuildTunnelMap(map);
  struct Cell {
    int x, y, value;
  };
  for (const Cell& c :
       std::vector<Cell>{{0, 0, 181}, {79, 0, 75}, {0, 24, 203}, {79, 24, 52}, {40, 12, 2975}})
    EXPECT_EQ(map[c.x][c.y], c.value) << "map[" << c.x << "][" << c.y << "]";
  int16_t largest = 0;
  for (const auto& column : map)
    for (int16_t v : column) {
      // A cell the builder skipped would still hold the marker. Negative values are ruled out
      // because the map value plus an offset, taken modulo 1024, indexes the texture.
      ASSERT_NE(v, kTunnelUnwritten);
      ASSERT_GE(v, 0);
      largest = std::max(largest, v);
    }
  EXPECT_EQ(largest, 2975);  // the centre, written last
}

TEST(TunnelTexture, BorderCellsAreDoubledWithAnEightBitWrap) {
  TunnelTexture t;
  t.fill(100);
  // 130 doubled is 260, which wraps to 4 in a byte.
  t[5] = 130;
  DoubleTunnelBorder(t);
  struct Case {
    int j, value;
  };
  // j < 128, or j mod 64 < 10.
  for (const Case& c : std::vector<Case>{{0, 200},
                                         {5, 4},
                                         {127, 200},
                                         {128, 200},
                                         {137, 200},
                                         {138, 100},
                                         {202, 100},
                                         {329, 200},
                                         {330, 100},
                                         {960, 200},
                                         {1023, 100}})
    EXPECT_EQ(t[c.j], c.value) << "j = " << c.j;
}

TEST(TunnelTexture, ShadingByColumnPhaseAndValue) {
  struct Case {
    int j;
    uint8_t value;
    uint8_t character;
  };
  // q is (j mod 16 + value) / 32. Cells 16 and 17 share the value 31, so the column phase alone
  // tips the sum from 31 to 32 and q from 0 to 1. The sum can't exceed 15 + 255 = 270, so q stays
  // within 0 to 8.
  const std::vector<Case> cases = {
      {15, 254, 32},    // q = 269 / 32 = 8
      {0, 0, 32},       // q = 0
      {16, 31, 32},     // q = 0 at the edge
      {17, 31, 176},    // q = 1
      {2, 64, 177},     // q = 2
      {3, 96, 178},     // q = 3
      {64, 128, 219},   // q = 4
      {31, 145, 178},   // q = 5
      {32, 192, 177},   // q = 6
      {45, 211, 176},   // q = 7
      {1023, 255, 32},  // q = 8, the largest byte
  };
  TunnelTexture t{};
  for (const Case& c : cases) t[c.j] = c.value;
  ShadeTunnelTexture(t);
  for (const Case& c : cases)
    EXPECT_EQ(t[c.j], c.character) << "j = " << c.j << ", value " << int(c.value);
}

// The texture computed here from the same draws, written out without the library's helpers.
TunnelTexture ExpectedTexture(uint64_t seed) {
  runtime::SeedRandom(seed);
  std::vector<int> t(1024);
  for (int& v : t) v = runtime::RandomBelow(255);
  // The passes work in place and in ascending order, so from j = 63 on, t[j - 63] is already
  // averaged in this pass, while the cells ahead are still old until the index wraps: j = 1023
  // reads the new t[0]. A separate output array or another order would give a different texture.
  for (int pass = 0; pass < 3; ++pass)
    for (int j = 0; j < 1024; ++j)
      t[j] =
          (t[(j + 1) % 1024] + t[(j + 2) % 1024] + t[(j + 1024 - 63) % 1024] + t[(j + 65) % 1024]) /
          4;
  TunnelTexture out{};
  for (int j = 0; j < 1024; ++j) {
    int v = t[j];
    if (j % 64 < 10 || j < 128) v = (v * 2) % 256;
    const int q = (j % 16 + v) / 32;
    static constexpr uint8_t kChars[9] = {' ', 0xB0, 0xB1, 0xB2, 0xDB, 0xB2, 0xB1, 0xB0, ' '};
    out[j] = kChars[q];
  }
  return out;
}

TEST(TunnelTexture, MatchesAnIndependentComputationFromTheSameDraws) {
  TestMachine machine;
  for (uint64_t seed : {1ull, 0x5EEDull, 0xFFFFFFFFFFFFull}) {
    const TunnelTexture expected = ExpectedTexture(seed);
    // Computing expected used up draws, so the generator is seeded again for the code under test
    // to see the same numbers.
    runtime::SeedRandom(seed);
    TunnelTexture t{};
    BuildTunnelTexture(t);
    EXPECT_EQ(t, expected) << "seed " << seed;
    for (uint8_t c : t)
      ASSERT_TRUE(c == 32 || c == 176 || c == 177 || c == 178 || c == 219) << int(c);
  }
}

// The characters a frame at offset shows: texture[(map + offset) mod 1024], row by row.
std::vector<uint8_t> ExpectedFrame(const TunnelTexture& texture, int offset) {
  TunnelMap map{};
  BuildTunnelMap(map);
  std::vector<uint8_t> chars;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x) chars.push_back(texture[(map[x][y] + offset) % 1024]);
  return chars;
}

std::vector<uint8_t> Characters(std::span<const uint8_t> cells) {
  std::vector<uint8_t> chars;
  for (size_t i = 0; i < 4000; i += 2) chars.push_back(cells[i]);
  return chars;
}

bool AllGreenOnBlack(std::span<const uint8_t> cells) {
  for (size_t i = 1; i < 4000; i += 2)
    if (cells[i] != 0x02) return false;
  return true;
}

struct Recorded {
  std::vector<pc::FrameSnapshot> frames;
};

// The sink holds a reference, so recorded must stay alive as long as the machine may deliver
// frames.
void Record(pc::Machine& machine, Recorded& recorded) {
  machine.frame_tap().AddSink(
      [&recorded](const pc::FrameSnapshot& s) { recorded.frames.push_back(s); });
}

TEST(RunTunnel, SuccessiveFramesAddSixtyFourThenTakeOne) {
  TestMachine machine;
  Recorded recorded;
  Record(*machine, recorded);
  runtime::SeedRandom(77);
  RunTunnel(6);
  const TunnelTexture texture = ExpectedTexture(77);
  // Each offset follows from the one before: 0 + 64 = 64, 64 - 1 = 63, 63 + 64 = 127, and so on to
  // 190. At offset 190 the centre shows cell 3165 mod 1024 = 93.
  const std::vector<int> offsets = {0, 64, 63, 127, 126, 190};
  ASSERT_EQ(recorded.frames.size(), offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i) {
    const pc::FrameSnapshot& frame = recorded.frames[i];
    EXPECT_EQ(frame.mode, pc::VideoMode::kText80x25);
    EXPECT_EQ(Characters(frame.cells), ExpectedFrame(texture, offsets[i])) << "frame " << i;
    EXPECT_TRUE(AllGreenOnBlack(frame.cells)) << "frame " << i;
    // The centre shows texture cell (2975 + offset) mod 1024.
    EXPECT_EQ(frame.cells[(12 * 80 + 40) * 2], texture[(2975 + offsets[i]) % 1024]);
  }
  EXPECT_EQ(Characters(machine->vga().text_memory()), ExpectedFrame(texture, 190));
}

TEST(RunTunnel, FourHundredFramesTakeFourHundredRetraces) {
  TestMachine machine;
  Recorded recorded;
  Record(*machine, recorded);
  machine->Delay(3'000'000);  // enter between two retraces, as after a scene
  const int64_t start_ns = machine->now_ns();
  RunTunnel(400);
  const int64_t duration_ns = machine->now_ns() - start_ns;
  ASSERT_EQ(recorded.frames.size(), 400u);
  // Entry falls between two retraces, so the first wait is a partial frame and the other 399 are
  // whole ones. That puts the total above 399 frames but not above 400.
  EXPECT_GT(duration_ns, 399 * kFrameNs);
  EXPECT_LE(duration_ns, 400 * kFrameNs);
  // It returns right after the 400th retrace has begun.
  EXPECT_LT(machine->now_ns() - recorded.frames.back().at_ns, 10'000);
  std::printf("RunTunnel (400): %.3f s of virtual time\n", static_cast<double>(duration_ns) / 1e9);
}

TEST(RunTunnel, ZeroOrNegativeCountStillDrawsOneFrame) {
  for (int16_t frames : {int16_t{1}, int16_t{0}, int16_t{-1}, int16_t{-32768}}) {
    TestMachine machine;
    Recorded recorded;
    Record(*machine, recorded);
    runtime::SeedRandom(5);
    RunTunnel(frames);
    ASSERT_EQ(recorded.frames.size(), 1u) << "frames = " << frames;
    EXPECT_EQ(Characters(recorded.frames[0].cells), ExpectedFrame(ExpectedTexture(5), 0));
  }
}

TEST(RunTunnel, KeyWaitingOnEntryShowsOneFrameAndKeepsTheKey) {
  TestMachine machine;
  Recorded recorded;
  Record(*machine, recorded);
  pc::RegisterImage regs;
  // AX 0x0013 asks the video BIOS for 320x200 graphics, so the text mode found afterwards must
  // have been set by RunTunnel itself.
  regs.ax = 0x0013;
  machine->SoftwareInterrupt(0x10, regs);
  machine->PressKey(pc::Key{'x', 0x2D});
  runtime::SeedRandom(99);
  RunTunnel(400);

  ASSERT_EQ(recorded.frames.size(), 1u);
  EXPECT_EQ(machine->vga().mode(), pc::VideoMode::kText80x25);
  EXPECT_EQ(Characters(machine->vga().text_memory()), ExpectedFrame(ExpectedTexture(99), 0));
  EXPECT_TRUE(AllGreenOnBlack(machine->vga().text_memory()));
  EXPECT_EQ(machine->keyboard().size(), 1);
  // The mode set leaves the cursor at the top left, shown.
  EXPECT_EQ(machine->vga().cursor().column, 0);
  EXPECT_EQ(machine->vga().cursor().row, 0);
  EXPECT_FALSE(machine->vga().cursor().hidden);
  // The texture drew its 1024 numbers: the generator is where a fresh one is after 1024.
  const uint16_t next = runtime::RandomBelow(60000);
  runtime::SeedRandom(99);
  for (int i = 0; i < 1024; ++i) runtime::RandomBelow(255);
  EXPECT_EQ(next, runtime::RandomBelow(60000));
}

TEST(RunTunnel, AKeyStopsItAtTheNextRetrace) {
  TestMachine machine;
  Recorded recorded;
  Record(*machine, recorded);
  // The key lands 3 ms after retrace 20 began, between two retraces, so the frame shown at retrace
  // 21 must be the last.
  const int64_t key_ns = pc::RetraceStartNs(20) + 3'000'000;
  machine->ScheduleKey(key_ns, pc::Key{' ', 0x39});
  RunTunnel(400);
  EXPECT_EQ(machine->keyboard().size(), 1);
  EXPECT_EQ(recorded.frames.back().at_ns, pc::RetraceStartNs(21));
  EXPECT_LT(machine->now_ns() - pc::RetraceStartNs(21), 10'000);
}

TEST(RunTunnel, EachFrameWaitsForTheRetraceBitToClearAndThenSet) {
  TestMachine machine;
  machine->AdvanceTo(pc::RetraceStartNs(10) + 5'000);  // inside retrace 10
  pc::IoTrace trace;
  // Tracing starts after the clock was moved, so the list holds just the port accesses of
  // RunTunnel. It is detached right after the run, before trace goes out of scope.
  machine->set_trace(&trace);
  RunTunnel(1);
  machine->set_trace(nullptr);

  // Retrace 10 is running on entry, so the frame waits for the start of retrace 11.
  EXPECT_GE(machine->now_ns(), pc::RetraceStartNs(11));
  EXPECT_LT(machine->now_ns(), pc::RetraceStartNs(11) + 10'000);
  ASSERT_FALSE(trace.accesses().empty());
  std::string bits;  // one letter per run of equal retrace bits: S set, C clear
  for (const pc::PortAccess& access : trace.accesses()) {
    ASSERT_EQ(access.port, 0x3DA);
    ASSERT_EQ(access.direction, pc::PortDirection::kIn);
    const char bit = (access.value & 0x08) ? 'S' : 'C';
    if (bits.empty() || bits.back() != bit) bits.push_back(bit);
  }
  // The runs are the rest of retrace 10, the picture after it, and the start of retrace 11. Code
  // that waited just for a set bit would stop in retrace 10 and give "S".
  EXPECT_EQ(bits, "SCS");
  EXPECT_TRUE(trace.accesses().back().value & 0x08);
}

}  // namespace
}  // namespace vurmat::textscenes
