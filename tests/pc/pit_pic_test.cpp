#include <gtest/gtest.h>

#include <vector>

#include "base/exact_time.h"
#include "pc/machine.h"

namespace vurmat::pc {
namespace {

// Counts IRQ 0 deliveries with a handler that sends its EOI, as the player's handlers do.
struct IrqCounter {
  explicit IrqCounter(Machine& m, bool send_eoi = true) : machine(m) {
    const FarPtr at = m.interrupts().RegisterHandler([this, send_eoi] {
      times_ns.push_back(machine.now_ns());
      if (send_eoi) machine.Out8(0x20, 0x20);
    });
    m.interrupts().SetVector(0x08, at);
  }
  Machine& machine;
  std::vector<int64_t> times_ns;
};

MachineSettings NoBusCost() {
  MachineSettings s;
  s.port_cost_ns = 0;
  return s;
}

uint16_t LatchedCount(Machine& m) {
  m.Out8(0x43, 0x00);
  const uint8_t low = m.In8(0x40);
  return static_cast<uint16_t>(low | (m.In8(0x40) << 8));
}

TEST(Pit, PowersOnInMode3WithDivisor65536) {
  Machine m(NoBusCost());
  IrqCounter irqs(m);
  m.Delay(1'000'000'000);
  EXPECT_EQ(m.pit().mode(), 3);
  EXPECT_EQ(m.pit().divisor(), 65536u);
  // 1193182 / 65536 = 18.2065 Hz: 18 interrupts in the first second, the first at 54.925 ms.
  ASSERT_EQ(irqs.times_ns.size(), 18u);
  EXPECT_EQ(irqs.times_ns[0], base::CycleToNs(kPitClock, 65536));
}

TEST(Pit, LatchedReadsCountDownInMode2AndByTwosInMode3) {
  Machine m(NoBusCost());
  m.Out8(0x43, 0x34);  // mode 2
  m.Out8(0x40, 0xB4);
  m.Out8(0x40, 0xB4);
  m.AdvanceTo(m.now_ns() + base::CycleToNs(kPitClock, 11));  // 10 clocks after the load
  EXPECT_EQ(LatchedCount(m), 0xB4B4 - 10);

  m.Out8(0x43, 0x36);  // mode 3
  m.Out8(0x40, 100);
  m.Out8(0x40, 0);
  const int64_t loaded = m.now_ns();
  m.AdvanceTo(loaded + base::CycleToNs(kPitClock, 8));
  const uint16_t count = LatchedCount(m);
  EXPECT_EQ(count % 2, 0);
  EXPECT_EQ(count, 100 - 2 * 7);
}

TEST(Pit, LatchHoldsTheCountUntilBothBytesAreRead) {
  Machine m(NoBusCost());
  m.Out8(0x43, 0x34);
  m.Out8(0x40, 0x00);
  m.Out8(0x40, 0x10);  // 4096
  m.Out8(0x43, 0x00);
  m.AdvanceTo(m.now_ns() + 1'000'000);  // about 1193 clocks later
  m.Out8(0x43, 0x00);                   // ignored: the first latch is unread
  const uint8_t low = m.In8(0x40);
  const uint8_t high = m.In8(0x40);
  EXPECT_EQ(low | (high << 8), 4096);
}

TEST(Pit, NewCountWithoutControlWordWaitsForTheEndOfTheCycle) {
  Machine m(NoBusCost());
  IrqCounter irqs(m);
  m.Out8(0x43, 0x34);  // mode 2, divisor 1000
  m.Out8(0x40, 0xE8);
  m.Out8(0x40, 0x03);
  const int64_t loaded_tick = base::NsToCycles(kPitClock, m.now_ns()) + 1;
  m.AdvanceTo(base::CycleToNs(kPitClock, loaded_tick + 300));
  m.Out8(0x40, 54);  // as a rate change writes it: low, high, then a latch command
  m.Out8(0x40, 0);
  m.Out8(0x43, 0x00);
  m.AdvanceTo(base::CycleToNs(kPitClock, loaded_tick + 1000 + 54 * 3));
  ASSERT_GE(irqs.times_ns.size(), 4u);
  EXPECT_EQ(irqs.times_ns[0], base::CycleToNs(kPitClock, loaded_tick + 1000));
  EXPECT_EQ(irqs.times_ns[1], base::CycleToNs(kPitClock, loaded_tick + 1054));
  EXPECT_EQ(irqs.times_ns[3], base::CycleToNs(kPitClock, loaded_tick + 1000 + 54 * 3));
}

TEST(Pit, IrqRatesForDivisors54And0) {
  struct Case {
    uint16_t divisor;
    int64_t clocks;
  };
  for (const Case c : {Case{54, 54}, Case{0, 65536}}) {
    Machine m(NoBusCost());
    IrqCounter irqs(m);
    m.Out8(0x43, 0x36);
    m.Out8(0x40, static_cast<uint8_t>(c.divisor & 0xFF));
    m.Out8(0x40, static_cast<uint8_t>(c.divisor >> 8));
    const int64_t start = m.now_ns();
    m.Delay(10'000'000'000);  // ten seconds of IRQ 0
    const int64_t expected = base::NsToCycles(kPitClock, m.now_ns()) -
                             base::NsToCycles(kPitClock, start) -
                             1;  // counting starts a clock late
    EXPECT_EQ(static_cast<int64_t>(irqs.times_ns.size()), expected / c.clocks) << c.divisor;
    // Each interrupt lands exactly on its PIT clock edge, however long the run.
    const int64_t first_tick = base::NsToCycles(kPitClock, start) + 1 + c.clocks;
    const int64_t n = static_cast<int64_t>(irqs.times_ns.size()) - 1;
    EXPECT_EQ(irqs.times_ns.back(), base::CycleToNs(kPitClock, first_tick + n * c.clocks));
  }
}

TEST(Pic, NoSecondIrqWhileOneIsInServiceWithoutEoi) {
  Machine m(NoBusCost());
  IrqCounter irqs(m, /*send_eoi=*/false);
  m.Delay(1'000'000'000);
  EXPECT_EQ(irqs.times_ns.size(), 1u);
  EXPECT_TRUE(m.pic().irq0_in_service());
  EXPECT_TRUE(m.pic().irq0_requested());  // one further edge is remembered, the rest lost
  m.Out8(0x20, 0x20);
  EXPECT_EQ(irqs.times_ns.size(), 2u);  // the remembered request is taken at once
}

TEST(Pic, NoIrqWhileInterruptsAreDisabled) {
  Machine m(NoBusCost());
  IrqCounter irqs(m);
  m.interrupts().set_interrupt_flag(false);
  m.Delay(500'000'000);
  EXPECT_TRUE(irqs.times_ns.empty());
  m.interrupts().set_interrupt_flag(true);
  m.Delay(0);
  EXPECT_EQ(irqs.times_ns.size(), 1u);  // the one held request, not the nine missed
}

TEST(Pic, TheBiosHandlerCountsTicksAndEndsEachInterrupt) {
  Machine m(NoBusCost());
  const uint32_t before = m.time_of_day().ticks();
  m.Delay(10'000'000'000);
  EXPECT_EQ(m.time_of_day().ticks() - before, 182u);  // 18.2065 Hz for ten seconds
  EXPECT_FALSE(m.pic().irq0_in_service());
}

TEST(PortBus, EveryAccessCostsBusTimeAndIsTraced) {
  Machine m;  // default cost: 1 us
  IoTrace trace;
  m.set_trace(&trace);
  m.Out8(0x3C8, 5);
  (void)m.In8(0x3DA);
  (void)m.In8(0x300);  // nobody there: the open bus reads 0xFF
  EXPECT_EQ(m.now_ns(), 3'000);
  ASSERT_EQ(trace.accesses().size(), 3u);
  EXPECT_EQ(trace.accesses()[0], (PortAccess{0, 0x3C8, 5, 8, PortDirection::kOut}));
  EXPECT_EQ(trace.accesses()[1].at_ns, 1'000);
  EXPECT_EQ(trace.accesses()[2].value, 0xFF);
}

// Records when the host is paced, and whether an interrupt handler was running then.
struct PacingLog final : HostLink {
  void AtSafePoint(Machine& machine) override {
    at_ns.push_back(machine.now_ns());
    from_handler += in_handler ? 1 : 0;
  }
  void WaitingForKey(Machine&) override {}
  std::vector<int64_t> at_ns;
  int from_handler = 0;
  bool in_handler = false;
};

TEST(Machine, TheHostIsPacedOncePerQuantumAtSafePointsOutsideHandlers) {
  Machine m;  // 1 us per port access
  PacingLog log;
  m.interrupts().SetVector(0x08, m.interrupts().RegisterHandler([&] {
    log.in_handler = true;  // five accesses, as the SB mixer's
    for (int i = 0; i < 4; ++i) (void)m.In8(0x22C);
    m.Out8(0x20, 0x20);
    log.in_handler = false;
  }));
  m.Out8(0x43, 0x34);  // mode 2, divisor 54: about 22 kHz
  m.Out8(0x40, 54);
  m.Out8(0x40, 0);
  for (int i = 0; i < 2500; ++i) m.Out8(0x3C8, 0);  // no host yet: nothing is owed
  m.set_host_link(&log);
  const int64_t linked_ns = m.now_ns();
  for (int i = 0; i < 3500; ++i) m.Out8(0x3C8, 0);
  const int64_t end_ns = m.now_ns();

  // Owed at once (more than a quantum since power-on), then once per quantum; a handler on the
  // way puts a safe point off by its five accesses at most.
  constexpr int64_t kLateNs = 6'000;
  ASSERT_FALSE(log.at_ns.empty());
  EXPECT_GT(log.at_ns[0], linked_ns);
  EXPECT_LE(log.at_ns[0], linked_ns + kLateNs);
  for (size_t k = 1; k < log.at_ns.size(); ++k) {
    EXPECT_GE(log.at_ns[k] - log.at_ns[k - 1], Machine::kPacingQuantumNs) << k;
    EXPECT_LE(log.at_ns[k] - log.at_ns[k - 1], Machine::kPacingQuantumNs + kLateNs) << k;
  }
  EXPECT_GT(log.at_ns.back() + Machine::kPacingQuantumNs + kLateNs, end_ns);
  EXPECT_EQ(log.from_handler, 0);
}

}  // namespace
}  // namespace vurmat::pc
