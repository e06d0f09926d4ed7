// The VGA DAC: 256 entries of 6-bit red, green, blue behind ports 0x3C7, 0x3C8 and 0x3C9.
#pragma once

#include <cstdint>

#include "pc/vga/bios_palettes.h"

namespace vurmat::pc {

class Dac {
 public:
  void WriteIndex(uint8_t index) {  // 0x3C8
    write_index_ = index;
    write_component_ = 0;
  }
  uint8_t ReadWriteIndex() const { return write_index_; }
  void WriteReadIndex(uint8_t index) {  // 0x3C7
    read_index_ = index;
    read_component_ = 0;
  }
  // 0x3C9: red, green, blue; only bits 5..0 are kept; the index advances after blue.
  void WriteData(uint8_t value) {
    palette_[write_index_ * 3 + write_component_] = value & 0x3F;
    if (++write_component_ == 3) {
      write_component_ = 0;
      ++write_index_;
    }
  }
  uint8_t ReadData() {
    const uint8_t value = palette_[read_index_ * 3 + read_component_];
    if (++read_component_ == 3) {
      read_component_ = 0;
      ++read_index_;
    }
    return value;
  }

  void Load(const DacPalette& palette) { palette_ = palette; }
  const DacPalette& palette() const { return palette_; }
  uint8_t pel_mask() const { return pel_mask_; }
  void set_pel_mask(uint8_t mask) { pel_mask_ = mask; }

 private:
  DacPalette palette_{};
  uint8_t write_index_ = 0;
  uint8_t write_component_ = 0;
  uint8_t read_index_ = 0;
  uint8_t read_component_ = 0;
  uint8_t pel_mask_ = 0xFF;
};

}  // namespace vurmat::pc
