/*
 * Keeps each vector's resolved handler in step with the table, whether the vector or the handler
 * registration changes last.
 */
#include "pc/interrupts.h"

#include <utility>

namespace vurmat::pc {

namespace {
// Registered program handlers live in a segment of their own, 16 bytes apart.
constexpr uint16_t kProgramHandlerSegment = 0x1F00;
}  // namespace

FarPtr Interrupts::RegisterHandler(Handler handler) {
  FarPtr at{kProgramHandlerSegment, next_offset_};
  next_offset_ = static_cast<uint16_t>(next_offset_ + 16);
  RegisterHandlerAt(at, std::move(handler));
  return at;
}

void Interrupts::RegisterHandlerAt(FarPtr at, Handler handler) {
  void (*const* function)() = handler.target<void (*)()>();
  // The plain function pointer lies inside handler, so it is read before the move; braces evaluate
  // left to right.
  storage_.push_back(Registered{function ? *function : nullptr, std::move(handler)});
  handlers_[at] = &storage_.back();
  // Vectors already pointing here were resolved to nothing or to the previous handler.
  for (size_t n = 0; n < vectors_.size(); ++n)
    if (vectors_[n] == at) resolved_[n] = &storage_.back();
}

const Interrupts::Registered* Interrupts::Find(FarPtr at) const {
  const auto it = handlers_.find(at);
  return it == handlers_.end() ? nullptr : it->second;
}

void Interrupts::SetVector(uint8_t n, FarPtr p) {
  vectors_[n] = p;
  resolved_[n] = Find(p);
}

}  // namespace vurmat::pc
