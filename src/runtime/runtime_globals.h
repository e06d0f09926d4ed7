// The runtime's own state: the bound machine and the heap arena.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "pc/machine.h"

namespace vurmat::runtime {

struct HeapGlobals {
  std::vector<uint8_t> arena;
  std::map<uint32_t, uint32_t> free_spans;  // offset -> bytes, coalesced
  std::map<uint32_t, uint32_t> used_spans;  // offset -> bytes as rounded
};

struct RuntimeGlobals {
  pc::Machine* machine = nullptr;
  HeapGlobals heap;
};
extern RuntimeGlobals runtime_globals;

// Prepares an empty heap of heap_bytes.
void ResetHeap(uint32_t heap_bytes);

}  // namespace vurmat::runtime
