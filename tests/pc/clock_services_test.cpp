/*
 * Calls the machine's clock and vector services as a DOS program would: the function number goes
 * into AH, SoftwareInterrupt runs the service, and the results come back in the same
 * RegisterImage. Delay moves the virtual clock on, which is how the tests cross midnight. The
 * keyboard buffer and the file lookup are tested on their own, without a Machine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pc/machine.h"

namespace vurmat::pc {
namespace {

MachineSettings At(CivilTime t) {
  MachineSettings s;
  s.power_on = t;
  return s;
}

// BCD puts one decimal digit in each hex digit, so 23:59 is 0x2359. From 23:59:58 the 2.5 s delay
// leads to 00:00:00.5, hence zero seconds in the last read.
TEST(Rtc, ReportsInBcdAndRunsOnTheVirtualClock) {
  Machine m(At({1999, 12, 31, 23, 59, 58}));
  RegisterImage regs;
  regs.set_ah(0x02);
  m.SoftwareInterrupt(0x1A, regs);
  EXPECT_EQ(regs.cx, 0x2359);
  EXPECT_EQ(regs.dh(), 0x58);
  EXPECT_FALSE(regs.flag(kCarryFlag));
  m.Delay(2'500'000'000);  // past midnight into 2000
  regs.set_ah(0x04);
  m.SoftwareInterrupt(0x1A, regs);
  EXPECT_EQ(regs.cx, 0x2000);
  EXPECT_EQ(regs.dx, 0x0101);
  regs.set_ah(0x02);
  m.SoftwareInterrupt(0x1A, regs);
  EXPECT_EQ(regs.cx, 0x0000);
  EXPECT_EQ(regs.dh(), 0x00);
}

TEST(DosClock, FollowsTheBiosTicksAndCrossesMidnight) {
  Machine m(At({1999, 12, 31, 23, 59, 50}));
  RegisterImage regs;
  regs.set_ah(0x2C);
  m.SoftwareInterrupt(0x21, regs);
  EXPECT_EQ(regs.ch(), 23);
  EXPECT_EQ(regs.cl(), 59);
  EXPECT_EQ(regs.dh(), 49);  // the tick count truncates the power-on second
  m.Delay(20'000'000'000);
  regs.set_ah(0x2A);
  m.SoftwareInterrupt(0x21, regs);
  EXPECT_EQ(regs.cx, 2000);
  EXPECT_EQ(regs.dh(), 1);
  EXPECT_EQ(regs.dl(), 1);
  EXPECT_EQ(regs.al(), 6);  // a Saturday
}

TEST(DosClock, SetDateAndTimeAreReadBackAndBadValuesRefused) {
  Machine m(At({2026, 12, 22, 10, 0, 0}));
  RegisterImage regs;
  regs.set_ah(0x2B);
  regs.cx = 1999;
  regs.dx = 0x0C1F;  // 31 December
  m.SoftwareInterrupt(0x21, regs);
  EXPECT_EQ(regs.al(), 0);
  regs.set_ah(0x2D);
  regs.cx = 0x173B;  // 23:59
  regs.dx = 0x3A00;  // :58.00
  m.SoftwareInterrupt(0x21, regs);
  EXPECT_EQ(regs.al(), 0);
  regs.set_ah(0x2C);
  m.SoftwareInterrupt(0x21, regs);
  EXPECT_EQ(regs.cx, 0x173B);
  EXPECT_EQ(regs.dh(), 58);
  // A tick is about 5.5 hundredths of a second, so a clock just set to .00 reads 5 at most.
  EXPECT_LT(regs.dl(), 6);  // within one tick
  regs.set_ah(0x2A);
  m.SoftwareInterrupt(0x21, regs);
  EXPECT_EQ(regs.cx, 1999);
  regs.set_ah(0x2B);
  regs.cx = 1999;
  regs.dx = 0x021E;  // 30 February
  m.SoftwareInterrupt(0x21, regs);
  EXPECT_EQ(regs.al(), 0xFF);
  regs.set_ah(0x2D);
  // DX was last set to 0x021E, which as a time is 2.30 s and in range, so the hour alone is wrong.
  regs.cx = 0x1800;  // hour 24
  m.SoftwareInterrupt(0x21, regs);
  EXPECT_EQ(regs.al(), 0xFF);
}

TEST(DosVectors, Vector8IsReadAndReplacedThroughInt21) {
  Machine m;
  RegisterImage regs;
  regs.set_ah(0x35);
  regs.set_al(0x08);
  m.SoftwareInterrupt(0x21, regs);
  const FarPtr bios{regs.es, regs.bx};
  EXPECT_EQ(bios, Machine::kBiosTimerHandler);

  int calls = 0;
  const FarPtr mine = m.interrupts().RegisterHandler([&] {
    ++calls;
    // Signals the end of the interrupt; without it the controller would hold back further timer
    // interrupts and the count would stop at 1.
    m.Out8(0x20, 0x20);
  });
  regs.set_ah(0x25);
  regs.set_al(0x08);
  regs.ds = mine.segment;
  regs.dx = mine.offset;
  m.SoftwareInterrupt(0x21, regs);
  const uint32_t ticks = m.time_of_day().ticks();
  m.Delay(1'000'000'000);
  EXPECT_EQ(calls, 18);
  EXPECT_EQ(m.time_of_day().ticks(), ticks);  // the BIOS count stands still meanwhile

  // AL is not set again: it must still hold vector number 8 from the install above.
  regs.set_ah(0x25);
  regs.ds = bios.segment;
  regs.dx = bios.offset;
  m.SoftwareInterrupt(0x21, regs);
  m.Delay(1'000'000'000);
  EXPECT_EQ(calls, 18);
  EXPECT_GT(m.time_of_day().ticks(), ticks);
}

TEST(BiosKeyboard, HoldsFifteenKeysAndDropsTheRest) {
  BiosKeyboard kb;
  for (uint8_t i = 0; i < 15; ++i) EXPECT_TRUE(kb.Push(Key{static_cast<uint8_t>('a' + i), 0x1E}));
  EXPECT_FALSE(kb.Push(Key{'z', 0x2C}));
  EXPECT_EQ(kb.size(), 15);
  // Pop hands out the oldest key and frees one place, so the key refused above now fits.
  EXPECT_EQ(kb.Pop()->ascii, 'a');
  EXPECT_TRUE(kb.Push(Key{'z', 0x2C}));
}

TEST(DosFiles, NamesMatchWithoutCaseAndPathsAreRefused) {
  const auto dir = std::filesystem::temp_directory_path() / "vurmat_dos_files_test";
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "Tausta.PCX") << "abc"; }
  // The stream above is a temporary, closed at the end of its statement, so the three bytes are
  // written before Size is asked.
  DosFiles files(dir);
  const auto ok = files.Open("TAUSTA.pcx");
  ASSERT_GE(ok.handle, 0);
  EXPECT_EQ(files.Size(ok.handle), 3);
  EXPECT_EQ(files.Open("missing.pcx").error, kDosFileNotFound);
  EXPECT_EQ(files.Open("../etc/passwd").error, kDosPathNotFound);
  EXPECT_EQ(files.Open("C:\\TAUSTA.PCX").error, kDosPathNotFound);
  // Failed opens are recorded too: one success and three refusals make four.
  EXPECT_EQ(files.open_requests().size(), 4u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vurmat::pc
