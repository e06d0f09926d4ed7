// The CPU's interrupt side: the interrupt flag and the 256-entry vector table.
//
// A vector holds a far pointer (segment:offset). Handlers are C++ functions registered under a
// far address of their own, so a program can read a vector, keep it and put it back later.
// Each vector keeps the handler it points at resolved, so a dispatch is one indirect call; a
// handler given as a plain function is called directly, not through its std::function.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>

namespace vurmat::pc {

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
  bool operator==(const FarPtr&) const = default;
  auto operator<=>(const FarPtr&) const = default;
};

class Interrupts {
 public:
  using Handler = std::function<void()>;

  // Returns a new far address under which handler runs.
  FarPtr RegisterHandler(Handler handler);
  // Registers handler at a given address (the BIOS's own entry points).
  void RegisterHandlerAt(FarPtr at, Handler handler);

  FarPtr Vector(uint8_t n) const { return vectors_[n]; }
  void SetVector(uint8_t n, FarPtr p);

  // Runs the handler that vector n points at; a vector to an unknown address returns at once.
  void Dispatch(uint8_t n) {
    const Registered* handler = resolved_[n];
    if (handler == nullptr) return;  // an IRET stub
    if (handler->function)
      handler->function();
    else if (handler->handler)
      handler->handler();
  }

  bool interrupt_flag() const { return interrupt_flag_; }
  void set_interrupt_flag(bool on) { interrupt_flag_ = on; }

 private:
  struct Registered {
    void (*function)() = nullptr;  // the handler when it is a plain function, else nullptr
    Handler handler;
  };
  const Registered* Find(FarPtr at) const;

  std::array<FarPtr, 256> vectors_{};
  std::array<const Registered*, 256> resolved_{};  // what each vector points at, or nullptr
  // Handlers never move or die while the table lives: one that is running stays valid even if
  // its address is registered again meanwhile.
  std::deque<Registered> storage_;
  std::map<FarPtr, const Registered*> handlers_;
  uint16_t next_offset_ = 0;
  bool interrupt_flag_ = true;
};

}  // namespace vurmat::pc
