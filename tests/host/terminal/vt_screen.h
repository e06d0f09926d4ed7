// A small terminal for tests: takes the bytes a program writes (UTF-8, cursor moves, colours,
// clears) and keeps the cells they leave, as a terminal would show them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vurmat::host::test {

struct VtColour {
  enum Kind : uint8_t { kDefault, kRgb, kIndexed256, kIndexed16 };
  Kind kind = kDefault;
  uint32_t value = 0;  // 0xRRGGBB or an index
  bool operator==(const VtColour&) const = default;
};

struct VtCell {
  char32_t glyph = U' ';
  VtColour fg, bg;
  bool underline = false;
  bool inverse = false;
  bool operator==(const VtCell&) const = default;
};

class VtScreen {
 public:
  VtScreen(int columns, int rows) : columns_(columns), rows_(rows), cells_(Area()) {}

  // Takes bytes; throws std::runtime_error on a sequence it does not know, a cursor move
  // out of the screen, or a character written with autowrap on at the last column.
  void Feed(std::string_view bytes);

  const VtCell& at(int column, int row) const { return cells_[Index(column, row)]; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool autowrap() const { return autowrap_; }
  // The characters of a row, trailing blanks cut.
  std::string RowText(int row) const;

 private:
  size_t Area() const { return static_cast<size_t>(columns_) * rows_; }
  size_t Index(int column, int row) const { return static_cast<size_t>(row) * columns_ + column; }
  void Csi(std::string_view params, char final, bool private_mode);
  void Sgr(std::string_view params);
  void Put(char32_t glyph);

  int columns_, rows_;
  std::vector<VtCell> cells_;
  int column_ = 0, row_ = 0;
  VtCell pen_;
  bool autowrap_ = true;
};

}  // namespace vurmat::host::test
