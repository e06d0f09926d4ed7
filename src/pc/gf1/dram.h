// The card's DRAM: a 20-bit byte address space of which 256 KB to 1 MB is installed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace vurmat::pc {

class Gf1Dram {
 public:
  static constexpr uint32_t kAddressSpace = 1u << 20;
  static constexpr uint32_t kAddressMask = kAddressSpace - 1;

  // memory_kb beyond 1024 is taken as 1024.
  explicit Gf1Dram(uint32_t memory_kb)
      : installed_(std::min<uint32_t>(memory_kb, kAddressSpace / 1024) * 1024),
        bytes_(static_cast<uint8_t*>(std::calloc(kAddressSpace + 1, 1))) {
    if (!bytes_) throw std::bad_alloc();
  }

  uint32_t installed_bytes() const { return installed_; }

  // Returns the byte at address (20 bits); 0 beyond installed memory.
  uint8_t Read(uint32_t address) const {
    address &= kAddressMask;
    return address < installed_ ? bytes_[address] : 0;
  }
  // Stores value at address (20 bits); dropped beyond installed memory.
  void Write(uint32_t address, uint8_t value) {
    address &= kAddressMask;
    if (address >= installed_) return;
    bytes_[address] = value;
    if (address == 0) bytes_[kAddressSpace] = value;
  }

  // The bytes as a voice fetches them: for any 20-bit address a, [a] and [a + 1] are the byte
  // there and the next one (the last address wraps to 0). Uninstalled memory holds zeros.
  const uint8_t* voice_view() const { return bytes_.get(); }

 private:
  uint32_t installed_ = 0;
  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  // The address space and one byte that mirrors address 0. Zeroed by calloc: a megabyte the
  // system hands out as zero pages, so a machine that never loads a sample never touches it.
  std::unique_ptr<uint8_t[], Free> bytes_;
};

}  // namespace vurmat::pc
