// Port I/O, the interrupt flag, software interrupts and vectors, and the video memory windows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "pc/interrupts.h"
#include "pc/registers.h"
#include "runtime/context.h"

namespace vurmat::runtime {

using pc::FarPtr;
using pc::RegisterImage;

// Byte port I/O, inline: the mixer's interrupt makes five of these 22050 times a second.
inline uint8_t PortIn8(uint16_t port) {
  return CurrentMachine().In8(port);
}
inline void PortOut8(uint16_t port, uint8_t value) {
  CurrentMachine().Out8(port, value);
}
uint16_t PortIn16(uint16_t port);
void PortOut16(uint16_t port, uint16_t value);

// Clears the interrupt flag and returns its previous state, for RestoreInterrupts.
bool DisableInterrupts();
void RestoreInterrupts(bool previous);
void EnableInterrupts();

// Software interrupt n with regs, read back afterwards.
void CallInterrupt(uint8_t n, RegisterImage& regs);
FarPtr GetInterruptVector(uint8_t n);
void SetInterruptVector(uint8_t n, FarPtr p);
// Gives handler a far address that a vector can point at.
FarPtr MakeInterruptHandler(std::function<void()> handler);

// A window onto video memory; every access outside it is dropped (writes) or reads 0.
class MemoryWindow {
 public:
  explicit MemoryWindow(std::span<uint8_t> bytes) : bytes_(bytes) {}
  uint8_t Read8(uint32_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
  void Write8(uint32_t offset, uint8_t value) {
    if (offset < bytes_.size()) bytes_[offset] = value;
  }
  void Write16(uint32_t offset, uint16_t value) {
    Write8(offset, static_cast<uint8_t>(value & 0xFF));
    Write8(offset + 1, static_cast<uint8_t>(value >> 8));
  }
  // Copies source to offset, clipped to the window.
  void CopyFrom(uint32_t offset, std::span<const uint8_t> source);
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

 private:
  std::span<uint8_t> bytes_;
};

// A000:0000, the 64 KB graphics window.
MemoryWindow GraphicsWindow();
// B800:0000, the colour text window.
MemoryWindow TextWindow();

}  // namespace vurmat::runtime
