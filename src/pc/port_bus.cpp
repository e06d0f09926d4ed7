/*
 * Dispatches port accesses through a table with one handler entry pointer per port. A claim
 * repoints its slots, so the latest claim of a port wins, and unclaimed ports share the open-bus
 * entry. A 16-bit access tries a word handler on its exact port, then splits into two byte
 * accesses.
 */
#include "pc/port_bus.h"

#include <algorithm>
#include <utility>

namespace vurmat::pc {

namespace {
constexpr uint32_t kPorts = 65536;
}  // namespace

PortBus::PortBus() : slots_(new const Entry*[kPorts]) {
  entries_.push_back(Entry{&OpenRead, &OpenWrite, nullptr});
  std::fill_n(slots_.get(), kPorts, &entries_.front());
}

void PortBus::Add(uint16_t first, uint16_t count, Entry entry) {
  // The slots keep this address, so entries must not move as more are added.
  const Entry* claim = &entries_.emplace_back(entry);
  // The 32-bit counter cannot wrap: four ports from 0xFFFE claim 0xFFFE and 0xFFFF, not port 0.
  for (uint32_t p = first; p < static_cast<uint32_t>(first) + count && p < kPorts; ++p)
    slots_[p] = claim;
  // Runs after the slots change, so the callback sees the new claim.
  if (claims_changed_) claims_changed_();
}

void PortBus::Claim(uint16_t first, uint16_t count, ReadFn read, WriteFn write) {
  auto& fns = functions_.emplace_back(std::move(read), std::move(write));
  // A direction without a function becomes open bus, even where an earlier claim handled it.
  Entry entry{&OpenRead, &OpenWrite, &fns};
  if (fns.first)
    entry.read = [](void* f, uint16_t port) {
      return static_cast<std::pair<ReadFn, WriteFn>*>(f)->first(port);
    };
  if (fns.second)
    entry.write = [](void* f, uint16_t port, uint8_t value) {
      static_cast<std::pair<ReadFn, WriteFn>*>(f)->second(port, value);
    };
  Add(first, count, entry);
}

void PortBus::Claim16(uint16_t port, Read16Fn read, Write16Fn write) {
  word_devices_[port] = WordDevice{std::move(read), std::move(write)};
}

uint16_t PortBus::Read16(uint16_t port) {
  if (!word_devices_.empty()) {
    auto it = word_devices_.find(port);
    if (it != word_devices_.end() && it->second.read) return it->second.read(port);
  }
  const uint8_t low = Read8(port);
  return static_cast<uint16_t>(low | (Read8(static_cast<uint16_t>(port + 1)) << 8));
}

void PortBus::Write16(uint16_t port, uint16_t value) {
  if (!word_devices_.empty()) {
    auto it = word_devices_.find(port);
    if (it != word_devices_.end() && it->second.write) return it->second.write(port, value);
  }
  // Low byte first: 0x1234 to port 0x3C4 puts 0x34 there, then 0x12 at 0x3C5.
  Write8(port, static_cast<uint8_t>(value & 0xFF));
  Write8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

}  // namespace vurmat::pc
