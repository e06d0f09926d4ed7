/*
 * Draws text by writing character and attribute pairs straight into video memory, and keeps its
 * own 0-based cursor in console_globals. PutChar and NextRow leave the hardware cursor behind; the
 * public calls that move the cursor finish with SyncCursor, so a whole string costs one BIOS call.
 * ReadLine echoes through WriteChar and blanks cells itself on Backspace.
 */
#include "runtime/console.h"

#include "runtime/hardware.h"
#include "runtime/keyboard.h"

namespace vurmat::runtime {

ConsoleGlobals console_globals;

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;

// Two bytes per cell: column 79 of row 24 gives (24 * 80 + 79) * 2 = 3998, the last cell of the
// screen.
uint32_t CellOffset(int column, int row) { return static_cast<uint32_t>((row * kColumns + column) * 2); }

// Tells the BIOS where the cursor is, so that the hardware cursor follows the console.
void SyncCursor() {
  RegisterImage regs;
  regs.set_ah(0x02);
  regs.set_bh(0);
  regs.set_dh(console_globals.cursor_row);
  regs.set_dl(console_globals.cursor_column);
  CallInterrupt(0x10, regs);
}

void FillCells(MemoryWindow& screen, int first_cell, int count) {
  // The attribute goes in the high byte because Write16 stores the low byte first, and the
  // character belongs at the even address.
  const uint16_t blank = static_cast<uint16_t>(console_globals.TextAttribute << 8 | ' ');
  for (int i = 0; i < count; ++i) screen.Write16(static_cast<uint32_t>((first_cell + i) * 2), blank);
}

void ScrollUp() {
  MemoryWindow screen = TextWindow();
  // Copies upwards in memory: the source lies 160 bytes ahead, so each cell is read before it is
  // overwritten. The reverse order would repeat the bottom row.
  for (int cell = 0; cell < (kRows - 1) * kColumns; ++cell) {
    const uint32_t from = static_cast<uint32_t>((cell + kColumns) * 2);
    screen.Write8(static_cast<uint32_t>(cell * 2), screen.Read8(from));
    screen.Write8(static_cast<uint32_t>(cell * 2 + 1), screen.Read8(from + 1));
  }
  FillCells(screen, (kRows - 1) * kColumns, kColumns);
}

// Column 1 of the next row, scrolling when that is below row 25.
void NextRow() {
  console_globals.cursor_column = 0;
  if (console_globals.cursor_row + 1 >= kRows) {
    ScrollUp();
    console_globals.cursor_row = kRows - 1;
  } else {
    ++console_globals.cursor_row;
  }
}

// Control codes are drawn as glyphs, not obeyed. Filling column 79 wraps at once, so a character
// in the bottom right cell already scrolls the screen.
void PutChar(uint8_t c) {
  MemoryWindow screen = TextWindow();
  screen.Write16(CellOffset(console_globals.cursor_column, console_globals.cursor_row),
                 static_cast<uint16_t>(console_globals.TextAttribute << 8 | c));
  if (console_globals.cursor_column + 1 >= kColumns)
    NextRow();
  else
    ++console_globals.cursor_column;
}

}  // namespace

void SetTextColor(uint8_t color) {
  console_globals.TextAttribute =
      static_cast<uint8_t>((console_globals.TextAttribute & 0x70) | (color & 0x0F));
}

void SetTextBackground(uint8_t color) {
  // Bit 7 is dropped here as in SetTextColor. Color 10 on attribute 0x07: 10 & 7 = 2, shifted to
  // 0x20, gives 0x27.
  console_globals.TextAttribute =
      static_cast<uint8_t>((console_globals.TextAttribute & 0x0F) | ((color & 0x07) << 4));
}

void ClearScreen() {
  MemoryWindow screen = TextWindow();
  FillCells(screen, 0, kColumns * kRows);
  console_globals.cursor_column = 0;
  console_globals.cursor_row = 0;
  SyncCursor();
}

void ClearToLineEnd() {
  MemoryWindow screen = TextWindow();
  FillCells(screen, console_globals.cursor_row * kColumns + console_globals.cursor_column,
            kColumns - console_globals.cursor_column);
}

void MoveCursor(int x, int y) {
  // Tested before the narrowing to 8 bits, where x = 257 would turn into column 0.
  if (x < 1 || x > kColumns || y < 1 || y > kRows) return;
  console_globals.cursor_column = static_cast<uint8_t>(x - 1);
  console_globals.cursor_row = static_cast<uint8_t>(y - 1);
  SyncCursor();
}

void WriteChar(uint8_t c) {
  PutChar(c);
  SyncCursor();
}

void WriteText(std::string_view cp437_bytes) {
  for (char c : cp437_bytes) PutChar(static_cast<uint8_t>(c));
  SyncCursor();
}

void WriteText(const ShortString& s) { WriteText(s.bytes()); }

void WriteLineEnd() {
  NextRow();
  SyncCursor();
}

int CursorColumn() { return console_globals.cursor_column + 1; }
int CursorRow() { return console_globals.cursor_row + 1; }

ShortString ReadLine() {
  ShortString line;
  for (;;) {
    const uint8_t c = ReadKeyChar();
    if (c == 0) {  // a key without a character: its scan code follows and is not text
      ReadKeyChar();
      continue;
    }
    if (c == kEnter) break;
    if (c == kBackspace) {
      // With nothing typed, Backspace must not eat into a prompt standing before the input.
      if (line.empty()) continue;
      line.RemoveLast();
      if (console_globals.cursor_column > 0) {
        --console_globals.cursor_column;
      } else if (console_globals.cursor_row > 0) {
        // The last character filled column 79 and wrapped the cursor, so its cell is at the end of
        // the row above.
        --console_globals.cursor_row;
        console_globals.cursor_column = kColumns - 1;
      }
      MemoryWindow screen = TextWindow();
      FillCells(screen, console_globals.cursor_row * kColumns + console_globals.cursor_column, 1);
      SyncCursor();
      continue;
    }
    if (c < 0x20) continue;  // other control keys are not part of a line
    // A key that Append refuses is not echoed, which keeps one cell on screen per stored character
    // for Backspace.
    if (line.Append(c)) WriteChar(c);
  }
  WriteLineEnd();
  return line;
}

}  // namespace vurmat::runtime
