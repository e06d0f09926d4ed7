#include "runtime/random.h"

#include "runtime/hardware.h"

namespace vurmat::runtime {

RandomGlobals random_globals;

namespace {
// A 64-bit linear congruential step (Knuth's MMIX constants); the high half is the output.
uint32_t NextRandom() {
  random_globals.state = random_globals.state * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<uint32_t>(random_globals.state >> 32);
}
}  // namespace

uint16_t RandomBelow(uint16_t n) {
  return static_cast<uint16_t>((static_cast<uint64_t>(NextRandom()) * n) >> 32);
}

void SeedRandom(uint64_t seed) { random_globals.state = seed; }

void SeedRandomFromClock() {
  RegisterImage regs;
  regs.set_ah(0x2C);  // DOS get time: CH hour, CL minute, DH second, DL hundredths
  CallInterrupt(0x21, regs);
  SeedRandom(static_cast<uint64_t>(regs.cx) << 16 | regs.dx);
}

}  // namespace vurmat::runtime
