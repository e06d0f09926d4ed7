// An 8-bit DAC at one I/O port: each byte written is the output from then on, unsigned with
// 0x80 as silence, held until the next. Reads of the port are not decoded (open bus).
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "pc/dac_steps.h"
#include "pc/taps/audio_tap.h"

namespace vurmat::pc {

class PortDac final : public AudioSource {
 public:
  using ByteHook = std::function<void(uint8_t)>;

  void Write(uint8_t value, int64_t now_ns) {
    if (byte_hook_) byte_hook_(value);
    steps_.Step(now_ns, value - 0x80);
  }
  // Called with each byte written; empty: nothing.
  void set_byte_hook(ByteHook hook) { byte_hook_ = std::move(hook); }

  void MixInto(int64_t first_frame, std::span<int32_t> mix) override {
    steps_.MixInto(first_frame, mix);
  }

 private:
  DacSteps steps_;
  ByteHook byte_hook_;
};

}  // namespace vurmat::pc
