// Colour depth from the environment and the nearest colours of the 256- and 16-colour palettes.
#include "host/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vurmat::host {
namespace {

using picture::Rgb;

// Squared distance is enough for finding the nearest colour, since leaving out the root keeps the
// order. The channels promote to int before subtracting, so a negative difference is fine, and the
// largest sum, 3 * 255 * 255 = 195075, fits.
int Distance(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

TEST(TerminalColours, DepthFromOptionAndEnvironment) {
  EXPECT_EQ(ParseColourDepth("16"), ColourDepth::k16);
  EXPECT_EQ(ParseColourDepth("256"), ColourDepth::k256);
  EXPECT_EQ(ParseColourDepth("24bit"), ColourDepth::k24Bit);
  EXPECT_FALSE(ParseColourDepth("8"));
  EXPECT_FALSE(ParseColourDepth(""));
  struct Case {
    const char* colorterm;
    const char* term;
    ColourDepth depth;
  };
  // "yes" names no depth, so that case shows the terminal name deciding when the first string is
  // set but not recognised. With neither string helping, the result is 16 colours.
  for (const Case& c : std::vector<Case>{{"truecolor", "xterm", ColourDepth::k24Bit},
                                         {"24bit", "", ColourDepth::k24Bit},
                                         {"", "xterm-256color", ColourDepth::k256},
                                         {"yes", "tmux-256color", ColourDepth::k256},
                                         {"", "xterm", ColourDepth::k16},
                                         {"", "linux", ColourDepth::k16},
                                         {"", "", ColourDepth::k16}})
    EXPECT_EQ(DetectColourDepth(c.colorterm, c.term), c.depth) << c.colorterm << " " << c.term;
}

TEST(TerminalColours, Nearest256IsTheCubeOrGreyRampEntryNearestInRgb) {
  struct Case {
    Rgb colour;
    int index;
  };
  // The cube's levels are 0, 95, 135, 175, 215 and 255, and the greys run from 8 to 238 in tens.
  // So {95, 135, 175} is 16 + 36 * 1 + 6 * 2 + 3 = 67. A grey can also win for a tinted colour:
  // {48, 0, 0} is 1548 from grey 18 (233), but 2209 from the cube's {95, 0, 0} and 2304 from
  // black.
  const std::vector<Case> cases = {
      {{0, 0, 0}, 16},        {{255, 255, 255}, 231}, {{255, 0, 0}, 196},     {{0, 255, 0}, 46},
      {{0, 0, 255}, 21},      {{95, 135, 175}, 67},   {{128, 128, 128}, 244}, {{8, 8, 8}, 232},
      {{238, 238, 238}, 255}, {{170, 85, 0}, 130},    {{170, 170, 170}, 248}, {{85, 85, 255}, 63},
      {{47, 47, 47}, 236},    {{48, 0, 0}, 233},      {{3, 3, 3}, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Nearest256(c.colour), c.index)
        << int{c.colour.r} << "," << int{c.colour.g} << "," << int{c.colour.b};
    // The cube and the grey ramp share no colour, so an entry's own colour must lead back to its
    // index.
    EXPECT_EQ(Nearest256(Colour256(static_cast<uint8_t>(c.index))), c.index);
  }
  // Over a grid of colours, nothing among the 240 is nearer than the one chosen.
  for (int r = 0; r < 256; r += 17)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 13) {
        const Rgb c{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
        const uint8_t chosen = Nearest256(c);
        ASSERT_GE(chosen, 16);
        // An int counter is needed here, as a uint8_t would wrap at 255 and never end the loop.
        // Ties pass.
        for (int i = 16; i < 256; ++i)
          ASSERT_LE(Distance(c, Colour256(chosen)), Distance(c, Colour256(static_cast<uint8_t>(i))))
              << r << "," << g << "," << b << " took " << int{chosen} << " not " << i;
      }
}

TEST(TerminalColours, Nearest16MapsTheTextColoursOntoTheAnsiColours) {
  // The VGA's 16 text colours (RGB order blue, green, red bits) and their ANSI numbers.
  struct Case {
    Rgb colour;
    int ansi;
  };
  // Red and blue swap bits between the two numberings, so blue is text colour 1 but ANSI 4. The
  // last five rows are off the palette: {120, 120, 120} is 3675 from dark grey and 7500 from light
  // grey, hence 8.
  const std::vector<Case> cases = {
      {{0, 0, 0}, 0},       {{0, 0, 170}, 4},     {{0, 170, 0}, 2},     {{0, 170, 170}, 6},
      {{170, 0, 0}, 1},     {{170, 0, 170}, 5},   {{170, 85, 0}, 3},    {{170, 170, 170}, 7},
      {{85, 85, 85}, 8},    {{85, 85, 255}, 12},  {{85, 255, 85}, 10},  {{85, 255, 255}, 14},
      {{255, 85, 85}, 9},   {{255, 85, 255}, 13}, {{255, 255, 85}, 11}, {{255, 255, 255}, 15},
      {{30, 20, 10}, 0},    {{200, 40, 30}, 1},   {{120, 120, 120}, 8}, {{200, 200, 205}, 7},
      {{240, 200, 60}, 11},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Nearest16(c.colour), c.ansi)
        << int{c.colour.r} << "," << int{c.colour.g} << "," << int{c.colour.b};
}

TEST(TerminalColours, SgrParametersPerDepth) {
  const Rgb orange{255, 128, 0};
  const auto sgr = [](TerminalColour colour, ColourDepth depth, bool background) {
    std::string out;
    AppendSgrColour(out, colour, depth, background);
    return out;
  };
  // A mapped colour's code only has meaning at the depth it was mapped for, so both calls take the
  // same one.
  EXPECT_EQ(sgr(MapColour(orange, ColourDepth::k24Bit), ColourDepth::k24Bit, false),
            "38;2;255;128;0");
  EXPECT_EQ(sgr(MapColour(orange, ColourDepth::k256), ColourDepth::k256, true), "48;5;208");
  // Bright colours count from 90, so ANSI 9 gives 91; the dark background 4 below gives 40 + 4.
  EXPECT_EQ(sgr(MapColour({255, 85, 85}, ColourDepth::k16), ColourDepth::k16, false), "91");
  EXPECT_EQ(sgr(MapColour({0, 0, 170}, ColourDepth::k16), ColourDepth::k16, true), "44");
  // A default-constructed colour selects the terminal's own default, whatever the depth.
  EXPECT_EQ(sgr(TerminalColour{}, ColourDepth::k256, false), "39");
  EXPECT_EQ(sgr(TerminalColour{}, ColourDepth::k24Bit, true), "49");
}

}  // namespace
}  // namespace vurmat::host
