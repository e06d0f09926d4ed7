/*
 * Turns a stream of terminal bytes into a grid of styled cells, and throws on control bytes and
 * sequences it does not model, so that a test stops at the first one. Feed splits the stream:
 * escape sequences go to Csi, which passes colours and attributes on to Sgr, and characters go to
 * Put. Cursor, pen and autowrap persist between calls, so text lands where and how earlier
 * sequences left them. A sequence must be whole within one Feed call, because no partial input is
 * kept.
 */
#include "vt_screen.h"

#include <stdexcept>

#include "base/cp437.h"

namespace vurmat::host::test {

namespace {

// The list starts with one zero and each ';' adds another, so an omitted parameter reads as 0 and
// the result is never empty: "1;" gives {1, 0}, and no parameters at all give {0}. Callers rely on
// this when they read n[0] unchecked.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> out{0};
  for (char c : params) {
    if (c == ';')
      out.push_back(0);
    else if (c >= '0' && c <= '9')
      out.back() = out.back() * 10 + (c - '0');
    else
      throw std::runtime_error("bad parameter byte in " + std::string(params));
  }
  return out;
}

}  // namespace

void VtScreen::Feed(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (c == 0x1B) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') throw std::runtime_error("bare Esc");
      size_t j = i + 2;
      const bool private_mode = j < bytes.size() && bytes[j] == '?';
      if (private_mode) ++j;
      // The parameters start after the '?', which Numbers would reject.
      const size_t start = j;
      while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
      if (j >= bytes.size()) throw std::runtime_error("unfinished sequence");
      Csi(bytes.substr(start, j - start), bytes[j], private_mode);
      i = j + 1;
    } else if (c == 0x18) {  // CAN: nothing to cancel here
      ++i;
    } else if (c == '\r') {
      column_ = 0;
      ++i;
    } else if (c == '\n') {
      if (row_ + 1 >= rows_) throw std::runtime_error("a line feed on the last row scrolls");
      // The column stays as it is; only '\r' brings it back to 0.
      ++row_;
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      throw std::runtime_error("control byte " + std::to_string(c));
    } else {
      size_t at = i;
      Put(base::DecodeUtf8(bytes, at));
      i = at;
    }
  }
}

void VtScreen::Put(char32_t glyph) {
  if (column_ >= columns_) {
    if (!autowrap_) throw std::runtime_error("cursor beyond the last column");
    // Autowrap: the pending wrap moves to the next line (scrolling at the bottom).
    if (row_ + 1 >= rows_) throw std::runtime_error("autowrap at the bottom right scrolls");
    column_ = 0;
    ++row_;
  }
  VtCell& cell = cells_[Index(column_, row_)];
  // The pen carries colours and attributes but its glyph is just a blank, so the glyph is set
  // after the copy.
  cell = pen_;
  cell.glyph = glyph;
  // With autowrap on, a glyph in the last column leaves column_ == columns_, and the wrap waits
  // for the next glyph, so the bottom right cell can be filled without scrolling. With it off the
  // cursor stays put and the next glyph overwrites the same cell.
  if (column_ + 1 < columns_ || autowrap_) ++column_;
}

void VtScreen::Csi(std::string_view params, char final, bool private_mode) {
  const std::vector<int> n = Numbers(params);
  if (private_mode) {
    if (final != 'h' && final != 'l') throw std::runtime_error("unknown private mode sequence");
    // Only mode 7 changes the model; 25 and 1049 are accepted without effect.
    if (n[0] == 7)
      autowrap_ = final == 'h';
    else if (n[0] != 25 && n[0] != 1049)
      throw std::runtime_error("unknown private mode");
    return;
  }
  switch (final) {
    case 'H': {
      // Positions count from 1, and 0 or a missing value means 1: "5;10" gives row_ 4 and column_
      // 9.
      const int row = std::max(n[0], 1), column = n.size() > 1 ? std::max(n[1], 1) : 1;
      if (row > rows_ || column > columns_) throw std::runtime_error("cursor moved off the screen");
      row_ = row - 1;
      column_ = column - 1;
      return;
    }
    case 'C':
      column_ += std::max(n[0], 1);
      if (column_ >= columns_) throw std::runtime_error("cursor moved off the screen");
      return;
    case 'J':
      if (n[0] != 2) throw std::runtime_error("only a whole-screen clear is known");
      // Cleared cells keep the pen's background but none of its other attributes, and the cursor
      // does not move.
      for (VtCell& cell : cells_) cell = VtCell{U' ', VtColour{}, pen_.bg, false, false};
      return;
    case 'm':
      Sgr(params);
      return;
    default:
      throw std::runtime_error(std::string("unknown sequence ending in ") + final);
  }
}

void VtScreen::Sgr(std::string_view params) {
  const std::vector<int> n = Numbers(params);
  for (size_t i = 0; i < n.size(); ++i) {
    const int p = n[i];
    if (p == 0) {
      pen_ = VtCell{};
    } else if (p == 4) {
      pen_.underline = true;
    } else if (p == 24) {
      pen_.underline = false;
    } else if (p == 7) {
      pen_.inverse = true;
    } else if (p == 27) {
      pen_.inverse = false;
    } else if (p == 38 || p == 48) {
      VtColour& colour = p == 38 ? pen_.fg : pen_.bg;
      // i is moved past the operands, or the loop would read them as codes of their own:
      // 38;2;255;128;0 stores 0xFF8000 and skips four entries.
      if (i + 1 < n.size() && n[i + 1] == 2 && i + 4 < n.size()) {
        colour = {VtColour::kRgb, static_cast<uint32_t>(n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4])};
        i += 4;
      } else if (i + 2 < n.size() && n[i + 1] == 5) {
        colour = {VtColour::kIndexed256, static_cast<uint32_t>(n[i + 2])};
        i += 2;
      } else {
        throw std::runtime_error("bad extended colour");
      }
    } else if (p == 39) {
      pen_.fg = {};
    } else if (p == 49) {
      pen_.bg = {};
    } else if (p >= 30 && p <= 37) {
      pen_.fg = {VtColour::kIndexed16, static_cast<uint32_t>(p - 30)};
    } else if (p >= 90 && p <= 97) {
      // The bright colours follow the first eight, so 91 becomes index 9.
      pen_.fg = {VtColour::kIndexed16, static_cast<uint32_t>(p - 90 + 8)};
    } else if (p >= 40 && p <= 47) {
      pen_.bg = {VtColour::kIndexed16, static_cast<uint32_t>(p - 40)};
    } else if (p >= 100 && p <= 107) {
      pen_.bg = {VtColour::kIndexed16, static_cast<uint32_t>(p - 100 + 8)};
    } else if (p != 22 && p != 23 && p != 25) {
      // 22, 23 and 25 pass without effect, as a cell has no field they could change.
      throw std::runtime_error("unknown SGR " + std::to_string(p));
    }
  }
}

std::string VtScreen::RowText(int row) const {
  std::string out;
  for (int column = 0; column < columns_; ++column) base::AppendUtf8(out, at(column, row).glyph);
  const size_t end = out.find_last_not_of(' ');
  out.resize(end == std::string::npos ? 0 : end + 1);
  return out;
}

}  // namespace vurmat::host::test
