#include "host/terminal/terminal_screen.h"

#include "base/cp437.h"
#include "host/terminal/terminal_glyphs.h"

namespace vurmat::host {

std::string TerminalScreen::Reset(TerminalSize size) {
  size_ = TerminalSize{std::max(size.columns, 0), std::max(size.rows, 0)};
  shown_.assign(static_cast<size_t>(size_.columns) * size_.rows, Shown{});
  pen_ = Shown{};
  cursor_column_ = cursor_row_ = -1;
  // SGR 0, autowrap off (nothing written at the last column can scroll), cursor hidden,
  // screen cleared.
  return "\x1b[0m\x1b[?7l\x1b[?25l\x1b[2J";
}

TerminalScreen::Shown TerminalScreen::Encode(const Cell& cell) const {
  Shown s;
  s.glyph = cell.glyph;
  s.style = cell.style;
  if (cell.style == Cell::kColoured || cell.style == Cell::kUnderline) {
    s.fg = MapColour(cell.fg, depth_);
    s.bg = MapColour(cell.bg, depth_);
    // A blank shows no foreground: any pen with its background draws it.
    if (cell.glyph == U' ' && cell.style == Cell::kColoured) s.fg = s.bg;
  }
  return s;
}

void TerminalScreen::MoveTo(std::string& out, int column, int row) {
  if (row == cursor_row_ && column == cursor_column_) return;
  if (row == cursor_row_ && column > cursor_column_ && cursor_column_ >= 0) {
    const int n = column - cursor_column_;
    out += n == 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(n) + "C";
  } else {
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
  }
  cursor_column_ = column;
  cursor_row_ = row;
}

void TerminalScreen::SetPen(std::string& out, const Shown& cell) {
  const bool blank = cell.glyph == U' ' && cell.style == Cell::kColoured;
  // A blank needs only its background; it keeps the foreground as it is.
  if (pen_.style == cell.style && (blank || pen_.fg == cell.fg) && pen_.bg == cell.bg) return;
  std::string sgr;
  const auto add = [&](const std::string& part) {
    if (!sgr.empty()) sgr += ';';
    sgr += part;
  };
  if (pen_.style != cell.style) {
    // Underline and inverse go only with a reset (which resets the colours too); from the
    // default pen, or from colours to underlined colours, adding is enough.
    const bool adding = pen_.style == Cell::kDefault ||
                        (pen_.style == Cell::kColoured && cell.style == Cell::kUnderline);
    if (!adding) {
      add("0");
      pen_ = Shown{};
    }
    if (cell.style == Cell::kUnderline) add("4");
    if (cell.style == Cell::kInverse) add("7");
  }
  Shown next = cell;
  next.glyph = U' ';
  if (cell.style == Cell::kColoured || cell.style == Cell::kUnderline) {
    if (blank && pen_.style == Cell::kColoured) next.fg = pen_.fg;
    if (pen_.fg != next.fg) {
      std::string part;
      AppendSgrColour(part, next.fg, depth_, false);
      add(part);
    }
    if (pen_.bg != next.bg) {
      std::string part;
      AppendSgrColour(part, next.bg, depth_, true);
      add(part);
    }
  }
  if (!sgr.empty()) out += "\x1b[" + sgr + 'm';
  pen_ = next;
}

std::string TerminalScreen::Update(const CellGrid& grid) {
  std::string out;
  if (!(grid.size == size_)) return out;
  const GlyphTable& glyphs = Cp437Glyphs();
  for (int row = 0; row < size_.rows; ++row) {
    for (int column = 0; column < size_.columns; ++column) {
      const size_t i = static_cast<size_t>(row) * size_.columns + column;
      const Shown want = Encode(grid.cells[i]);
      if (want == shown_[i]) continue;
      MoveTo(out, column, row);
      SetPen(out, want);
      if (want.glyph & kCp437Glyph)
        out += glyphs[want.glyph & 0xFF];
      else
        base::AppendUtf8(out, want.glyph);
      shown_[i] = want;
      // At the last column the cursor stays put (autowrap off): it is not where we think.
      if (column + 1 < size_.columns)
        ++cursor_column_;
      else
        cursor_column_ = cursor_row_ = -1;
    }
  }
  return out;
}

}  // namespace vurmat::host
