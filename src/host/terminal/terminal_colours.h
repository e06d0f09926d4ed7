// Colours in a terminal: 24-bit where it has them, else the 256-colour palette's cube and
// grey ramp, else the 16 ANSI colours, each by the nearest colour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/picture/rgb_image.h"

namespace vurmat::host {

enum class ColourDepth { k16, k256, k24Bit };

// Returns the depth named by --colors ("16", "256", "24bit"), or nothing for another word.
std::optional<ColourDepth> ParseColourDepth(std::string_view text);

// Returns the depth a terminal has from its COLORTERM and TERM values (either may be empty):
// 24-bit for COLORTERM truecolor or 24bit, 256 for a TERM naming 256color, else 16.
ColourDepth DetectColourDepth(std::string_view colorterm, std::string_view term);

// The six levels of each component in the 256-colour cube (indices 16..231).
inline constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// Returns the 256-colour index (16..255: cube or grey ramp) nearest to c in RGB distance;
// indices 0..15 are left out, their colours differ from terminal to terminal.
uint8_t Nearest256(picture::Rgb c);
// Returns the colour the 256-colour palette shows at index i (16..255).
picture::Rgb Colour256(uint8_t i);

// Returns the ANSI colour (0..7 normal, 8..15 bright) nearest to c, the 16 taken at their VGA
// values, so the text mode's 16 colours map onto themselves.
uint8_t Nearest16(picture::Rgb c);
// Returns the VGA value of ANSI colour i (0..15).
picture::Rgb Colour16(uint8_t i);

// A colour as the terminal is told it: a packed code per depth, or the terminal's default.
struct TerminalColour {
  static constexpr uint32_t kDefault = 0xFFFFFFFF;
  uint32_t code = kDefault;  // 24-bit: 0xRRGGBB; 256: index; 16: 0..15
  bool operator==(const TerminalColour&) const = default;
};

// Returns c as depth can show it.
TerminalColour MapColour(picture::Rgb c, ColourDepth depth);

// Appends the SGR parameters (without ESC [ and m) that select colour as the foreground or
// background: "38;2;R;G;B", "48;5;N", "31", "104", "39"...
void AppendSgrColour(std::string& out, TerminalColour colour, ColourDepth depth, bool background);

}  // namespace vurmat::host
