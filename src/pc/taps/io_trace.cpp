/*
 * Turns recorded port accesses into text lines and picks out the values written to one port.
 */
#include "pc/taps/io_trace.h"

#include <cstdio>

namespace vurmat::pc {

std::string FormatPortAccess(const PortAccess& access) {
  char line[128];
  // Value digits follow the width, 2 for 8 bits and 4 for 16: a byte 0x20 written to port 0x388 at
  // 1.5 s gives "1.500000000 out8 388 20".
  std::snprintf(line, sizeof line, "%lld.%09lld %s%d %03X %0*X",
                static_cast<long long>(access.at_ns / 1'000'000'000),
                static_cast<long long>(access.at_ns % 1'000'000'000),
                access.direction == PortDirection::kOut ? "out" : "in", access.width_bits,
                access.port, access.width_bits / 4, access.value);
  return line;
}

std::vector<uint16_t> IoTrace::WritesTo(uint16_t port) const {
  std::vector<uint16_t> values;
  for (const PortAccess& a : accesses_)
    if (a.port == port && a.direction == PortDirection::kOut) values.push_back(a.value);
  return values;
}

}  // namespace vurmat::pc
