// Compares what a terminal shows (tmux capture-pane -e -p) with what the terminal front-end
// is documented to draw there.
//
// Usage: terminal_capture_check picture CAPTURE COLUMNS ROWS DEPTH FRAME.png...
//          mode 13h: the box of 16:5 cells, largest that fits, centred; each half cell the
//          mean of the pixels it covers, in colour DEPTH (24bit or 256); blank around it.
//          Passes when the capture shows any one of the frames (320x200 PNGs).
//        terminal_capture_check text CAPTURE COLUMNS ROWS SCREEN.txt
//          the text screen (its rows as a headless run prints them) centred, or clipped at
//          the top left with the hint on the last line when the terminal is smaller.
// Prints what it found; exits 0 on a match, 1 on none, 2 on bad input.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "host/picture/png_file.h"
#include "host/terminal/terminal_colours.h"
#include "vt_screen.h"

using namespace vurmat::host;
using test::VtColour;
using test::VtScreen;

namespace {

std::string Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

VtScreen Capture(const std::string& text, int columns, int rows) {
  VtScreen vt(columns, rows);
  std::istringstream lines(text);
  std::string line;
  for (int row = 0; row < rows && std::getline(lines, line); ++row)
    vt.Feed("\x1b[" + std::to_string(row + 1) + ";1H" + line);  // the pen carries on
  return vt;
}

std::u32string Utf32(const std::string& s) {
  std::u32string out;
  for (size_t at = 0; at < s.size();) out += vurmat::base::DecodeUtf8(s, at);
  return out;
}

std::u32string Trimmed(std::u32string s) {
  while (!s.empty() && s.back() == U' ') s.pop_back();
  return s;
}

std::u32string RowOf(const VtScreen& vt, int row) {
  return Utf32(vt.RowText(row));
}

// Returns an empty string when the frame matches, else where it does not.
std::string ComparePicture(const VtScreen& vt, const picture::RgbImage& frame, ColourDepth depth) {
  const int columns = vt.columns(), rows = vt.rows();
  const int box_rows = std::max(1, std::min(rows, columns * 5 / 16));
  const int box_columns = std::min(columns, std::max(1, (box_rows * 32 + 5) / 10));
  const int x0 = (columns - box_columns) / 2, y0 = (rows - box_rows) / 2;
  const auto span = [](int i, int n, int length, int& first, int& last) {
    first = std::min(i * length / n, length - 1);
    last = std::max((i + 1) * length / n, first + 1);
  };
  const auto mean = [&](int xa, int xb, int ya, int yb) {
    unsigned sum[3] = {0, 0, 0};
    for (int y = ya; y < yb; ++y)
      for (int x = xa; x < xb; ++x) {
        const picture::Rgb c = frame.At(x, y);
        sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
      }
    const unsigned n = static_cast<unsigned>((xb - xa) * (yb - ya));
    const picture::Rgb c{static_cast<uint8_t>((sum[0] + n / 2) / n),
                         static_cast<uint8_t>((sum[1] + n / 2) / n),
                         static_cast<uint8_t>((sum[2] + n / 2) / n)};
    const TerminalColour t = MapColour(c, depth);
    return VtColour{depth == ColourDepth::k24Bit ? VtColour::kRgb : VtColour::kIndexed256, t.code};
  };
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const test::VtCell& cell = vt.at(column, row);
      const std::string where = "cell " + std::to_string(column) + "," + std::to_string(row);
      const int c = column - x0, r = row - y0;
      if (c < 0 || r < 0 || c >= box_columns || r >= box_rows) {
        if (cell.glyph != U' ' || !(cell.bg == VtColour{}))
          return where + " outside the picture is not blank";
        continue;
      }
      int xa, xb, ta, tb, ba, bb;
      span(c, box_columns, 320, xa, xb);
      span(2 * r, 2 * box_rows, 200, ta, tb);
      span(2 * r + 1, 2 * box_rows, 200, ba, bb);
      const VtColour top = mean(xa, xb, ta, tb), bottom = mean(xa, xb, ba, bb);
      const bool ok = cell.glyph == U'\u2580'   ? cell.fg == top && cell.bg == bottom
                      : cell.glyph == U'\u2584' ? cell.fg == bottom && cell.bg == top
                      : cell.glyph == U' '      ? cell.bg == top && cell.bg == bottom
                      : cell.glyph == U'\u2588' ? cell.fg == top && cell.fg == bottom
                                                : false;
      if (!ok) {
        const auto hex = [](VtColour v) {
          char text[16];
          std::snprintf(text, sizeof text, "%06X", v.value);
          return std::string(text);
        };
        return where + " differs: shows fg " + hex(cell.fg) + " bg " + hex(cell.bg) + " glyph U+" +
               hex(VtColour{VtColour::kRgb, static_cast<uint32_t>(cell.glyph)}) + ", wants top " +
               hex(top) + " bottom " + hex(bottom);
      }
    }
  return "";
}

// With VURMAT_CAPTURE_PICTURE=FILE.png set, the capture is also written as a picture (24-bit
// colours only; two dots a cell), to look at when a match fails.
void WriteCapturePicture(const VtScreen& vt) {
  const char* path = std::getenv("VURMAT_CAPTURE_PICTURE");
  if (!path) return;
  picture::RgbImage image(vt.columns(), vt.rows() * 2);
  const auto rgb = [](VtColour c) {
    return picture::Rgb{static_cast<uint8_t>(c.value >> 16), static_cast<uint8_t>(c.value >> 8),
                        static_cast<uint8_t>(c.value)};
  };
  for (int row = 0; row < vt.rows(); ++row)
    for (int column = 0; column < vt.columns(); ++column) {
      const test::VtCell& cell = vt.at(column, row);
      const bool upper = cell.glyph == U'\u2580';
      image.Set(column, row * 2, rgb(upper ? cell.fg : cell.bg));
      image.Set(column, row * 2 + 1, rgb(cell.bg));
    }
  std::string error;
  picture::WritePng(path, image, &error);
}

int CheckPicture(const VtScreen& vt, ColourDepth depth, char** frames, int count) {
  WriteCapturePicture(vt);
  std::string last;
  for (int i = 0; i < count; ++i) {
    std::string error;
    const auto frame = picture::ReadPng(frames[i], &error);
    if (!frame || frame->width != 320 || frame->height != 200) {
      std::printf("%s: not a 320x200 picture %s\n", frames[i], error.c_str());
      return 2;
    }
    last = ComparePicture(vt, *frame, depth);
    if (last.empty()) {
      std::printf("shows %s in %dx%d\n", frames[i], vt.columns(), vt.rows());
      return 0;
    }
  }
  std::printf("shows none of the %d frames (last: %s)\n", count, last.c_str());
  return 1;
}

int CheckText(const VtScreen& vt, const std::string& screen_text) {
  std::vector<std::u32string> screen;
  std::istringstream lines(screen_text);
  for (std::string line; std::getline(lines, line);) screen.push_back(Utf32(line));
  screen.resize(25);
  const int columns = vt.columns(), rows = vt.rows();
  const bool fits = columns >= 80 && rows >= 25;
  const int usable = fits ? rows : rows - 1;
  const int x0 = std::max((columns - 80) / 2, 0), y0 = std::max((usable - 25) / 2, 0);
  for (int row = 0; row < usable; ++row) {
    std::u32string want;
    const int r = row - y0;
    if (r >= 0 && r < 25)
      want = Trimmed(std::u32string(x0, U' ') + screen[r].substr(0, columns - x0));
    if (RowOf(vt, row) != want) {
      std::printf("row %d is not the screen's row %d\n", row, r);
      return 1;
    }
  }
  if (!fits && (RowOf(vt, rows - 1).rfind(U"vurmat: this terminal is", 0) != 0 ||
                !vt.at(0, rows - 1).inverse)) {
    std::printf("no hint on the last row of a small terminal\n");
    return 1;
  }
  std::printf("text screen %s in %dx%d\n", fits ? "centred" : "clipped with the hint", columns,
              rows);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: see the top of terminal_capture_check.cpp\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int columns = std::atoi(argv[3]), rows = std::atoi(argv[4]);
  try {
    const VtScreen vt = Capture(Read(argv[2]), columns, rows);
    if (mode == "text") return CheckText(vt, Read(argv[5]));
    if (mode == "picture" && argc >= 7) {
      const auto depth = ParseColourDepth(argv[5]);
      if (!depth || *depth == ColourDepth::k16) return 2;
      return CheckPicture(vt, *depth, argv + 6, argc - 6);
    }
  } catch (const std::exception& e) {
    std::printf("capture not understood: %s\n", e.what());
    return 1;
  }
  return 2;
}
