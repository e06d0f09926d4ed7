// Expected text screens kept as readable fixtures.
//
// A fixture holds the 80x25 cells as two blocks of 25 rows, each row between bars: first
// the characters (code page 437 written as UTF-8), then one key per cell naming its
// attribute. "legend <key> <hex attribute>" lines define the keys; "#" starts a comment.
// On a mismatch the screen as it is goes to <name>.actual in the working directory, in
// the same format, ready to be reviewed and copied over the fixture.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vurmat::textscenes::screens {

inline constexpr size_t kScreenCellBytes = 80 * 25 * 2;
using ScreenCells = std::array<uint8_t, kScreenCellBytes>;

ScreenCells CopyCells(std::span<const uint8_t> text_memory);

// Compares cells with tests/fixtures/textscenes/<name>.screen.
::testing::AssertionResult ScreenMatchesFixture(const ScreenCells& cells, std::string_view name);

// Returns cells in the fixture format, with a legend made from the attributes they use.
std::string FormatScreen(const ScreenCells& cells, std::string_view comment);

}  // namespace vurmat::textscenes::screens
