// The random-number generator.
#pragma once

#include <cstdint>

namespace vurmat::runtime {

struct RandomGlobals {
  uint64_t state = 0;
};
extern RandomGlobals random_globals;

// Returns a uniform integer 0..n-1; 0 when n is 0.
uint16_t RandomBelow(uint16_t n);
// Seeds the generator from the DOS time of day.
void SeedRandomFromClock();
void SeedRandom(uint64_t seed);

}  // namespace vurmat::runtime
