#include <gtest/gtest.h>

#include "runtime/console.h"
#include "runtime/delay.h"
#include "runtime/keyboard.h"
#include "support/test_machine.h"

namespace vurmat::runtime {
namespace {

using testing::ScreenRow;
using testing::TestMachine;

TEST(Console, WritesWrapAfterColumn80AndScrollBelowRow25) {
  TestMachine pc;
  SetTextBackground(1);
  SetTextColor(14);
  ClearScreen();
  WriteText(std::string_view("top"));
  MoveCursor(79, 24);
  WriteText(std::string_view("abc"));  // a, b at 79..80 of row 24, c wraps to row 25
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(ScreenRow(*pc, 25)[0], 'c');
  MoveCursor(80, 25);
  WriteChar('z');  // the wrap from the last cell scrolls the screen
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(ScreenRow(*pc, 1).substr(0, 3), "   ");  // "top" scrolled away
  EXPECT_EQ(ScreenRow(*pc, 23).substr(78), "ab");
  EXPECT_EQ(ScreenRow(*pc, 24)[79], 'z');
  EXPECT_EQ(ScreenRow(*pc, 25), std::string(80, ' '));
  EXPECT_EQ(testing::AttributeAt(*pc, 1, 25), 0x1E);  // the new row in the current colours
  // The hardware cursor follows the console.
  EXPECT_EQ(pc->vga().cursor().row, 24);
  EXPECT_EQ(pc->vga().cursor().column, 0);
}

TEST(Console, OutOfRangeMovesAreIgnoredAndLineEndsScroll) {
  TestMachine pc;
  ClearScreen();
  MoveCursor(5, 7);
  for (const auto& [x, y] : {std::pair{0, 3}, {81, 3}, {3, 0}, {3, 26}, {-1, -1}}) {
    MoveCursor(x, y);
    EXPECT_EQ(CursorColumn(), 5);
    EXPECT_EQ(CursorRow(), 7);
  }
  WriteText(std::string_view("x"));
  MoveCursor(10, 25);
  WriteText(std::string_view("last"));
  WriteLineEnd();
  EXPECT_EQ(ScreenRow(*pc, 24).substr(9, 4), "last");
  EXPECT_EQ(ScreenRow(*pc, 6)[4], 'x');
  SetTextBackground(10);  // 10 mod 8: green
  EXPECT_EQ(console_globals.TextAttribute >> 4, 2);
  MoveCursor(70, 24);
  ClearToLineEnd();
  EXPECT_EQ(CursorColumn(), 70);
  EXPECT_EQ(testing::AttributeAt(*pc, 80, 24) >> 4, 2);
  EXPECT_EQ(testing::AttributeAt(*pc, 69, 24) >> 4, 0);
}

TEST(Keyboard, KeysWithoutACharacterGiveZeroThenTheScanCode) {
  TestMachine pc;
  pc->PressKey({0x00, 0x47});  // Home
  pc->PressKey({'g', 0x22});
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_TRUE(KeyWaiting());  // the scan code still counts as waiting
  EXPECT_EQ(ReadKeyChar(), 0x47);
  EXPECT_EQ(ReadKeyChar(), 'g');
  EXPECT_FALSE(KeyWaiting());
}

TEST(Keyboard, ReadLineEchoesEditsAndStopsAt255) {
  TestMachine pc;
  ClearScreen();
  auto keys = testing::KeysFor("12x");
  keys.push_back({0x08, 0x0E});  // Backspace
  keys.push_back({0x00, 0x4B});  // Left: no character, ignored
  for (const pc::Key k : testing::KeysFor("3")) keys.push_back(k);
  keys.push_back(testing::EnterKey());
  pc.keys().Type(keys);
  EXPECT_EQ(ReadLine().bytes(), "123");
  EXPECT_EQ(ScreenRow(*pc, 1).substr(0, 4), "123 ");
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 1);

  std::vector<pc::Key> many(300, pc::Key{'a', 0x1E});
  many.push_back(testing::EnterKey());
  pc.keys().Type(many);
  const ShortString line = ReadLine();
  EXPECT_EQ(line.length(), 255);
  EXPECT_EQ(CursorRow(), 2 + 4);  // 255 echoed characters fill three rows and part of a fourth
}

TEST(Delay, WaitsExactlyOnTheVirtualClock) {
  TestMachine pc;
  const int64_t start = pc->now_ns();
  DelayMs(1500);
  DelayMs(0);
  DelayMs(65535);
  EXPECT_EQ(pc->now_ns() - start, (1500 + 65535) * 1'000'000ll);
}

}  // namespace
}  // namespace vurmat::runtime
