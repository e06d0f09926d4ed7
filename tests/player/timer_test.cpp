#include "player/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/exact_time.h"
#include "pc/taps/io_trace.h"
#include "support/test_machine.h"

namespace vurmat::player {
namespace {

using pc::PortAccess;
using pc::PortDirection;

PortAccess Out(uint16_t port, uint16_t value) {
  return {0, port, value, 8, PortDirection::kOut};
}

// The trace without its times, to compare with a written-out sequence.
std::vector<PortAccess> Untimed(const pc::IoTrace& trace) {
  std::vector<PortAccess> accesses = trace.accesses();
  for (PortAccess& a : accesses) a.at_ns = 0;
  return accesses;
}

// Counts IRQ 0 with a handler that ends each interrupt itself.
std::vector<int64_t>& CountIrq0(pc::Machine& m) {
  static std::vector<int64_t> times;
  times.clear();
  m.interrupts().SetVector(0x08, m.interrupts().RegisterHandler([&m] {
    times.push_back(m.now_ns());
    m.Out8(0x20, 0x20);
  }));
  return times;
}

// Lets the channel finish the cycle in which a count was written, so that it runs the count.
void FinishBiosCycle(pc::Machine& m) {
  m.Delay(60'000'000);
}

TEST(SetTimerRate, WritesTheDivisorLowThenHighThenALatch) {
  struct Case {
    uint16_t rate_hz;
    uint32_t divisor;  // what the channel runs afterwards; 65536 for a written 0
  };
  // Below 19 Hz the divisor does not fit 16 bits: the slowest count (0) is the nearest rate.
  const Case cases[] = {{22050, 54}, {50, 23863}, {44100, 27}, {19, 62799},
                        {18, 65536}, {12, 65536}, {1, 65536},  {0, 65536}};
  for (const Case& c : cases) {
    testing::TestMachine m;
    pc::IoTrace trace;
    m->set_trace(&trace);
    SetTimerRate(c.rate_hz);
    const uint16_t written = static_cast<uint16_t>(c.divisor & 0xFFFF);
    EXPECT_EQ(Untimed(trace),
              (std::vector{Out(0x40, written & 0xFF), Out(0x40, written >> 8), Out(0x43, 0x00)}))
        << c.rate_hz;
    FinishBiosCycle(*m);
    EXPECT_EQ(m->pit().divisor(), c.divisor) << c.rate_hz;
    EXPECT_EQ(m->pit().mode(), 3) << c.rate_hz;
  }
}

TEST(RestoreTimerRate, LeavesDivisor65536) {
  testing::TestMachine m;
  SetTimerRate(22050);
  FinishBiosCycle(*m);
  ASSERT_EQ(m->pit().divisor(), 54u);
  pc::IoTrace trace;
  m->set_trace(&trace);
  RestoreTimerRate();
  EXPECT_EQ(Untimed(trace), (std::vector{Out(0x40, 0), Out(0x40, 0), Out(0x43, 0)}));
  m->Delay(1'000'000);
  EXPECT_EQ(m->pit().divisor(), 65536u);
}

TEST(GusDelay, EndsSixClocksAfterTheLoadAndLeavesMode2At25Hz) {
  // Port accesses of 100 ns (a tenth of a PIT clock) time the wait finely.
  pc::MachineSettings settings = testing::TestMachine::DefaultSettings();
  settings.port_cost_ns = 100;
  testing::TestMachine m(settings);
  pc::IoTrace trace;
  m->set_trace(&trace);
  GusDelay();
  const auto& a = trace.accesses();
  ASSERT_GE(a.size(), 12u);
  EXPECT_EQ(Untimed(trace).front(), Out(0x43, 0x34));
  EXPECT_EQ(a[1], (PortAccess{a[1].at_ns, 0x40, 0xB4, 8, PortDirection::kOut}));
  EXPECT_EQ(a[2], (PortAccess{a[2].at_ns, 0x40, 0xB4, 8, PortDirection::kOut}));

  // Then rounds of latch, low byte, high byte; the first is the start count, the last the
  // first count at or below start - 6.
  ASSERT_EQ((a.size() - 3) % 3, 0u);
  std::vector<uint16_t> counts;
  for (size_t i = 3; i < a.size(); i += 3) {
    EXPECT_EQ(a[i].port, 0x43);
    EXPECT_EQ(a[i].value, 0x00);
    ASSERT_EQ(a[i + 1].direction, PortDirection::kIn);
    ASSERT_EQ(a[i + 2].direction, PortDirection::kIn);
    counts.push_back(static_cast<uint16_t>(a[i + 1].value | (a[i + 2].value << 8)));
  }
  ASSERT_GE(counts.size(), 2u);
  const int target = counts.front() - 6;
  EXPECT_LE(counts.back(), target);
  for (size_t i = 1; i + 1 < counts.size(); ++i) EXPECT_GT(counts[i], target);

  // On the virtual clock: the last latch comes 6 PIT clocks (5 us) after the first, within
  // one round of three port accesses; the whole wait, from the count going in, is the load
  // clock and the first and last rounds more.
  const auto clocks_between = [](int64_t from_ns, int64_t to_ns) {
    return base::NsToCycles(pc::kPitClock, to_ns) - base::NsToCycles(pc::kPitClock, from_ns);
  };
  const int64_t waited = clocks_between(a[3].at_ns, a[a.size() - 3].at_ns);
  EXPECT_GE(waited, 6);
  EXPECT_LE(waited, 7);
  EXPECT_LE(clocks_between(a[2].at_ns, m->now_ns()), 9);

  EXPECT_EQ(m->pit().mode(), 2);
  EXPECT_EQ(m->pit().divisor(), 0xB4B4u);
  // 1193182 / 46260 = 25.79 Hz.
  const auto& irqs = CountIrq0(*m);
  m->Delay(2'000'000'000);
  ASSERT_GE(irqs.size(), 51u);
  EXPECT_LE(irqs.size(), 52u);
  EXPECT_EQ(base::NsToCycles(pc::kPitClock, irqs[1]) - base::NsToCycles(pc::kPitClock, irqs[0]),
            0xB4B4);
}

TEST(ResyncClock, SetsTheDosDateAndTimeFromTheBatteryClock) {
  pc::MachineSettings settings = testing::TestMachine::DefaultSettings();
  settings.power_on = pc::CivilTime{1999, 12, 31, 23, 59, 58};
  testing::TestMachine m(settings);
  // The DOS clock has gone astray meanwhile, as it does while the player owns the timer.
  pc::RegisterImage regs;
  regs.set_ah(0x2B);
  regs.cx = 2005;
  regs.dx = 0x060F;
  m->SoftwareInterrupt(0x21, regs);
  regs.set_ah(0x2D);
  regs.cx = 0x0A00;
  regs.dx = 0;
  m->SoftwareInterrupt(0x21, regs);
  ASSERT_EQ(m->dos_clock().Now(), (pc::CivilTime{2005, 6, 15, 10, 0, 0}));

  ResyncClock();
  EXPECT_EQ(m->dos_clock().Now(), (pc::CivilTime{1999, 12, 31, 23, 59, 58}));
  regs.set_ah(0x2C);
  m->SoftwareInterrupt(0x21, regs);
  EXPECT_EQ(regs.ch(), 23);
  EXPECT_EQ(regs.cl(), 59);
  EXPECT_EQ(regs.dh(), 58);
}

TEST(BcdToBin, TwoDigits) {
  EXPECT_EQ(BcdToBin(0x00), 0);
  EXPECT_EQ(BcdToBin(0x19), 19);
  EXPECT_EQ(BcdToBin(0x59), 59);
  EXPECT_EQ(BcdToBin(0x99), 99);
}

}  // namespace
}  // namespace vurmat::player
