/*
 * Checks the GUS routines by the port traffic they cause and by what they leave behind in the card
 * and the timer. The GusPrimitives tests run a routine under a trace, build the expected accesses
 * with Out8, Reg8 and Reg16, and compare them with what CardAccesses filters out of the trace. The
 * GusOnACard tests configure a card and look at results instead: detection, measured memory and
 * the restored timer rate. The routines take their port and rate from the global player_globals,
 * so it is set afresh before they run. Simulated time moves on through Delay, which lets a newly
 * written timer count take effect.
 */
#include "player/gus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/exact_time.h"
#include "pc/taps/io_trace.h"
#include "player/player_globals.h"
#include "player/timer.h"
#include "support/test_machine.h"

namespace vurmat::player {
namespace {

using pc::PortAccess;
using pc::PortDirection;

constexpr uint16_t kBase = 0x240;

// The time field is 0 because CardAccesses zeroes it in the recorded accesses; otherwise no
// comparison could match.
PortAccess Out8(uint16_t offset, uint16_t value) {
  return {0, static_cast<uint16_t>(kBase + offset), value, 8, PortDirection::kOut};
}
PortAccess Out16(uint16_t offset, uint16_t value) {
  return {0, static_cast<uint16_t>(kBase + offset), value, 16, PortDirection::kOut};
}
// The writes of one register: select, then 8-bit data high or 16-bit data low.
void Reg8(std::vector<PortAccess>& to, uint8_t reg, uint8_t value) {
  to.push_back(Out8(0x103, reg));
  to.push_back(Out8(0x105, value));
}
void Reg16(std::vector<PortAccess>& to, uint8_t reg, uint16_t value) {
  to.push_back(Out8(0x103, reg));
  to.push_back(Out16(0x104, value));
}

// The accesses to the card's ports (base..base + 0x10F), without their times.
std::vector<PortAccess> CardAccesses(const pc::IoTrace& trace) {
  std::vector<PortAccess> out;
  for (PortAccess a : trace.accesses()) {
    // Drops the traffic of other devices, such as the timer writes made by waits, so that expected
    // lists name card ports alone.
    if (a.port < kBase || a.port > kBase + 0x10F) continue;
    a.at_ns = 0;
    out.push_back(a);
  }
  return out;
}

// A machine with the card's port known and a trace running.
class GusPrimitives : public ::testing::Test {
 protected:
  GusPrimitives() {
    // The globals outlive a test, so values left by an earlier one must go before the port and
    // rate are set.
    player_globals = PlayerGlobals{};
    player_globals.gusPort = kBase;
    player_globals.gusRate = 44100;
    machine_->set_trace(&trace_);
  }
  testing::TestMachine machine_;
  pc::IoTrace trace_;
};

TEST_F(GusPrimitives, SetAddressSplitsTwentyBitsOverThePair) {
  struct Case {
    uint8_t reg;
    uint32_t address;
    uint16_t high, low;
  };
  // The high register takes address >> 7 and the low one the remaining 7 bits shifted left by 9.
  // For 0x12345 that is 0x0246, and 0x45 << 9 = 0x8A00.
  const Case cases[] = {
      {0x0A, 16, 0x0000, 0x2000}, {0x02, 0x12345, 0x0246, 0x8A00}, {0x04, 0xFFFFF, 0x1FFF, 0xFE00}};
  for (const Case& c : cases) {
    trace_.Clear();
    GusSetAddress(c.reg, c.address);
    std::vector<PortAccess> expected;
    Reg16(expected, c.reg, c.high);
    Reg16(expected, static_cast<uint8_t>(c.reg + 1), c.low);
    EXPECT_EQ(CardAccesses(trace_), expected) << std::hex << c.address;
  }
}

TEST_F(GusPrimitives, SetPeriodWritesTheFrequencyControl) {
  // The values agree with 81920 / period with the lowest bit cleared: 81920 / 428 gives 191,
  // written as 190, and 81920 / 856 gives 95, written as 94. Period 1 leaves 81920 - 65536 =
  // 16384.
  const std::pair<uint16_t, uint16_t> cases[] = {
      {428, 190}, {113, 724}, {856, 94}, {1, 16384}};  // 81920 kept to 16 bits
  for (const auto& [period, fc] : cases) {
    trace_.Clear();
    GusSetPeriod(period);
    std::vector<PortAccess> expected;
    Reg16(expected, 0x01, fc);
    EXPECT_EQ(CardAccesses(trace_), expected) << period;
  }
  trace_.Clear();
  GusSetPeriod(0);
  player_globals.gusRate = 0;  // before PlayerStart has set it
  GusSetPeriod(428);
  // Neither a period of 0 nor a rate of 0 may reach any port; both are divisors in the frequency
  // calculation.
  EXPECT_TRUE(trace_.accesses().empty());
}

TEST_F(GusPrimitives, SetVolumeFollowsThePiecewiseCurve) {
  // Modulo 65536: the first segment is 0xAA00 + 560 v; neighbouring lines meet at 16, 32, 48
  // and 58; above 64 the value is 0xAA00.
  const std::pair<uint16_t, uint16_t> cases[] = {
      {0, 0},      {1, 44080},   {15, 51920},   {16, 52480},     {31, 56560},
      {32, 56832}, {47, 58752},  {48, 58880},   {58, 59840},     {59, 59912},
      {64, 60272}, {65, 0xAA00}, {255, 0xAA00}, {0xFFFF, 0xAA00}};
  // The slopes per volume step are 560, 272, 128, 96 and 72. Volume 59, for example, is 59840 + 72
  // = 59912. Volume 0 is an exception to the first line and gives 0, not 0xAA00.
  for (const auto& [volume, value] : cases) {
    EXPECT_EQ(GusVolumeValue(volume), value) << volume;
    trace_.Clear();
    GusSetVolume(volume);
    std::vector<PortAccess> expected;
    Reg16(expected, 0x09, value);
    EXPECT_EQ(CardAccesses(trace_), expected) << volume;
  }
  // Starts at 2 so that each value has a neighbour on the curve; the step from 0 to 1 is covered
  // by the table.
  for (uint16_t v = 2; v <= 64; ++v) EXPECT_GT(GusVolumeValue(v), GusVolumeValue(v - 1)) << v;
}

TEST_F(GusPrimitives, PokePeekAndUploadSetTheFullAddressForEveryByte) {
  GusPoke(0x3ABCD, 0x5A);
  std::vector<PortAccess> expected;
  Reg16(expected, 0x43, 0xABCD);
  Reg8(expected, 0x44, 0x03);
  expected.push_back(Out8(0x107, 0x5A));
  EXPECT_EQ(CardAccesses(trace_), expected);

  trace_.Clear();
  const uint8_t read = GusPeek(0x3ABCD);
  // A peek sends the same address writes as the poke and differs in the last access, a read. The
  // expected value is the one GusPeek returned, so this checks that the byte is passed on
  // unchanged.
  expected.back() = {0, kBase + 0x107, read, 8, PortDirection::kIn};
  EXPECT_EQ(CardAccesses(trace_), expected);

  // Across a 64 KB boundary: low word 0xFFFF, then 0 and 1 with the high byte raised.
  trace_.Clear();
  const std::vector<uint8_t> bytes = {0xA1, 0xA2, 0xA3};
  GusUpload(bytes, 0x1FFFF, 3);
  expected.clear();
  const std::pair<uint8_t, uint16_t> addresses[] = {{1, 0xFFFF}, {2, 0x0000}, {2, 0x0001}};
  for (int i = 0; i < 3; ++i) {
    Reg16(expected, 0x43, addresses[i].second);
    Reg8(expected, 0x44, addresses[i].first);
    expected.push_back(Out8(0x107, bytes[i]));
  }
  EXPECT_EQ(CardAccesses(trace_), expected);

  // A count beyond the source stops at its end.
  trace_.Clear();
  // The span holds two bytes while the count asks for three, so a third write would mean reading
  // past the source.
  GusUpload(std::span(bytes).first(2), 0x100, 3);
  EXPECT_EQ(trace_.WritesTo(kBase + 0x107), (std::vector<uint16_t>{0xA1, 0xA2}));
}

TEST_F(GusPrimitives, UploadHoldsInterruptsOffAndPutsTheFlagBackAsFound) {
  std::vector<int64_t> irqs;
  machine_->interrupts().SetVector(0x08, machine_->interrupts().RegisterHandler([&] {
    irqs.push_back(machine_->now_ns());
    // Acknowledges the interrupt at the controller; without this no further timer interrupt would
    // be delivered.
    machine_->Out8(0x20, 0x20);
  }));
  SetTimerRate(44100);
  // The new count starts when the current cycle ends. A cycle at 18.2 Hz lasts about 55 ms, so 60
  // ms is enough to get past it.
  machine_->Delay(60'000'000);
  const std::vector<uint8_t> bytes(400, 0x11);  // 2000 port accesses, about 88 timer periods

  for (const bool flag : {true, false}) {
    machine_->interrupts().set_interrupt_flag(flag);
    irqs.clear();
    trace_.Clear();
    GusUpload(bytes, 16, 400);
    // -1 marks that no data write has been seen yet. The window runs from the first data byte to
    // the last, and an interrupt inside it would break into the upload.
    int64_t first_ns = -1, last_ns = 0;
    for (const PortAccess& a : trace_.accesses()) {
      if (a.port != kBase + 0x107) continue;
      if (first_ns < 0) first_ns = a.at_ns;
      last_ns = a.at_ns;
    }
    EXPECT_EQ(machine_->interrupts().interrupt_flag(), flag);
    for (const int64_t at : irqs) EXPECT_FALSE(at > first_ns && at <= last_ns) << at;
    // The request held off meanwhile is taken once the flag is back on.
    EXPECT_EQ(irqs.size(), flag ? 1u : 0u);
  }
}

TEST_F(GusPrimitives, ResetHoldsTheCardThenStopsEveryVoice) {
  GusReset();
  std::vector<PortAccess> expected;
  Reg8(expected, 0x4C, 0);
  expected.push_back(Out8(0x000, 9));
  Reg8(expected, 0x4C, 7);
  for (uint8_t voice = 0; voice < 32; ++voice) {
    expected.push_back(Out8(0x102, voice));
    for (int twice = 0; twice < 2; ++twice) {
      Reg8(expected, 0x00, 3);
      Reg8(expected, 0x0D, 3);
    }
  }
  EXPECT_EQ(CardAccesses(trace_), expected);
  // 3001 waits while the card is held, one per voice; at least 15 ms.
  const std::vector<uint16_t> pit_commands = trace_.WritesTo(0x43);
  // Port 0x43 is the timer's command port here, not the card register of the same number used for
  // addresses. One 0x34 command is counted per wait.
  EXPECT_EQ(std::count(pit_commands.begin(), pit_commands.end(), 0x34), 3001 + 32);
  const auto& a = trace_.accesses();
  int64_t held_from = 0, held_until = 0;
  for (const PortAccess& p : a) {
    // Takes the first 0 and the last 7 written to the 8-bit data port, which are the two writes to
    // register 0x4C that begin and end the hold.
    if (p.port == kBase + 0x105 && p.value == 0 && held_from == 0) held_from = p.at_ns;
    if (p.port == kBase + 0x105 && p.value == 7) held_until = p.at_ns;
  }
  EXPECT_GE(held_until - held_from, 15'000'000);
}

TEST_F(GusPrimitives, DetectWithoutACardGivesZeroAndStillStopsTheVoices) {
  // Nothing answers at 0x210: reads give 0xFF.
  const uint16_t base = 0x210;
  EXPECT_EQ(GusDetect(base), 0);
  // The port is stored even though detection fails, so a caller must go by the result and not by
  // gusPort.
  EXPECT_EQ(player_globals.gusPort, base);
  std::vector<PortAccess> tail;
  for (const PortAccess& a : trace_.accesses()) {
    // Restarting at every access to the memory data port leaves the last such access, the failed
    // read, at the front, followed by whatever came after it.
    if (a.port == base + 0x107) tail.clear();
    if (a.port >= base && a.port <= base + 0x10F)
      tail.push_back({0, a.port, a.value, a.width_bits, a.direction});
  }
  ASSERT_FALSE(tail.empty());
  EXPECT_EQ(tail.front(), (PortAccess{0, base + 0x107, 0xFF, 8, PortDirection::kIn}));
  // One read plus three writes for each of 32 voices makes 97 accesses; the exact count rules out
  // extra traffic.
  ASSERT_EQ(tail.size(), 1u + 32 * 3);
  for (uint16_t voice = 0; voice < 32; ++voice) {
    EXPECT_EQ(tail[1 + voice * 3], (PortAccess{0, base + 0x102, voice, 8, PortDirection::kOut}));
    EXPECT_EQ(tail[2 + voice * 3], (PortAccess{0, base + 0x103, 0x00, 8, PortDirection::kOut}));
    EXPECT_EQ(tail[3 + voice * 3], (PortAccess{0, base + 0x105, 3, 8, PortDirection::kOut}));
  }
  // The timer is back at 18.2065 Hz after the reset's waits.
  machine_->Delay(60'000'000);
  EXPECT_EQ(machine_->pit().divisor(), 65536u);
}

}  // namespace
}  // namespace vurmat::player

namespace vurmat::player {
namespace {

// A machine with its card at 0x240 and memory_kb of card memory.
testing::TestMachine CardMachine(uint32_t memory_kb = 1024) {
  pc::MachineSettings settings = testing::TestMachine::DefaultSettings();
  settings.cards.gus_port = kBase;
  settings.cards.gus_memory_kb = memory_kb;
  return testing::TestMachine(settings);
}

TEST(GusOnACard, DetectFindsTheCardAndPutsTheTimerBack) {
  testing::TestMachine m = CardMachine();
  // Makes sure the settings really produced a card before detection is judged.
  ASSERT_NE(m->gf1(), nullptr);
  player_globals = PlayerGlobals{};
  EXPECT_EQ(GusDetect(kBase), 1);
  EXPECT_EQ(player_globals.gusPort, kBase);
  // Detection leaves 0x42 at card address 0; the memory test below finds 0 there once the size has
  // been measured.
  EXPECT_EQ(GusPeek(0), 0x42);
  // 18.2065 Hz again once the channel has finished the reset's last 25.8 Hz cycle.
  m->Delay(40'000'000);
  // One cycle at 25.8 Hz lasts about 38.8 ms, so after 40 ms the restored count is in force.
  EXPECT_EQ(m->pit().divisor(), 65536u);
  std::vector<int64_t> irqs;
  m->interrupts().SetVector(0x08, m->interrupts().RegisterHandler([&] {
    irqs.push_back(m->now_ns());
    m->Out8(0x20, 0x20);
  }));
  m->Delay(1'000'000'000);
  ASSERT_GE(irqs.size(), 2u);
  // Comparing in timer clocks instead of nanoseconds lets the interval be checked exactly.
  EXPECT_EQ(base::NsToCycles(pc::kPitClock, irqs[1]) - base::NsToCycles(pc::kPitClock, irqs[0]),
            65536);
}

TEST(GusOnACard, MemoryIsMeasuredBankByBank) {
  for (const uint32_t kb : {256u, 512u, 768u, 1024u}) {
    testing::TestMachine m = CardMachine(kb);
    player_globals = PlayerGlobals{};
    ASSERT_EQ(GusDetect(kBase), 1);
    EXPECT_EQ(GusMemoryBytes(), kb * 1024) << kb;
    // A bank is 256 KB, or 0x40000 bytes, so 768 KB is checked at 0, 0x40000 and 0x80000.
    // Measuring must leave 0 in the first byte of each bank present.
    for (uint32_t bank = 0; bank < kb / 256; ++bank) EXPECT_EQ(GusPeek(bank * 0x40000), 0) << kb;
  }
}

}  // namespace
}  // namespace vurmat::player
