// The machine's plumbing that the fast interrupt path relies on: the scheduler's earliest
// event, vectors resolved to their handlers, and the flat port table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/interrupts.h"
#include "pc/port_bus.h"
#include "pc/scheduler.h"

namespace vurmat::pc {
namespace {

TEST(Scheduler, EarliestEventFollowsArmsCancelsAndRuns) {
  Scheduler s;
  std::string ran;
  const auto name = [&ran](char c) {
    return [&ran, c](int64_t at) { ran += c + std::to_string(at) + ' '; };
  };
  s.SetHandler(EventSource::kPit, name('p'));
  s.SetHandler(EventSource::kRetrace, name('r'));
  s.SetHandler(EventSource::kAudioFlush, name('a'));
  EXPECT_EQ(s.next_ns(), Scheduler::kNever);
  s.Schedule(EventSource::kAudioFlush, 50);
  s.Schedule(EventSource::kRetrace, 30);
  s.Schedule(EventSource::kPit, 40);
  EXPECT_EQ(s.next_ns(), 30);
  s.Schedule(EventSource::kRetrace, 60);  // the earliest moves later
  EXPECT_EQ(s.next_ns(), 40);
  s.Cancel(EventSource::kPit);
  EXPECT_EQ(s.next_ns(), 50);
  EXPECT_TRUE(s.IsNext(EventSource::kAudioFlush));
  s.Schedule(EventSource::kPit, 50);  // equal times: the lower rank runs first
  EXPECT_TRUE(s.IsNext(EventSource::kPit));
  EXPECT_FALSE(s.IsNext(EventSource::kAudioFlush));
  EXPECT_FALSE(s.IsNext(EventSource::kRetrace));
  EXPECT_FALSE(s.RunNextDue(49));
  while (s.RunNextDue(100)) {
  }
  EXPECT_EQ(ran, "p50 a50 r60 ");
  EXPECT_EQ(s.next_ns(), Scheduler::kNever);
  // Nothing pending: nothing is due, not even by the end of time.
  EXPECT_FALSE(s.RunNextDue(Scheduler::kNever));
  EXPECT_EQ(s.TakeNextDue(Scheduler::kNever), EventSource::kCount);
}

TEST(Scheduler, HorizonIsTheEarlierOfTheNextEventAndTheCeiling) {
  Scheduler s;
  EXPECT_EQ(s.horizon_ns(), Scheduler::kNever);
  s.set_ceiling(100);
  EXPECT_EQ(s.horizon_ns(), 100);
  s.Schedule(EventSource::kPit, 40);
  EXPECT_EQ(s.horizon_ns(), 40);
  s.Schedule(EventSource::kPit, 140);  // the event moves past the ceiling
  EXPECT_EQ(s.horizon_ns(), 100);
  s.Schedule(EventSource::kRetrace, 90);
  s.set_ceiling(Scheduler::kNever);
  EXPECT_EQ(s.horizon_ns(), 90);
  EXPECT_EQ(s.TakeNextDue(90), EventSource::kRetrace);
  EXPECT_EQ(s.horizon_ns(), 140);
  s.Cancel(EventSource::kPit);
  EXPECT_EQ(s.horizon_ns(), Scheduler::kNever);
  EXPECT_EQ(s.next_ns(), Scheduler::kNever);
}

TEST(Scheduler, HandlerMayRearmItsOwnSource) {
  Scheduler s;
  int runs = 0;
  s.SetHandler(EventSource::kPit, [&](int64_t at) {
    if (++runs < 3) s.Schedule(EventSource::kPit, at + 10);
  });
  s.Schedule(EventSource::kPit, 5);
  while (s.RunNextDue(1000)) {
  }
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(s.IsPending(EventSource::kPit));
}

TEST(Interrupts, VectorsFindHandlersRegisteredBeforeOrAfterAndSurviveReplacement) {
  Interrupts cpu;
  std::string ran;
  const FarPtr bios{0xF000, 0x1234};
  cpu.SetVector(0x60, bios);  // set before anything is registered there
  cpu.Dispatch(0x60);         // an IRET stub for now
  cpu.RegisterHandlerAt(bios, [&] {
    ran += "old ";
    cpu.RegisterHandlerAt(bios, [&] { ran += "new "; });  // replaced while it runs
    ran += "still ";
  });
  cpu.Dispatch(0x60);
  cpu.Dispatch(0x60);
  const FarPtr own = cpu.RegisterHandler([&] { ran += "own "; });
  const FarPtr kept = cpu.Vector(0x60);
  cpu.SetVector(0x60, own);
  cpu.Dispatch(0x60);
  cpu.SetVector(0x60, kept);  // put back
  cpu.Dispatch(0x60);
  cpu.Dispatch(0x61);  // never set: nothing
  EXPECT_EQ(ran, "old still new own new ");
}

int plain_handler_runs = 0;
void PlainHandler() {
  ++plain_handler_runs;
}

TEST(Interrupts, HandlersGivenAsPlainFunctionsRun) {
  Interrupts cpu;
  plain_handler_runs = 0;
  cpu.SetVector(0x08, cpu.RegisterHandler(&PlainHandler));
  cpu.Dispatch(0x08);
  cpu.Dispatch(0x08);
  EXPECT_EQ(plain_handler_runs, 2);
  cpu.SetVector(0x08, cpu.RegisterHandler(nullptr));  // an empty handler: an IRET stub
  cpu.Dispatch(0x08);
  EXPECT_EQ(plain_handler_runs, 2);
}

struct Latch {
  uint8_t value = 0;
  uint8_t Read(uint16_t port) { return static_cast<uint8_t>(value + port); }
  void Write(uint16_t, uint8_t v) { value = v; }
};

TEST(PortBus, ClaimsOpenDirectionsAndLaterClaimsReplaceEarlierOnes) {
  PortBus bus;
  Latch latch;
  bus.ClaimDevice<&Latch::Read, &Latch::Write>(0x300, 2, &latch);
  bus.ClaimDevice<nullptr, &Latch::Write>(0x310, 1, &latch);
  bus.ClaimDevice<&Latch::Read, nullptr>(0x311, 1, &latch);
  bus.Write8(0x300, 0x10);
  EXPECT_EQ(bus.Read8(0x301), 0x10 + 0x01);  // the latch adds its port's low byte
  EXPECT_EQ(bus.Read8(0x310), 0xFF);         // write only: open bus on read
  bus.Write8(0x311, 0x55);                   // read only: dropped
  EXPECT_EQ(latch.value, 0x10);
  bus.Write8(0x310, 0x20);
  EXPECT_EQ(latch.value, 0x20);
  bus.Claim(
      0x301, 1, [](uint16_t) -> uint8_t { return 0x42; }, nullptr);
  EXPECT_EQ(bus.Read8(0x301), 0x42);
  bus.Write8(0x301, 0x99);  // the new claim has no write side
  EXPECT_EQ(latch.value, 0x20);
  EXPECT_EQ(bus.Read8(0xFFFF), 0xFF);
  EXPECT_EQ(bus.Read16(0x300), 0x4220);  // two byte reads, low first
}

}  // namespace
}  // namespace vurmat::pc
