// The BIOS keyboard buffer: 15 keys, each an ASCII code and a scan code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vurmat::pc {

struct Key {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  bool operator==(const Key&) const = default;
  uint16_t word() const { return static_cast<uint16_t>((scan << 8) | ascii); }
};

class BiosKeyboard {
 public:
  static constexpr int kCapacity = 15;  // 16 words, one always free

  // Stores a key; a full buffer drops it (the BIOS beeps). Returns whether it was stored.
  bool Push(Key key);
  std::optional<Key> Peek() const;
  std::optional<Key> Pop();
  int size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  std::array<Key, kCapacity> keys_{};
  int head_ = 0;
  int count_ = 0;
};

}  // namespace vurmat::pc
