/*
 * A fixed ring hands keys back in arrival order: Push writes behind the newest, Pop frees the
 * oldest.
 */
#include "pc/bios_keyboard.h"

namespace vurmat::pc {

bool BiosKeyboard::Push(Key key) {
  if (count_ == kCapacity) return false;
  // The slot wraps: head_ 13 with count_ 4 gives 17 % 15 = 2.
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

std::optional<Key> BiosKeyboard::Peek() const {
  if (count_ == 0) return std::nullopt;
  return keys_[head_];
}

std::optional<Key> BiosKeyboard::Pop() {
  if (count_ == 0) return std::nullopt;
  const Key key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace vurmat::pc
