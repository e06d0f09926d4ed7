// The ISA port space: devices claim ports; unclaimed reads give 0xFF, unclaimed writes vanish.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>


namespace vurmat::pc {

class PortBus {
 public:
  using ReadFn = std::function<uint8_t(uint16_t port)>;
  using WriteFn = std::function<void(uint16_t port, uint8_t value)>;

  using Read16Fn = std::function<uint16_t(uint16_t port)>;
  using Write16Fn = std::function<void(uint16_t port, uint16_t value)>;

  // Gives ports [first, first + count) to a device.
  void Claim(uint16_t first, uint16_t count, ReadFn read, WriteFn write);
  // Gives port a 16-bit data path; without one a word access is two byte accesses.
  void Claim16(uint16_t port, Read16Fn read, Write16Fn write);

  // Byte access, at the caller's current time; 16-bit accesses are two byte accesses, low first.
  uint8_t Read8(uint16_t port);
  void Write8(uint16_t port, uint8_t value);
  uint16_t Read16(uint16_t port);
  void Write16(uint16_t port, uint16_t value);

 private:
  struct Device {
    ReadFn read;
    WriteFn write;
  };
  struct WordDevice {
    Read16Fn read;
    Write16Fn write;
  };
  std::unordered_map<uint16_t, Device> devices_;
  std::unordered_map<uint16_t, WordDevice> word_devices_;
};

}  // namespace vurmat::pc
