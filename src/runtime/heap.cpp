/*
 * Hands out zeroed blocks from one arena by first fit, tracked in two maps keyed by offset. After
 * ResetHeap, free_spans and used_spans together cover the arena without overlap. AllocBlock moves
 * a span from the first map to the second, and FreeBlock moves it back and merges it with its free
 * neighbours. ResetHeap must run before the first allocation, and it ends the life of blocks
 * handed out earlier.
 */
#include "runtime/heap.h"

#include "runtime/exit.h"
#include "runtime/runtime_globals.h"

namespace vurmat::runtime {

namespace {
// Blocks are handed out in 8-byte units.
constexpr uint32_t kGrain = 8;
// Rounds up to whole grains: 13 gives 20 / 8 * 8 = 16, while 16 stays 16.
uint32_t Rounded(uint32_t n) { return (n + kGrain - 1) / kGrain * kGrain; }
}  // namespace

void ResetHeap(uint32_t heap_bytes) {
  HeapGlobals& heap = runtime_globals.heap;
  heap = HeapGlobals{};
  const uint32_t usable = heap_bytes / kGrain * kGrain;
  heap.arena.assign(usable, 0);
  if (usable > 0) heap.free_spans[0] = usable;
}

Block AllocBlock(uint32_t n) {
  HeapGlobals& heap = runtime_globals.heap;
  if (n == 0 || n > kMaxBlockBytes) RunTimeError(kErrorHeapOverflow);
  const uint32_t size = Rounded(n);
  for (auto it = heap.free_spans.begin(); it != heap.free_spans.end(); ++it) {
    if (it->second < size) continue;
    const uint32_t offset = it->first;
    const uint32_t rest = it->second - size;
    // The erase invalidates the iterator, so offset and rest are read from it beforehand.
    heap.free_spans.erase(it);
    if (rest > 0) heap.free_spans[offset + size] = rest;
    heap.used_spans[offset] = size;
    // The caller sees n bytes although the span holds the rounded size; FreeBlock rounds n again
    // to compare.
    Block block(heap.arena.data() + offset, n);
    std::fill(block.begin(), block.end(), uint8_t{0});
    return block;
  }
  RunTimeError(kErrorHeapOverflow);
}

void FreeBlock(Block block, uint32_t n) {
  HeapGlobals& heap = runtime_globals.heap;
  const uint8_t* base = heap.arena.data();
  if (block.data() < base || block.data() >= base + heap.arena.size()) RunTimeError(kErrorInvalidPointer);
  const uint32_t offset = static_cast<uint32_t>(block.data() - base);
  auto used = heap.used_spans.find(offset);
  if (used == heap.used_spans.end() || used->second != Rounded(n) || n == 0)
    RunTimeError(kErrorInvalidPointer);
  uint32_t start = offset, size = used->second;
  heap.used_spans.erase(used);
  // The freed span is not in the map yet, so this finds the first free span behind it.
  auto next = heap.free_spans.lower_bound(start);
  if (next != heap.free_spans.end() && start + size == next->first) {
    size += next->second;
    next = heap.free_spans.erase(next);
  }
  // After a merge, next is the span that followed the erased one, so the entry before it still
  // lies below start.
  if (next != heap.free_spans.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == start) {
      start = prev->first;
      size += prev->second;
      heap.free_spans.erase(prev);
    }
  }
  heap.free_spans[start] = size;
}

uint32_t LargestFreeBlock() {
  uint32_t largest = 0;
  for (const auto& [offset, size] : runtime_globals.heap.free_spans) largest = std::max(largest, size);
  return largest;
}

uint32_t FreeHeapBytes() {
  uint32_t total = 0;
  for (const auto& [offset, size] : runtime_globals.heap.free_spans) total += size;
  return total;
}

}  // namespace vurmat::runtime
