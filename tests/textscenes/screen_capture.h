// Copies the text screen at chosen moments of virtual time, at the first safe point at or
// after each; the scenes under test never wait for a key.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>

#include "pc/machine.h"
#include "textscenes/screen_fixture.h"

namespace vurmat::textscenes::screens {

class ScreenCapture final : public pc::HostLink {
 public:
  void CaptureAt(int64_t at_ns) { pending_.emplace(at_ns, ScreenCells{}); }

  void AtSafePoint(pc::Machine& machine) override {
    while (!pending_.empty() && pending_.begin()->first <= machine.now_ns()) {
      captured_[pending_.begin()->first] = CopyCells(machine.vga().text_memory());
      pending_.erase(pending_.begin());
    }
  }
  void WaitingForKey(pc::Machine&) override { throw std::logic_error("a scene waited for a key"); }

  // The screen captured for at_ns; throws if that moment was never reached.
  const ScreenCells& At(int64_t at_ns) const { return captured_.at(at_ns); }

 private:
  std::map<int64_t, ScreenCells> pending_;
  std::map<int64_t, ScreenCells> captured_;
};

}  // namespace vurmat::textscenes::screens
