// The one audio stream of the machine: stereo 16-bit frames at a fixed rate on the virtual
// clock. Sound devices add what they owe for each span of frames; sinks receive the mix.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/exact_time.h"

namespace vurmat::pc {

inline constexpr int64_t kAudioTapRateHz = 44'100;
inline constexpr base::RationalRate kAudioTapClock{kAudioTapRateHz, 1};

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Adds the frames [first_frame, first_frame + mix.size() / 2) into mix (left, right pairs).
  virtual void MixInto(int64_t first_frame, std::span<int32_t> mix) = 0;
};

class AudioTap {
 public:
  // first_frame counts tap frames since power-on; stereo holds left, right pairs.
  using Sink = std::function<void(int64_t first_frame, std::span<const int16_t> stereo)>;

  void AddSource(AudioSource* source) { sources_.push_back(source); }
  void AddSink(Sink sink) { sinks_.push_back(std::move(sink)); }

  // Renders every frame that has begun by now_ns and hands it to the sinks.
  void FlushUntil(int64_t now_ns);
  int64_t frames_delivered() const { return next_frame_; }

 private:
  std::vector<AudioSource*> sources_;
  std::vector<Sink> sinks_;
  std::vector<int32_t> mix_;
  std::vector<int16_t> out_;
  int64_t next_frame_ = 0;
};

}  // namespace vurmat::pc
