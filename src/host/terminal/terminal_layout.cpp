/*
 * Turns a frame snapshot into a grid of terminal cells. LayOutFrame makes a blank grid and passes
 * it to the graphics or the text layout by video mode; cells neither one writes keep the default
 * style. Both look colours up in the DAC palette through the frame's pel mask. Text maps screen
 * cells one to one and clips them, while graphics averages pixels into two colour samples a cell.
 */
#include "host/terminal/terminal_layout.h"

#include "host/picture/frame_render.h"

namespace vurmat::host {

namespace {

// The picture box keeps the shape of 80x25 text cells: 16 columns for every 5 rows.
constexpr int kBoxColumnsPerFive = 16;
// A cursor of at most this many scan lines is drawn as an underline, a thicker one as a block.
constexpr int kThinCursorLines = 4;
constexpr int kHalfCell = 8;  // scan lines in each half of the 16-line cell

constexpr char32_t kUpperHalf = 0x2580, kLowerHalf = 0x2584, kFullBlock = 0x2588;

void LayOutText(const pc::FrameSnapshot& frame, CellGrid& grid) {
  const TerminalSize size = grid.size;
  const bool fits = size.columns >= pc::kTextColumns && size.rows >= pc::kTextRows;
  // A clipped screen keeps the bottom line for the hint.
  const int usable_rows = fits ? size.rows : std::max(size.rows - 1, 0);
  // Centres the screen: 100 columns leave 10 on the left. In a smaller terminal the difference is
  // negative, and the clamp pins the screen to the top left.
  const int x0 = std::max((size.columns - pc::kTextColumns) / 2, 0);
  const int y0 = std::max((usable_rows - pc::kTextRows) / 2, 0);
  const picture::Palette palette = picture::DacPalette(frame);
  const auto colour = [&](int n) {
    return palette[pc::kTextColourDacIndex[static_cast<size_t>(n & 0x0F)] & frame.pel_mask];
  };
  const bool blink_on = pc::BlinkOnPhase(frame.frame_number);
  const bool cursor = picture::CursorShown(frame);
  for (int row = 0; row < pc::kTextRows && y0 + row < usable_rows; ++row) {
    for (int column = 0; column < pc::kTextColumns && x0 + column < size.columns; ++column) {
      const size_t i = static_cast<size_t>(row * pc::kTextColumns + column) * 2;
      const uint8_t ch = frame.cells[i];
      const uint8_t attribute = frame.cells[i + 1];
      Cell& cell = grid.at(x0 + column, y0 + row);
      cell.style = Cell::kColoured;
      // Bit 7 of the attribute is the blink flag, so the background has three bits, colours 0 to
      // 7.
      cell.bg = colour((attribute >> 4) & 0x07);
      cell.fg = colour(attribute & 0x0F);
      // A blinking character in its off phase shows only its background.
      cell.glyph = (attribute & 0x80) && !blink_on ? U' ' : kCp437Glyph | ch;
      if (cursor && frame.cursor.column == column && frame.cursor.row == row) {
        const int start = frame.cursor.start_line;
        const int end = std::min<int>(frame.cursor.end_line, 15);
        if (end - start + 1 <= kThinCursorLines && start >= kHalfCell)
          cell.style = Cell::kUnderline;
        else
          cell.glyph = end < kHalfCell ? kUpperHalf : start >= kHalfCell ? kLowerHalf : kFullBlock;
      }
    }
  }
  if (!fits && size.rows > 0) {
    const std::string hint = TooSmallHint(size);
    for (int column = 0; column < size.columns; ++column) {
      Cell& cell = grid.at(column, size.rows - 1);
      cell.style = Cell::kInverse;
      // The hint is plain ASCII, so each byte is its own code point; spaces after it carry the
      // inverse bar to the right edge.
      cell.glyph =
          column < static_cast<int>(hint.size()) ? static_cast<char32_t>(hint[column]) : U' ';
    }
  }
}

picture::Rgb Mean(const pc::FrameSnapshot& frame, const picture::Palette& palette, int x0, int x1,
                  int y0, int y1) {
  uint32_t r = 0, g = 0, b = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const picture::Rgb c =
          palette[frame.pixels[static_cast<size_t>(y * pc::kGraphicsWidth + x)] & frame.pel_mask];
      r += c.r, g += c.g, b += c.b;
    }
  // Span yields at least one pixel each way, so n is never zero. Adding n / 2 rounds to nearest: a
  // sum of 5 over 2 pixels gives 3.
  const auto n = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
  return {static_cast<uint8_t>((r + n / 2) / n), static_cast<uint8_t>((g + n / 2) / n),
          static_cast<uint8_t>((b + n / 2) / n)};
}

// The pixels [first, last) that part i of n covers out of length, at least one.
std::pair<int, int> Span(int i, int n, int length) {
  // With more parts than pixels, neighbours share one: of 400 parts over 200 pixels, parts 0 and 1
  // both get [0, 1).
  const int first = std::min(i * length / n, length - 1);
  return {first, std::max((i + 1) * length / n, first + 1)};
}

void LayOutGraphics(const pc::FrameSnapshot& frame, CellGrid& grid) {
  const PictureBox box = FitPicture(grid.size);
  const picture::Palette palette = picture::DacPalette(frame);
  for (int row = 0; row < box.rows; ++row) {
    const auto top = Span(2 * row, 2 * box.rows, pc::kGraphicsHeight);
    const auto bottom = Span(2 * row + 1, 2 * box.rows, pc::kGraphicsHeight);
    for (int column = 0; column < box.columns; ++column) {
      const auto x = Span(column, box.columns, pc::kGraphicsWidth);
      Cell& cell = grid.at(box.x + column, box.y + row);
      cell.style = Cell::kColoured;
      cell.fg = Mean(frame, palette, x.first, x.second, top.first, top.second);
      cell.bg = Mean(frame, palette, x.first, x.second, bottom.first, bottom.second);
      // One colour needs only a background.
      cell.glyph = cell.fg == cell.bg ? U' ' : kUpperHalf;
      if (cell.glyph == U' ') cell.fg = cell.bg;
    }
  }
}

}  // namespace

PictureBox FitPicture(TerminalSize size) {
  if (size.columns <= 0 || size.rows <= 0) return {};
  PictureBox box;
  // The tighter of height and width decides: 100x40 allows 100 * 5 / 16 = 31 rows, which take 99
  // columns, placed at (0, 4).
  box.rows = std::max(std::min(size.rows, size.columns * 5 / kBoxColumnsPerFive), 1);
  // Rounds rows * 3.2 to the nearest integer. The clamp matters in tiny terminals: 2 columns still
  // get one row, whose 3 columns are cut to 2.
  box.columns = std::clamp((box.rows * kBoxColumnsPerFive * 2 + 5) / 10, 1, size.columns);
  box.x = (size.columns - box.columns) / 2;
  box.y = (size.rows - box.rows) / 2;
  return box;
}

CellGrid LayOutFrame(const pc::FrameSnapshot& frame, TerminalSize size) {
  CellGrid grid(TerminalSize{std::max(size.columns, 0), std::max(size.rows, 0)});
  if (grid.cells.empty()) return grid;
  if (frame.mode == pc::VideoMode::kGraphics320x200)
    LayOutGraphics(frame, grid);
  else
    LayOutText(frame, grid);
  return grid;
}

std::string TooSmallHint(TerminalSize size) {
  return "vurmat: this terminal is " + std::to_string(size.columns) + "x" +
         std::to_string(size.rows) + "; make it at least 80x25 to see the whole screen";
}

}  // namespace vurmat::host
