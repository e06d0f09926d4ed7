// Frames laid out on terminals of any size and written as changed cells: what a terminal
// shows after the bytes (a small terminal of the tests takes them) is the frame as laid out.
#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "host/terminal/terminal_glyphs.h"
#include "host/terminal/terminal_layout.h"
#include "host/terminal/terminal_screen.h"
#include "vt_screen.h"

namespace vurmat::host {
namespace {

using picture::Rgb;
using test::VtCell;
using test::VtColour;
using test::VtScreen;

VtColour Expected(Rgb c, ColourDepth depth) {
  const TerminalColour t = MapColour(c, depth);
  switch (depth) {
    case ColourDepth::k24Bit:
      return {VtColour::kRgb, t.code};
    case ColourDepth::k256:
      return {VtColour::kIndexed256, t.code};
    case ColourDepth::k16:
      return {VtColour::kIndexed16, t.code};
  }
  return {};
}

char32_t Glyph(char32_t g) {
  return (g & kCp437Glyph) ? base::Cp437ToUnicode(static_cast<uint8_t>(g & 0xFF)) : g;
}

// Asserts that the terminal shows grid, cell by cell (a blank's foreground is not seen).
void ExpectShows(const VtScreen& vt, const CellGrid& grid, ColourDepth depth) {
  for (int row = 0; row < grid.size.rows; ++row)
    for (int column = 0; column < grid.size.columns; ++column) {
      const Cell& want = grid.at(column, row);
      VtCell expected;
      expected.glyph = Glyph(want.glyph);
      expected.inverse = want.style == Cell::kInverse;
      expected.underline = want.style == Cell::kUnderline;
      if (want.style == Cell::kColoured || want.style == Cell::kUnderline) {
        expected.fg = Expected(want.fg, depth);
        expected.bg = Expected(want.bg, depth);
      }
      VtCell got = vt.at(column, row);
      if (expected.glyph == U' ' && !expected.underline) got.fg = expected.fg;
      ASSERT_EQ(got, expected) << "cell " << column << "," << row;
    }
}

// A text frame whose every cell differs: character from row and column, attribute per row.
pc::FrameSnapshot TextFrame() {
  pc::FrameSnapshot f;
  f.mode = pc::VideoMode::kText80x25;
  for (int i = 0; i < 64; ++i)  // the EGA palette a mode-3 set loads
    for (int c = 0; c < 3; ++c) {
      const int bit = 2 - c;
      f.dac[static_cast<size_t>(i * 3 + c)] =
          static_cast<uint8_t>(0x2A * ((i >> bit) & 1) + 0x15 * ((i >> (bit + 3)) & 1));
    }
  for (int row = 0; row < pc::kTextRows; ++row)
    for (int column = 0; column < pc::kTextColumns; ++column) {
      const size_t i = static_cast<size_t>(row * pc::kTextColumns + column) * 2;
      f.cells[i] = static_cast<uint8_t>('A' + (row + column) % 26);
      f.cells[i + 1] = static_cast<uint8_t>((row % 7 + 1) << 4 | (row + 8) % 16);
    }
  f.cursor.hidden = true;
  return f;
}

struct Shown {
  VtScreen vt;
  TerminalScreen screen;
  size_t last_bytes = 0;
  Shown(TerminalSize size, ColourDepth depth) : vt(size.columns, size.rows), screen(depth) {
    vt.Feed(screen.Reset(size));
  }
  void Show(const pc::FrameSnapshot& frame) { Show(LayOutFrame(frame, screen.size())); }
  void Show(const CellGrid& grid) {
    const std::string bytes = screen.Update(grid);
    last_bytes = bytes.size();
    vt.Feed(bytes);
  }
};

TEST(TerminalLayout, PictureBoxKeepsTheTextScreensShapeAndIsCentred) {
  struct Case {
    TerminalSize size;
    int x, y, columns, rows;
  };
  for (const Case& c : std::vector<Case>{{{80, 25}, 0, 0, 80, 25},
                                         {{100, 30}, 2, 0, 96, 30},
                                         {{60, 20}, 1, 1, 58, 18},
                                         {{79, 24}, 1, 0, 77, 24},
                                         {{160, 50}, 0, 0, 160, 50},
                                         {{200, 50}, 20, 0, 160, 50},
                                         {{170, 60}, 0, 3, 170, 53},
                                         {{320, 100}, 0, 0, 320, 100},
                                         {{3, 1}, 0, 0, 3, 1},
                                         {{0, 0}, 0, 0, 0, 0}}) {
    const PictureBox box = FitPicture(c.size);
    EXPECT_EQ(std::vector<int>({box.x, box.y, box.columns, box.rows}),
              std::vector<int>({c.x, c.y, c.columns, c.rows}))
        << c.size.columns << "x" << c.size.rows;
  }
}

TEST(TerminalLayout, TextScreenFillsCentresOrClipsWithAHint) {
  const pc::FrameSnapshot frame = TextFrame();
  const auto frame_row = [&](int row, int columns) {
    std::string s;
    for (int column = 0; column < columns; ++column)
      s += static_cast<char>(frame.cells[static_cast<size_t>(row * 80 + column) * 2]);
    return s;
  };
  // 80x25: all 25 rows, the first at the top, the bottom right cell written, nothing scrolled
  // (the test terminal throws on a line feed or wrap at the bottom).
  Shown exact({80, 25}, ColourDepth::k24Bit);
  exact.vt.Feed("junk left by the shell");
  exact.Show(frame);
  for (int row = 0; row < 25; ++row) ASSERT_EQ(exact.vt.RowText(row), frame_row(row, 80));
  EXPECT_EQ(exact.vt.at(0, 0).bg, (VtColour{VtColour::kRgb, 0x0000AA}));
  EXPECT_EQ(exact.vt.at(0, 0).fg, (VtColour{VtColour::kRgb, 0x555555}));
  ExpectShows(exact.vt, LayOutFrame(frame, {80, 25}), ColourDepth::k24Bit);

  // Larger: centred, the rest cleared (what was there before is gone).
  Shown large({100, 30}, ColourDepth::k256);
  large.Show(frame);
  for (int row = 0; row < 30; ++row) {
    const bool screen_row = row >= 2 && row < 27;
    EXPECT_EQ(large.vt.RowText(row),
              screen_row ? std::string(10, ' ') + frame_row(row - 2, 80) : "");
  }
  EXPECT_EQ(large.vt.at(95, 10), VtCell{});
  ExpectShows(large.vt, LayOutFrame(frame, {100, 30}), ColourDepth::k256);

  // Smaller: the top left that fits, and the hint on the last line.
  Shown small({60, 20}, ColourDepth::k16);
  small.Show(frame);
  for (int row = 0; row < 19; ++row) ASSERT_EQ(small.vt.RowText(row), frame_row(row, 60));
  EXPECT_EQ(small.vt.RowText(19), TooSmallHint({60, 20}).substr(0, 60));
  EXPECT_TRUE(small.vt.at(59, 19).inverse);
  ExpectShows(small.vt, LayOutFrame(frame, {60, 20}), ColourDepth::k16);
}

TEST(TerminalLayout, BlinkAndCursorFollowTheCardsPhases) {
  pc::FrameSnapshot frame = TextFrame();
  frame.cells[0] = 'B';
  frame.cells[1] = 0x9E;  // blinking yellow on blue
  frame.cursor = pc::TextCursor{5, 3, 13, 14, false};
  const CellGrid on = LayOutFrame(frame, {80, 25});
  EXPECT_EQ(on.at(0, 0).glyph, kCp437Glyph | 'B');
  EXPECT_EQ(on.at(0, 0).bg, (Rgb{0, 0, 170}));  // bit 7 blinks: the background has bits 6..4
  EXPECT_EQ(on.at(5, 3).style, Cell::kUnderline);
  EXPECT_EQ(on.at(6, 3).style, Cell::kColoured);

  frame.frame_number = 8;  // cursor off, characters still on
  const CellGrid cursor_off = LayOutFrame(frame, {80, 25});
  EXPECT_EQ(cursor_off.at(5, 3).style, Cell::kColoured);
  EXPECT_EQ(cursor_off.at(0, 0).glyph, kCp437Glyph | 'B');

  frame.frame_number = 16;  // characters off, cursor on again
  const CellGrid blink_off = LayOutFrame(frame, {80, 25});
  EXPECT_EQ(blink_off.at(0, 0).glyph, U' ');
  EXPECT_EQ(blink_off.at(1, 0).glyph, on.at(1, 0).glyph);
  EXPECT_EQ(blink_off.at(5, 3).style, Cell::kUnderline);

  frame.frame_number = 0;
  frame.cursor.start_line = 0;
  frame.cursor.end_line = 15;
  EXPECT_EQ(LayOutFrame(frame, {80, 25}).at(5, 3).glyph, U'\u2588');
  frame.cursor.hidden = true;
  const Cell hidden = LayOutFrame(frame, {80, 25}).at(5, 3);
  EXPECT_EQ(hidden.style, Cell::kColoured);
  EXPECT_EQ(hidden.glyph, kCp437Glyph | frame.cells[(3 * 80 + 5) * 2]);
}

// Mode 13h in blocks of one colour each: block (bx, by) of bw x bh pixels in colour bx + 7 by.
pc::FrameSnapshot BlockFrame(int bw, int bh) {
  pc::FrameSnapshot f;
  f.mode = pc::VideoMode::kGraphics320x200;
  for (int i = 0; i < 256; ++i) {
    f.dac[static_cast<size_t>(i * 3)] = static_cast<uint8_t>(i % 64);
    f.dac[static_cast<size_t>(i * 3 + 1)] = static_cast<uint8_t>((i * 7) % 64);
    f.dac[static_cast<size_t>(i * 3 + 2)] = static_cast<uint8_t>((i * 13) % 64);
  }
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      f.pixels[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>(x / bw + 7 * (y / bh));
  return f;
}

Rgb DacColour(const pc::FrameSnapshot& f, int index) {
  return {pc::Dac6To8(f.dac[static_cast<size_t>(index * 3)]),
          pc::Dac6To8(f.dac[static_cast<size_t>(index * 3 + 1)]),
          pc::Dac6To8(f.dac[static_cast<size_t>(index * 3 + 2)])};
}

TEST(TerminalLayout, HalfBlocksShowTheBlocksOfPixelsTheyCover) {
  // 160x50: each half cell is 2x2 pixels; 80x25: 4x4; in a 100x30 terminal the 96x30 box
  // (3.33 pixels a column) sits 2 columns in.
  struct Case {
    TerminalSize size;
    int bw, bh;  // pixels a column and a half row
  };
  for (const Case& c : std::vector<Case>{{{160, 50}, 2, 2}, {{80, 25}, 4, 4}, {{320, 100}, 1, 1}}) {
    const pc::FrameSnapshot frame = BlockFrame(c.bw, c.bh);
    Shown shown(c.size, ColourDepth::k24Bit);
    shown.Show(frame);
    for (int row = 0; row < c.size.rows; ++row)
      for (int column = 0; column < c.size.columns; ++column) {
        const Rgb top = DacColour(frame, (column + 7 * (2 * row)) & 0xFF);
        const Rgb bottom = DacColour(frame, (column + 7 * (2 * row + 1)) & 0xFF);
        const VtCell& cell = shown.vt.at(column, row);
        ASSERT_EQ(cell.bg, Expected(bottom, ColourDepth::k24Bit)) << column << "," << row;
        if (!(top == bottom)) {
          ASSERT_EQ(cell.glyph, U'\u2580');
          ASSERT_EQ(cell.fg, Expected(top, ColourDepth::k24Bit)) << column << "," << row;
        }
      }
  }
  // One colour everywhere: the box is that colour and the rest of the terminal blank.
  pc::FrameSnapshot plain = BlockFrame(320, 200);
  Shown wide({100, 30}, ColourDepth::k24Bit);
  wide.Show(plain);
  for (int column = 0; column < 100; ++column) {
    const bool in_box = column >= 2 && column < 98;
    EXPECT_EQ(wide.vt.at(column, 15).bg,
              in_box ? Expected(DacColour(plain, 0), ColourDepth::k24Bit) : VtColour{})
        << column;
  }
}

TEST(TerminalScreen, WritesOnlyWhatChangedAndTheTerminalShowsEveryGrid) {
  std::mt19937 random(1234);
  for (ColourDepth depth : {ColourDepth::k24Bit, ColourDepth::k256, ColourDepth::k16}) {
    const TerminalSize size{23, 7};
    Shown shown(size, depth);
    CellGrid grid(size);
    const auto any = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 60; ++step) {
      // Change a few cells, or many, or none.
      const int changes = step % 5 == 4 ? 0 : step % 3 == 0 ? 150 : 1 + any(6);
      for (int k = 0; k < changes; ++k) {
        Cell& cell = grid.at(any(size.columns), any(size.rows));
        cell.style = static_cast<Cell::Style>(any(4));
        const int kind = any(4);
        cell.glyph = kind == 0 ? U' ' : kind == 1 ? U'\u2580' : kCp437Glyph | any(256);
        cell.fg = Rgb{static_cast<uint8_t>(any(4) * 85), static_cast<uint8_t>(any(256)), 0};
        cell.bg = Rgb{0, static_cast<uint8_t>(any(3) * 120), static_cast<uint8_t>(any(256))};
      }
      shown.Show(grid);
      ExpectShows(shown.vt, grid, depth);
      if (changes == 0) {
        EXPECT_EQ(shown.last_bytes, 0u) << "an unchanged grid wrote bytes";
      }
    }
    // One changed cell costs one move, one colour change and its character.
    grid.at(10, 3) = Cell{kCp437Glyph | 0xDB, Rgb{255, 255, 255}, Rgb{0, 0, 0}, Cell::kColoured};
    shown.Show(grid);
    ExpectShows(shown.vt, grid, depth);
    EXPECT_LE(shown.last_bytes, 45u);
    EXPECT_FALSE(shown.vt.autowrap());
  }
}

TEST(TerminalGlyphs, Cp437ThroughIconvIsTheScreensCodePage) {
  // The table is iconv's where iconv has the code page, as it does here.
  const iconv_t cd = iconv_open("UTF-8", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  iconv_close(cd);
  const GlyphTable& glyphs = Cp437Glyphs();
  for (int b = 0; b < 256; ++b) {
    std::string expected;
    base::AppendUtf8(expected, base::Cp437ToUnicode(static_cast<uint8_t>(b)));
    EXPECT_EQ(glyphs[b], expected) << "byte " << b;
  }
}

}  // namespace
}  // namespace vurmat::host
