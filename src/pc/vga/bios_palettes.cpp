/*
 * Computes two DAC tables, each returned by value, so no state is shared and calls need no order.
 * Both start zeroed, which leaves unwritten entries black, and components stay within 6 bits.
 */
#include "pc/vga/bios_palettes.h"

namespace vurmat::pc {

namespace {

// EGA colour i: red = 2Ah x bit 2 + 15h x bit 5, green bits 1 and 4, blue bits 0 and 3.
void SetEga(DacPalette& p, int entry, int i) {
  // The strong bit adds 2Ah and the weak one 15h, together 3Fh, the 6-bit maximum. Colour 14h
  // gives red 2Ah, green 15h, blue 0: brown.
  const auto level = [&](int strong, int weak) {
    return static_cast<uint8_t>(0x2A * ((i >> strong) & 1) + 0x15 * ((i >> weak) & 1));
  };
  p[entry * 3 + 0] = level(2, 5);
  p[entry * 3 + 1] = level(1, 4);
  p[entry * 3 + 2] = level(0, 3);
}

void Set(DacPalette& p, int entry, uint8_t r, uint8_t g, uint8_t b) {
  p[entry * 3 + 0] = r;
  p[entry * 3 + 1] = g;
  p[entry * 3 + 2] = b;
}

}  // namespace

DacPalette BiosTextPalette() {
  DacPalette p{};
  for (int i = 0; i < 64; ++i) SetEga(p, i, i);
  return p;
}

DacPalette BiosGraphicsPalette() {
  DacPalette p{};
  // 0..15: the text colours, as the attribute controller maps them in mode 3.
  static constexpr uint8_t kTextEga[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                           0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) SetEga(p, i, kTextEga[i]);
  static constexpr uint8_t kGreys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                         0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  for (int i = 0; i < 16; ++i) Set(p, 16 + i, kGreys[i], kGreys[i], kGreys[i]);
  // high is the ring's peak, low its floor, m1 to m3 the rising steps between.
  struct Block {
    uint8_t high, low, m1, m2, m3;
  };
  static constexpr Block kBlocks[9] = {
      {0x3F, 0x00, 0x10, 0x1F, 0x2F}, {0x3F, 0x1F, 0x27, 0x2F, 0x37}, {0x3F, 0x2D, 0x31, 0x36, 0x3A},
      {0x1C, 0x00, 0x07, 0x0E, 0x15}, {0x1C, 0x0E, 0x11, 0x15, 0x18}, {0x1C, 0x14, 0x16, 0x18, 0x1A},
      {0x10, 0x00, 0x04, 0x08, 0x0C}, {0x10, 0x08, 0x0A, 0x0C, 0x0E}, {0x10, 0x0B, 0x0C, 0x0D, 0x0F}};
  int entry = 32;
  for (const Block& k : kBlocks) {
    const uint8_t H = k.high, L = k.low, a = k.m1, b = k.m2, c = k.m3;
    // Runs blue, magenta, red, yellow, green, cyan and back, changing one component per step. In
    // the first block entry 32 is 0,0,3Fh and entry 36 is 3Fh,0,3Fh.
    const uint8_t ring[24][3] = {{L, L, H}, {a, L, H}, {b, L, H}, {c, L, H}, {H, L, H}, {H, L, c},
                                 {H, L, b}, {H, L, a}, {H, L, L}, {H, a, L}, {H, b, L}, {H, c, L},
                                 {H, H, L}, {c, H, L}, {b, H, L}, {a, H, L}, {L, H, L}, {L, H, a},
                                 {L, H, b}, {L, H, c}, {L, H, H}, {L, c, H}, {L, b, H}, {L, a, H}};
    // entry carries on across blocks and ends at 32 + 9 x 24 = 248.
    for (const auto& rgb : ring) Set(p, entry++, rgb[0], rgb[1], rgb[2]);
  }
  return p;  // 248..255 stay black
}

}  // namespace vurmat::pc
