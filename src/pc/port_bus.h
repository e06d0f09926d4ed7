// The ISA port space: devices claim ports; unclaimed reads give 0xFF, unclaimed writes vanish.
//
// A flat table maps each of the 65536 ports to its claim, and a claim is a plain function
// with the device it serves, so a byte access is one table load, the claim's function and
// device, and one call. Claims by std::function go through one trampoline more; ClaimDevice
// calls member functions directly.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>

namespace vurmat::pc {

class PortBus {
 public:
  using ReadFn = std::function<uint8_t(uint16_t port)>;
  using WriteFn = std::function<void(uint16_t port, uint8_t value)>;

  using Read16Fn = std::function<uint16_t(uint16_t port)>;
  using Write16Fn = std::function<void(uint16_t port, uint16_t value)>;

  PortBus();

  // Gives ports [first, first + count) to a device; a missing function leaves that direction
  // open (reads 0xFF, writes ignored). A later claim of a port replaces the earlier one.
  void Claim(uint16_t first, uint16_t count, ReadFn read, WriteFn write);
  // The same for member functions of device, called directly; Read or Write may be nullptr.
  template <auto Read, auto Write, class Device>
  void ClaimDevice(uint16_t first, uint16_t count, Device* device);
  // Gives port a 16-bit data path; without one a word access is two byte accesses.
  void Claim16(uint16_t port, Read16Fn read, Write16Fn write);

  // Byte access, at the caller's current time; 16-bit accesses are two byte accesses, low first.
  uint8_t Read8(uint16_t port) {
    const Entry& e = *slots_[port];
    return e.read(e.device, port);
  }
  void Write8(uint16_t port, uint8_t value) {
    const Entry& e = *slots_[port];
    e.write(e.device, port, value);
  }
  uint16_t Read16(uint16_t port);
  void Write16(uint16_t port, uint16_t value);

  // Whether port's claim is device's member function Read (Write), as ClaimDevice made it.
  template <auto Read, class Device>
  bool ReadsFrom(uint16_t port, const Device* device) const {
    return slots_[port]->read == &ReadMember<Device, Read> && slots_[port]->device == device;
  }
  template <auto Write, class Device>
  bool WritesTo(uint16_t port, const Device* device) const {
    return slots_[port]->write == &WriteMember<Device, Write> && slots_[port]->device == device;
  }
  // Called after every claim, so an owner that calls some claims directly can check them again.
  void set_claims_changed(std::function<void()> listener) { claims_changed_ = std::move(listener); }

 private:
  using RawRead = uint8_t (*)(void* device, uint16_t port);
  using RawWrite = void (*)(void* device, uint16_t port, uint8_t value);
  struct Entry {
    RawRead read;
    RawWrite write;
    void* device;
  };
  struct WordDevice {
    Read16Fn read;
    Write16Fn write;
  };
  static uint8_t OpenRead(void*, uint16_t) { return 0xFF; }
  static void OpenWrite(void*, uint16_t, uint8_t) {}
  // The table's functions for claims by ClaimDevice: one per member function.
  template <class Device, auto Read>
  static uint8_t ReadMember(void* d, uint16_t port) {
    return (static_cast<Device*>(d)->*Read)(port);
  }
  template <class Device, auto Write>
  static void WriteMember(void* d, uint16_t port, uint8_t value) {
    (static_cast<Device*>(d)->*Write)(port, value);
  }
  void Add(uint16_t first, uint16_t count, Entry entry);

  std::deque<Entry> entries_;                         // entry 0 is the open bus; never moved
  std::unique_ptr<const Entry*[]> slots_;             // port → its entry
  std::deque<std::pair<ReadFn, WriteFn>> functions_;  // claims by std::function, never moved
  std::unordered_map<uint16_t, WordDevice> word_devices_;
  std::function<void()> claims_changed_;
};

template <auto Read, auto Write, class Device>
void PortBus::ClaimDevice(uint16_t first, uint16_t count, Device* device) {
  Entry entry{&OpenRead, &OpenWrite, device};
  if constexpr (!std::is_null_pointer_v<decltype(Read)>) entry.read = &ReadMember<Device, Read>;
  if constexpr (!std::is_null_pointer_v<decltype(Write)>) entry.write = &WriteMember<Device, Write>;
  Add(first, count, entry);
}

}  // namespace vurmat::pc
