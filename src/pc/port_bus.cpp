#include "pc/port_bus.h"

#include <utility>

namespace vurmat::pc {

void PortBus::Claim(uint16_t first, uint16_t count, ReadFn read, WriteFn write) {
  for (uint32_t p = first; p < static_cast<uint32_t>(first) + count; ++p)
    devices_[static_cast<uint16_t>(p)] = Device{read, write};
}

void PortBus::Claim16(uint16_t port, Read16Fn read, Write16Fn write) {
  word_devices_[port] = WordDevice{std::move(read), std::move(write)};
}

uint16_t PortBus::Read16(uint16_t port) {
  auto it = word_devices_.find(port);
  if (it != word_devices_.end() && it->second.read) return it->second.read(port);
  const uint8_t low = Read8(port);
  return static_cast<uint16_t>(low | (Read8(static_cast<uint16_t>(port + 1)) << 8));
}

void PortBus::Write16(uint16_t port, uint16_t value) {
  auto it = word_devices_.find(port);
  if (it != word_devices_.end() && it->second.write) return it->second.write(port, value);
  Write8(port, static_cast<uint8_t>(value & 0xFF));
  Write8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t PortBus::Read8(uint16_t port) {
  auto it = devices_.find(port);
  if (it == devices_.end() || !it->second.read) return 0xFF;  // open bus
  return it->second.read(port);
}

void PortBus::Write8(uint16_t port, uint8_t value) {
  auto it = devices_.find(port);
  if (it != devices_.end() && it->second.write) it->second.write(port, value);
}

}  // namespace vurmat::pc
