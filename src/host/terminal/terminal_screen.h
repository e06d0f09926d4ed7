// What the terminal shows, kept cell by cell, and the bytes that bring it to a new grid:
// only the cells that differ are written, with the shortest cursor moves and colour changes
// this knows; a grid that equals what is shown writes nothing.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_layout.h"

namespace vurmat::host {

class TerminalScreen {
 public:
  explicit TerminalScreen(ColourDepth depth) : depth_(depth) {}

  // Returns the bytes that clear a terminal of size (autowrap off, cursor hidden) and
  // forgets what it showed; the next Update writes every cell that is not blank.
  std::string Reset(TerminalSize size);
  // Returns the bytes that make the terminal show grid (of the size of the last Reset).
  std::string Update(const CellGrid& grid);

  TerminalSize size() const { return size_; }

 private:
  // A cell as it is sent: glyph and the pen it needs.
  struct Shown {
    char32_t glyph = U' ';
    TerminalColour fg, bg;
    Cell::Style style = Cell::kDefault;
    bool operator==(const Shown&) const = default;
  };
  Shown Encode(const Cell& cell) const;
  void MoveTo(std::string& out, int column, int row);
  void SetPen(std::string& out, const Shown& cell);

  ColourDepth depth_;
  TerminalSize size_;
  std::vector<Shown> shown_;
  // Where the terminal's cursor is; unknown after the last column (autowrap is off there).
  int cursor_column_ = -1, cursor_row_ = -1;
  Shown pen_;
};

}  // namespace vurmat::host
