// Lays a frame out on a terminal of any size, as a grid of character cells.
//
// Text mode: the 80x25 screen centred in a larger terminal, the rest blank; in a smaller one
// what fits from the top left, clipped, and a one-line hint at the bottom.
// Mode 13h: half-block cells, two picture samples a cell, in the largest box of 16:5 cells
// that fits (a terminal cell is taken to be shaped as a VGA text cell, so 80x25 cells are
// 4:3; 160x50 cells give each sample 2x2 pixels), centred. Column c of C covers pixels
// floor(320c/C) to floor(320(c+1)/C), half-row h of 2R rows floor(200h/2R) to
// floor(200(h+1)/2R) (at least one pixel each); a sample is the mean of the pixels it covers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/rgb_image.h"
#include "pc/vga/frame_snapshot.h"

namespace vurmat::host {

struct TerminalSize {
  int columns = 80;
  int rows = 25;
  bool operator==(const TerminalSize&) const = default;
};

struct Cell {
  enum Style : uint8_t {
    kDefault = 0,    // the terminal's own colours (cleared cells)
    kColoured = 1,   // fg and bg as given
    kUnderline = 2,  // coloured and underlined (a thin text cursor)
    kInverse = 3,    // the terminal's own colours swapped (the hint)
  };
  char32_t glyph = U' ';  // a code point, or kCp437Glyph | b for code page 437 byte b
  picture::Rgb fg;
  picture::Rgb bg;
  Style style = kDefault;
  bool operator==(const Cell&) const = default;
};

inline constexpr char32_t kCp437Glyph = 0x100000;  // glyph = kCp437Glyph | byte

struct CellGrid {
  TerminalSize size;
  std::vector<Cell> cells;  // row by row
  CellGrid() = default;
  explicit CellGrid(TerminalSize s)
      : size(s), cells(static_cast<size_t>(std::max(s.columns, 0)) * std::max(s.rows, 0)) {}
  Cell& at(int column, int row) { return cells[static_cast<size_t>(row) * size.columns + column]; }
  const Cell& at(int column, int row) const {
    return cells[static_cast<size_t>(row) * size.columns + column];
  }
};

// Where mode 13h goes in a terminal: a box of columns x rows cells at (x, y).
struct PictureBox {
  int x = 0, y = 0, columns = 0, rows = 0;
};
// Returns the largest box of 16:5 cells that fits size, centred (empty for an empty size).
PictureBox FitPicture(TerminalSize size);

// Returns frame laid out on a terminal of size (blink phase and cursor as the frame has them).
CellGrid LayOutFrame(const pc::FrameSnapshot& frame, TerminalSize size);

// The hint shown when the text screen does not fit.
std::string TooSmallHint(TerminalSize size);

}  // namespace vurmat::host
