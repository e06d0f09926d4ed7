// The register image handed to a software interrupt and read back afterwards.
#pragma once

#include <cstdint>

namespace vurmat::pc {

// Masks for RegisterImage::flag and set_flag, at the x86 FLAGS positions: carry is bit 0, zero bit
// 6, interrupt enable bit 9.
inline constexpr uint16_t kCarryFlag = 0x0001;
inline constexpr uint16_t kZeroFlag = 0x0040;
inline constexpr uint16_t kInterruptFlag = 0x0200;

// The byte accessors compute their halves from the 16-bit fields and store nothing of their own,
// so a write to ax shows in al() and ah() at once.
struct RegisterImage {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;

  uint8_t al() const { return Low(ax); }
  uint8_t ah() const { return High(ax); }
  uint8_t bl() const { return Low(bx); }
  uint8_t bh() const { return High(bx); }
  uint8_t cl() const { return Low(cx); }
  uint8_t ch() const { return High(cx); }
  uint8_t dl() const { return Low(dx); }
  uint8_t dh() const { return High(dx); }
  void set_al(uint8_t v) { SetLow(ax, v); }
  void set_ah(uint8_t v) { SetHigh(ax, v); }
  void set_bl(uint8_t v) { SetLow(bx, v); }
  void set_bh(uint8_t v) { SetHigh(bx, v); }
  void set_cl(uint8_t v) { SetLow(cx, v); }
  void set_ch(uint8_t v) { SetHigh(cx, v); }
  void set_dl(uint8_t v) { SetLow(dx, v); }
  void set_dh(uint8_t v) { SetHigh(dx, v); }
  // True if at least one bit of mask is set; a mask of several bits does not ask for all of them.
  bool flag(uint16_t mask) const { return (flags & mask) != 0; }
  // Touches only the bits in mask: clearing 0x0001 in flags 0x0241 leaves 0x0240.
  void set_flag(uint16_t mask, bool on) {
    flags = static_cast<uint16_t>(on ? (flags | mask) : (flags & ~mask));
  }

 private:
  static uint8_t Low(uint16_t r) { return static_cast<uint8_t>(r & 0xFF); }
  static uint8_t High(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
  static void SetLow(uint16_t& r, uint8_t v) { r = static_cast<uint16_t>((r & 0xFF00) | v); }
  // Keeps the other half: r = 0x1234 with v = 0xAB becomes 0xAB34.
  static void SetHigh(uint16_t& r, uint8_t v) { r = static_cast<uint16_t>((r & 0x00FF) | (v << 8)); }
};

}  // namespace vurmat::pc
