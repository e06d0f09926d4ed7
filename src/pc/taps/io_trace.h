// A record of port accesses: virtual time, port, value, direction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vurmat::pc {

enum class PortDirection : uint8_t { kIn, kOut };

struct PortAccess {
  int64_t at_ns = 0;
  uint16_t port = 0;
  uint16_t value = 0;
  uint8_t width_bits = 8;
  PortDirection direction = PortDirection::kOut;

  bool operator==(const PortAccess&) const = default;
};

// Returns one trace line: "<seconds> out|in <port> <value>", hex port and value.
std::string FormatPortAccess(const PortAccess& access);

class IoTrace {
 public:
  void Record(const PortAccess& access) { accesses_.push_back(access); }
  const std::vector<PortAccess>& accesses() const { return accesses_; }
  void Clear() { accesses_.clear(); }

  // Returns the values written to port, in order.
  std::vector<uint16_t> WritesTo(uint16_t port) const;

 private:
  std::vector<PortAccess> accesses_;
};

}  // namespace vurmat::pc
