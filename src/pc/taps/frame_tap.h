// Hands every frame snapshot to whoever listens: a presenter keeps the latest, a recorder all.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "pc/vga/frame_snapshot.h"

namespace vurmat::pc {

class FrameTap {
 public:
  using Sink = std::function<void(const FrameSnapshot&)>;
  void AddSink(Sink sink) { sinks_.push_back(std::move(sink)); }
  bool has_sinks() const { return !sinks_.empty(); }
  void Deliver(const FrameSnapshot& snapshot) const {
    for (const Sink& sink : sinks_) sink(snapshot);
  }

 private:
  std::vector<Sink> sinks_;
};

}  // namespace vurmat::pc
