// The 80x25 text console. Columns and rows count from 1. Every write and clear uses
// TextAttribute (foreground bits 0..3, background bits 4..6). Writes go straight into the
// text memory at B800h; the hardware cursor follows through the BIOS.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/strings.h"

namespace vurmat::runtime {

struct ConsoleGlobals {
  uint8_t TextAttribute = 0;
  uint8_t cursor_column = 0;  // 0-based inside the console; the interface is 1-based
  uint8_t cursor_row = 0;
};
extern ConsoleGlobals console_globals;

void SetTextColor(uint8_t color);       // foreground color mod 16
void SetTextBackground(uint8_t color);  // background color mod 8 (10 gives green)
void ClearScreen();                     // every cell a space, cursor to (1, 1)
void ClearToLineEnd();                  // spaces from the cursor to column 80; cursor stays
void MoveCursor(int x, int y);          // a position outside 1..80 x 1..25 is ignored
void WriteText(const ShortString& s);
void WriteText(std::string_view cp437_bytes);
void WriteChar(uint8_t c);              // fills the cell under the cursor, which advances
void WriteLineEnd();                    // cursor to column 1 of the next row
int CursorColumn();                     // 1..80
int CursorRow();                        // 1..25
// Echoes keys (Backspace deletes), returns up to 255 characters at Enter, moves to the next row.
ShortString ReadLine();

}  // namespace vurmat::runtime
