/*
 * Turns 80x25 text screens into fixture text and back, and compares a live screen with a stored
 * one. ScreenMatchesFixture loads the stored file through ReadFixture, which reports trouble in
 * its error field, and compares it cell by cell. On a read error or a mismatch it writes
 * FormatScreen's output, which has the form ReadFixture accepts. Cells are indexed as (y * 80 + x)
 * * 2, with the character at that byte and its attribute in the next.
 */
#include "textscenes/screen_fixture.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "base/cp437.h"

namespace vurmat::textscenes::screens {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Fixture {
  std::map<char, uint8_t> legend;
  std::vector<std::string> rows;  // 25 rows of characters (code page 437), then 25 of keys
  // Empty when the file was read whole; otherwise rows may be incomplete and must not be indexed.
  std::string error;
};

// Returns the code page 437 bytes of one UTF-8 row.
std::string RowToCp437(std::string_view utf8) {
  std::string out;
  size_t at = 0;
  while (at < utf8.size()) {
    const char32_t u = base::DecodeUtf8(utf8, at);
    const auto b = base::UnicodeToCp437(u);
    // One byte goes out per decoded character, so the result's size counts cells, whatever the
    // UTF-8 length. A character the code page lacks becomes '?'.
    out.push_back(static_cast<char>(b ? *b : '?'));
  }
  return out;
}

Fixture ReadFixture(const std::string& path) {
  Fixture fixture;
  std::ifstream in(path);
  if (!in) {
    fixture.error = "cannot open " + path;
    return fixture;
  }
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("legend ", 0) == 0) {
      std::istringstream fields(line.substr(7));
      char key = 0;
      std::string hex;
      fields >> key >> hex;
      fixture.legend[key] = static_cast<uint8_t>(std::stoul(hex, nullptr, 16));
      continue;
    }
    const size_t first = line.find('|');
    // The last bar closes the row, not the next one, so a bar may itself be a character of the
    // screen.
    const size_t last = line.rfind('|');
    if (first != 0 || last == first) {
      fixture.error = path + ":" + std::to_string(line_number) + ": not a row between bars";
      return fixture;
    }
    std::string row = line.substr(1, last - 1);
    // The number of rows stored so far tells the blocks apart: rows 0 to 24 are characters to
    // convert, later ones are keys and stay as bytes.
    if (fixture.rows.size() < kRows) row = RowToCp437(row);
    if (row.size() != kColumns) {
      fixture.error = path + ":" + std::to_string(line_number) + ": row of " +
                      std::to_string(row.size()) + " cells";
      return fixture;
    }
    fixture.rows.push_back(row);
  }
  if (fixture.rows.size() != 2 * kRows)
    fixture.error = path + ": " + std::to_string(fixture.rows.size()) + " rows, expected 50";
  return fixture;
}

std::string CharacterRowUtf8(const ScreenCells& cells, int y) {
  std::string row;
  for (int x = 0; x < kColumns; ++x)
    base::AppendUtf8(row, base::Cp437ToUnicode(cells[static_cast<size_t>((y * kColumns + x) * 2)]));
  return row;
}

uint8_t Attribute(const ScreenCells& cells, int x, int y) {
  return cells[static_cast<size_t>((y * kColumns + x) * 2 + 1)];
}

}  // namespace

ScreenCells CopyCells(std::span<const uint8_t> text_memory) {
  ScreenCells cells{};
  // A shorter source leaves the remaining cells zero; a longer one is cut at 4000 bytes.
  std::copy_n(text_memory.begin(), std::min(cells.size(), text_memory.size()), cells.begin());
  return cells;
}

std::string FormatScreen(const ScreenCells& cells, std::string_view comment) {
  // Keys: the foreground's hex digit where free, else a letter.
  std::map<uint8_t, char> key_of;
  std::string used;
  for (size_t i = 1; i < cells.size(); i += 2) {
    const uint8_t attribute = cells[i];
    if (key_of.count(attribute)) continue;
    char key = "0123456789ABCDEF"[attribute & 0x0F];
    // With attributes 02, 12 and 22 met in that order, 02 takes '2', 12 finds it taken and gets
    // 'a', and 22 moves on to 'b'. The letters are lower case, so they can't collide with the
    // digits A to F.
    for (char c = 'a'; used.find(key) != std::string::npos; ++c) key = c;
    key_of[attribute] = key;
    used.push_back(key);
  }
  std::ostringstream out;
  out << "# " << comment << "\n";
  // The map is ordered, so legend lines come out by ascending attribute, though keys were given in
  // order of first appearance.
  for (const auto& [attribute, key] : key_of) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", attribute);
    out << "legend " << key << " " << hex << "\n";
  }
  for (int y = 0; y < kRows; ++y) out << "|" << CharacterRowUtf8(cells, y) << "|\n";
  for (int y = 0; y < kRows; ++y) {
    out << "|";
    for (int x = 0; x < kColumns; ++x) out << key_of[Attribute(cells, x, y)];
    out << "|\n";
  }
  return out.str();
}

::testing::AssertionResult ScreenMatchesFixture(const ScreenCells& cells, std::string_view name) {
  const std::string path =
      std::string(VURMAT_TEST_FIXTURES_DIR) + "/textscenes/" + std::string(name) + ".screen";
  const std::string actual_path = std::string(name) + ".actual";
  const auto write_actual = [&] {
    std::ofstream(actual_path) << FormatScreen(cells, "actual screen for " + std::string(name));
  };
  const Fixture fixture = ReadFixture(path);
  if (!fixture.error.empty()) {
    write_actual();
    return ::testing::AssertionFailure()
           << fixture.error << " (screen written to " << actual_path << ")";
  }

  std::ostringstream differences;
  int bad_cells = 0;
  for (int y = 0; y < kRows; ++y) {
    int first_bad = -1;
    for (int x = 0; x < kColumns; ++x) {
      const uint8_t expected_char = static_cast<uint8_t>(fixture.rows[y][x]);
      const char key = fixture.rows[kRows + y][x];
      const auto legend = fixture.legend.find(key);
      const bool char_ok = cells[static_cast<size_t>((y * kColumns + x) * 2)] == expected_char;
      // A key without a legend line counts as a mismatch, whatever the cell's attribute is.
      const bool attribute_ok =
          legend != fixture.legend.end() && legend->second == Attribute(cells, x, y);
      if (char_ok && attribute_ok) continue;
      ++bad_cells;
      if (first_bad < 0) first_bad = x;
    }
    // Both printed lines show characters alone, so a row that differs just in attributes prints
    // the same text twice.
    if (first_bad >= 0)
      differences << "\n  row " << y + 1 << " from column " << first_bad + 1 << ":\n    expected |"
                  << base::Cp437ToUtf8(fixture.rows[y]) << "|\n    actual   |"
                  << CharacterRowUtf8(cells, y) << "|";
  }
  if (bad_cells == 0) return ::testing::AssertionSuccess();
  write_actual();
  return ::testing::AssertionFailure()
         << bad_cells << " cells differ from " << path << " (screen written to " << actual_path
         << ")" << differences.str();
}

}  // namespace vurmat::textscenes::screens
