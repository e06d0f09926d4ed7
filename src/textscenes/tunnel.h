// The text-mode tunnel: a map of concentric rings gives every cell of the 80x25 screen an
// index into a shaded texture; each frame adds a growing offset to all indices, so the
// texture streams through the rings.
#pragma once

#include <array>
#include <cstdint>

namespace vurmat::textscenes {

inline constexpr int kTunnelColumns = 80;
inline constexpr int kTunnelRows = 25;
inline constexpr int kTunnelTextureCells = 1024;
// Marks a map cell that no ring has written yet.
inline constexpr int16_t kTunnelUnwritten = 6666;

using TunnelSine = std::array<int8_t, 256>;
// map[x][y]: x the column 0..79, y the row 0..24; 32 x depth + angle, 0..2975.
using TunnelMap = std::array<std::array<int16_t, kTunnelRows>, kTunnelColumns>;
// Character codes, always addressed modulo 1024.
using TunnelTexture = std::array<uint8_t, kTunnelTextureCells>;

// Returns the map's sine table: 127 x sin(2i x 3.1415926 / 256), truncated toward zero.
TunnelSine TunnelSineTable();

// Fills map with the 51 rings, outermost first; deterministic.
void BuildTunnelMap(TunnelMap& map);

// Fills texture with 1024 draws of RandomBelow (255), then smooths, doubles the border
// cells and shades it into the characters 32, 176, 177, 178 and 219.
void BuildTunnelTexture(TunnelTexture& texture);

// The texture's steps after the random fill, in the order BuildTunnelTexture runs them.
// Three in-place passes of t[j] = (t[j+1] + t[j+2] + t[j-63] + t[j+65]) div 4.
void SmoothTunnelTexture(TunnelTexture& texture);
// Doubles (mod 256) every cell with j mod 64 < 10 or j < 128.
void DoubleTunnelBorder(TunnelTexture& texture);
// Turns each value into the shading character for ((j mod 16) + value) div 32.
void ShadeTunnelTexture(TunnelTexture& texture);

// Returns the shading character for q = 0..8 (space, light, medium, dark, full and back).
uint8_t TunnelShade(int q);

// Builds both tables, sets mode 3, fills the screen with green on black and shows frames,
// one per vertical retrace, until `frames` frames are shown (at least one) or a key waits.
// The key is left in the buffer. Returns with the last frame on screen.
void RunTunnel(int16_t frames);

}  // namespace vurmat::textscenes
