// The 8x16 text-mode font, read from a PC screen font file (PSF 1 or 2, gzip or plain) and
// arranged by code page 437 byte through the file's Unicode table.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace vurmat::host::picture {

struct ConsoleFont {
  static constexpr int kWidth = 8;
  static constexpr int kHeight = 16;
  // glyphs[byte][line]: bit 7 is the leftmost dot.
  std::array<std::array<uint8_t, kHeight>, 256> glyphs{};
};

struct ConsoleFontResult {
  std::optional<ConsoleFont> font;
  std::string error;  // set when font is empty
};

// Returns the font in a PSF image; fails on a bad header, a short file or a size other than
// 8x16. A glyph whose code point the Unicode table lacks is taken at its own byte position.
ConsoleFontResult ParsePsf(std::span<const uint8_t> bytes);

// Returns the font of a PSF file, gzip-compressed or not; fails with a line naming the file.
ConsoleFontResult LoadConsoleFont(const std::filesystem::path& path);

// The console font the program uses (console-data's default8x16 unless the build says otherwise).
std::filesystem::path DefaultConsoleFontPath();

}  // namespace vurmat::host::picture
