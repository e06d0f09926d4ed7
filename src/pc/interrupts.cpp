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
  handlers_[at] = std::move(handler);
  return at;
}

void Interrupts::RegisterHandlerAt(FarPtr at, Handler handler) { handlers_[at] = std::move(handler); }

void Interrupts::Dispatch(uint8_t n) {
  auto it = handlers_.find(vectors_[n]);
  if (it == handlers_.end()) return;  // an IRET stub
  Handler handler = it->second;       // a copy: the handler may replace vectors while it runs
  handler();
}

}  // namespace vurmat::pc
