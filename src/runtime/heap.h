// The heap: one arena of what DOS leaves free, handed out in blocks of up to 65528 bytes.
#pragma once

#include <cstdint>
#include <span>

namespace vurmat::runtime {

inline constexpr uint32_t kMaxBlockBytes = 65'528;

using Block = std::span<uint8_t>;

// Returns a zero-filled block of n bytes (n 1..65528). A larger request or an exhausted heap
// is run-time error 203.
Block AllocBlock(uint32_t n);
// Releases a block; n must be its size and the block one of AllocBlock's (else error 204).
void FreeBlock(Block block, uint32_t n);
// Returns the size of the largest block AllocBlock could give now (may exceed 65528).
uint32_t LargestFreeBlock();
// Returns the bytes free in all.
uint32_t FreeHeapBytes();

}  // namespace vurmat::runtime
