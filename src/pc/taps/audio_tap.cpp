#include "pc/taps/audio_tap.h"

#include <algorithm>

namespace vurmat::pc {

namespace {

// out[i] = mix[i] held to 16 bits; vectorised, and built for AVX2 too (16 samples a step),
// taken where the CPU has it.
__attribute__((target_clones("avx2", "default"))) void Saturate(const int32_t* mix, int16_t* out,
                                                                size_t n) {
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<int16_t>(std::clamp<int32_t>(mix[i], -32768, 32767));
}

}  // namespace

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
  Saturate(mix_.data(), out_.data(), samples);
  for (const Sink& sink : sinks_) sink(next_frame_, out_);
  next_frame_ = end;
}

}  // namespace vurmat::pc
