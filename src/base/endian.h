// Little-endian readers and writers for file formats and port words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vurmat::base {

// Returns the 16-bit little-endian value at bytes[at]; expects at + 2 <= bytes.size().
inline uint16_t ReadLe16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Returns the 32-bit little-endian value at bytes[at]; expects at + 4 <= bytes.size().
inline uint32_t ReadLe32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(ReadLe16(bytes, at)) |
         (static_cast<uint32_t>(ReadLe16(bytes, at + 2)) << 16);
}

// Returns the 16-bit big-endian value at bytes[at]; expects at + 2 <= bytes.size().
inline uint16_t ReadBe16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

inline void AppendLe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
  AppendLe16(out, static_cast<uint16_t>(value & 0xFFFF));
  AppendLe16(out, static_cast<uint16_t>(value >> 16));
}

inline void AppendBe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

}  // namespace vurmat::base
