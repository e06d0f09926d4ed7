/*
 * Checks the VGA model at two levels. The retrace timing test asks a bare Vga for its status at
 * chosen nanosecond times, while the others drive a whole Machine through ports and INT 10h and
 * then read the resulting state back. Virtual time moves only as the tests advance it, so frame
 * counts and retrace edges are exact.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace vurmat::pc {
namespace {

TEST(Vga, RetraceBitIsSetForTwoLinesOfEachFrame) {
  Vga vga;
  const int64_t retrace = RetraceStartNs(3);
  const int64_t line_ns = base::CycleToNs(kVgaLineClock, 1);
  EXPECT_EQ(vga.InputStatus(retrace - 1) & 0x08, 0);
  EXPECT_EQ(vga.InputStatus(retrace) & 0x08, 0x08);
  EXPECT_EQ(vga.InputStatus(retrace + line_ns) & 0x08, 0x08);
  // line_ns is rounded to whole nanoseconds, so the extra 1 steps clear of the edge where the
  // second line ends.
  EXPECT_EQ(vga.InputStatus(retrace + 2 * line_ns + 1) & 0x08, 0);
  EXPECT_EQ(vga.InputStatus(retrace) & 0x01, 0x01);  // below the displayed lines
  EXPECT_EQ(vga.InputStatus(base::CycleToNs(kVgaDotClock, 100)) & 0x01, 0);
  EXPECT_EQ(vga.InputStatus(base::CycleToNs(kVgaDotClock, 700)) & 0x01, 0x01);  // horizontal blank
  // 70.086 Hz: 70 retraces begin within the first second.
  EXPECT_LT(RetraceStartNs(69), 1'000'000'000);
  EXPECT_GT(RetraceStartNs(70), 1'000'000'000);
}

TEST(Vga, FrameSnapshotsArriveAtEveryRetraceStart) {
  Machine m;
  std::vector<FrameSnapshot> frames;
  m.frame_tap().AddSink([&](const FrameSnapshot& f) { frames.push_back(f); });
  // Written before time advances, so the snapshot at the first retrace already holds it.
  m.vga().text_memory()[0] = 'A';
  m.Delay(100'000'000);
  // 100 ms is about 7.009 frames at 70.086 Hz; each retrace starts late in its frame, so retraces
  // 0 to 6 fit and 7 does not.
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(frames[0].at_ns, RetraceStartNs(0));
  EXPECT_EQ(frames[6].frame_number, 6u);
  EXPECT_EQ(frames[0].mode, VideoMode::kText80x25);
  EXPECT_EQ(frames[0].cells[0], 'A');
}

TEST(Vga, DacIndexAutoIncrementsAfterBlue) {
  Machine m;
  m.Out8(0x3C8, 255);
  for (int v : {1, 2, 3, 0xFF, 5, 6}) m.Out8(0x3C9, static_cast<uint8_t>(v));
  const DacPalette& p = m.vga().dac().palette();
  EXPECT_EQ(p[255 * 3 + 0], 1);
  EXPECT_EQ(p[255 * 3 + 2], 3);
  EXPECT_EQ(p[0], 0x3F);  // 255 wraps to 0; only bits 5..0 are kept
  EXPECT_EQ(p[2], 6);
  m.Out8(0x3C7, 255);
  EXPECT_EQ(m.In8(0x3C9), 1);
  EXPECT_EQ(m.In8(0x3C9), 2);
}

TEST(Vga, ModeSetsClearMemoryAndLoadTheBiosPalettes) {
  Machine m;
  RegisterImage regs;
  regs.ax = 0x0013;
  m.SoftwareInterrupt(0x10, regs);
  EXPECT_EQ(m.vga().mode(), VideoMode::kGraphics320x200);
  const DacPalette& p = m.vga().dac().palette();
  EXPECT_EQ((std::vector<uint8_t>{p[6 * 3], p[6 * 3 + 1], p[6 * 3 + 2]}), (std::vector<uint8_t>{0x2A, 0x15, 0}));
  EXPECT_EQ(p[31 * 3], 0x3F);                       // the last grey is white
  EXPECT_EQ(p[40 * 3], 0x3F);                       // 32 + 8 is pure red
  EXPECT_EQ(p[247 * 3 + 1], 0x0C);                  // the last hue ring ends at (L, m1, H)
  // The OR is zero only if both bytes are: the red of 248 and the blue of 255.
  EXPECT_EQ(p[248 * 3] | p[255 * 3 + 2], 0);        // 248..255 black
  // Leaves a mark for the second switch to mode 13h to clear.
  m.vga().graphics_memory()[100] = 7;
  regs.ax = 0x0003;
  m.SoftwareInterrupt(0x10, regs);
  EXPECT_EQ(m.vga().mode(), VideoMode::kText80x25);
  EXPECT_EQ(m.vga().text_memory()[0], 0x20);
  EXPECT_EQ(m.vga().text_memory()[1], 0x07);
  EXPECT_EQ(m.vga().dac().palette()[0x14 * 3 + 1], 0x15);  // text brown lives at DAC 20
  regs.ax = 0x0013;
  m.SoftwareInterrupt(0x10, regs);
  EXPECT_EQ(m.vga().graphics_memory()[100], 0);
}

TEST(Vga, CursorShapeAndPositionThroughTheBios) {
  Machine m;
  RegisterImage regs;
  regs.set_ah(0x01);
  // CH is 0x20: bit 5 hides the cursor.
  regs.cx = 0x2000;
  m.SoftwareInterrupt(0x10, regs);
  EXPECT_TRUE(m.vga().cursor().hidden);
  regs.set_ah(0x01);
  regs.cx = 0x0E0F;
  m.SoftwareInterrupt(0x10, regs);
  EXPECT_FALSE(m.vga().cursor().hidden);
  EXPECT_EQ(m.vga().cursor().start_line, 14);
  EXPECT_EQ(m.vga().cursor().end_line, 15);
  regs.set_ah(0x02);
  regs.set_bh(0);
  regs.dx = 0x1805;  // row 24, column 5
  m.SoftwareInterrupt(0x10, regs);
  EXPECT_EQ(m.vga().cursor().row, 24);
  EXPECT_EQ(m.vga().cursor().column, 5);
}

}  // namespace
}  // namespace vurmat::pc
