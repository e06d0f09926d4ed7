#include "pc/taps/audio_tap.h"

#include <algorithm>

namespace vurmat::pc {

void AudioTap::FlushUntil(int64_t now_ns) {
  const int64_t end = base::NsToCycles(kAudioTapClock, now_ns);
  if (end <= next_frame_) return;
  if (sinks_.empty()) {
    next_frame_ = end;
    return;
  }
  const size_t samples = static_cast<size_t>(end - next_frame_) * 2;
  mix_.assign(samples, 0);
  for (AudioSource* source : sources_) source->MixInto(next_frame_, mix_);
  out_.resize(samples);
  for (size_t i = 0; i < samples; ++i)
    out_[i] = static_cast<int16_t>(std::clamp<int32_t>(mix_[i], -32768, 32767));
  for (const Sink& sink : sinks_) sink(next_frame_, out_);
  next_frame_ = end;
}

}  // namespace vurmat::pc
