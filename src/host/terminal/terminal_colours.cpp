#include "host/terminal/terminal_colours.h"

#include <cstdlib>

namespace vurmat::host {

namespace {

int Distance(picture::Rgb a, picture::Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// Index 0..5 of the cube level nearest to v (the cube is a product of levels, so the nearest
// cube colour is the nearest level of each component).
int NearestLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (std::abs(v - kCubeLevels[i]) < std::abs(v - kCubeLevels[best])) best = i;
  return best;
}

}  // namespace

std::optional<ColourDepth> ParseColourDepth(std::string_view text) {
  if (text == "16") return ColourDepth::k16;
  if (text == "256") return ColourDepth::k256;
  if (text == "24bit" || text == "truecolor") return ColourDepth::k24Bit;
  return std::nullopt;
}

ColourDepth DetectColourDepth(std::string_view colorterm, std::string_view term) {
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::k24Bit;
  if (term.find("256color") != std::string_view::npos) return ColourDepth::k256;
  return ColourDepth::k16;
}

picture::Rgb Colour256(uint8_t i) {
  if (i >= 232) {
    const auto v = static_cast<uint8_t>(8 + 10 * (i - 232));  // 24 greys, 8..238
    return {v, v, v};
  }
  const int n = i - 16;
  return {kCubeLevels[n / 36], kCubeLevels[(n / 6) % 6], kCubeLevels[n % 6]};
}

uint8_t Nearest256(picture::Rgb c) {
  const auto cube =
      static_cast<uint8_t>(16 + 36 * NearestLevel(c.r) + 6 * NearestLevel(c.g) + NearestLevel(c.b));
  // The grey nearest to c is the one nearest to the mean of its components.
  const int mean = (c.r + c.g + c.b + 1) / 3;
  int step = (mean - 8 + 5) / 10;
  step = step < 0 ? 0 : step > 23 ? 23 : step;
  uint8_t grey = static_cast<uint8_t>(232 + step);
  for (int s = step - 1; s <= step + 1; ++s)  // the rounded mean can miss by one step
    if (s >= 0 && s <= 23 &&
        Distance(c, Colour256(static_cast<uint8_t>(232 + s))) < Distance(c, Colour256(grey)))
      grey = static_cast<uint8_t>(232 + s);
  return Distance(c, Colour256(grey)) < Distance(c, Colour256(cube)) ? grey : cube;
}

picture::Rgb Colour16(uint8_t i) {
  // ANSI order is red, green, blue in bits 0..2; normal at 0xAA, bright adds 0x55 to each.
  const uint8_t on = i >= 8 ? 0xFF : 0xAA, off = i >= 8 ? 0x55 : 0x00;
  if (i == 3) return {0xAA, 0x55, 0x00};  // shown as the VGA's brown
  return {(i & 1) ? on : off, (i & 2) ? on : off, (i & 4) ? on : off};
}

uint8_t Nearest16(picture::Rgb c) {
  uint8_t best = 0;
  for (uint8_t i = 1; i < 16; ++i)
    if (Distance(c, Colour16(i)) < Distance(c, Colour16(best))) best = i;
  return best;
}

TerminalColour MapColour(picture::Rgb c, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::k24Bit:
      return {static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b)};
    case ColourDepth::k256:
      return {Nearest256(c)};
    case ColourDepth::k16:
      return {Nearest16(c)};
  }
  return {};
}

void AppendSgrColour(std::string& out, TerminalColour colour, ColourDepth depth, bool background) {
  if (colour.code == TerminalColour::kDefault) {
    out += background ? "49" : "39";
    return;
  }
  switch (depth) {
    case ColourDepth::k24Bit:
      out += background ? "48;2;" : "38;2;";
      out += std::to_string(colour.code >> 16) + ';' + std::to_string((colour.code >> 8) & 0xFF) +
             ';' + std::to_string(colour.code & 0xFF);
      return;
    case ColourDepth::k256:
      out += background ? "48;5;" : "38;5;";
      out += std::to_string(colour.code);
      return;
    case ColourDepth::k16:
      out += std::to_string((colour.code >= 8 ? (background ? 100 : 90) : (background ? 40 : 30)) +
                            (colour.code & 7));
      return;
  }
}

}  // namespace vurmat::host
