#include "host/window/audio_out.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "pc/taps/audio_tap.h"

namespace vurmat::host::window {

namespace {
constexpr int kFallbackRateHz = 48'000;
constexpr int kChannels = 2;
constexpr int kPeriodsPerSecond = 200;

// The power of two nearest to rate_hz / 200: a period of about 5 ms (small pieces keep the
// ring's swings small) that every SDL driver takes as it is (some round other sizes, and
// SDL 2.26's re-buffering of those can overrun).
int DefaultPeriodFrames(int rate_hz) {
  const int wanted = std::max(rate_hz / kPeriodsPerSecond, 64);
  int p = 64;
  while (p * 2 <= wanted) p *= 2;
  return (wanted - p < p * 2 - wanted) ? p : p * 2;
}
}  // namespace

std::unique_ptr<AudioOut> AudioOut::Open(const AudioOutSettings& settings, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<AudioOut> out(new AudioOut(settings));
  if (!out->resampler_.ok()) {
    if (error) *error = out->resampler_.error();
    return nullptr;
  }
  if (!out->OpenDevice(error)) return nullptr;
  return out;
}

bool AudioOut::OpenDevice(std::string* error) {
  int rate_hz = settings_.rate_hz;
  if (rate_hz <= 0) {
    SDL_AudioSpec native{};
    char* name = nullptr;
    if (SDL_GetDefaultAudioInfo(&name, &native, 0) == 0 && native.freq > 0) rate_hz = native.freq;
    SDL_free(name);
  }
  if (rate_hz <= 0) rate_hz = kFallbackRateHz;
  SDL_AudioSpec want{};
  want.freq = rate_hz;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = static_cast<Uint16>(settings_.buffer_frames > 0 ? settings_.buffer_frames
                                                                 : DefaultPeriodFrames(rate_hz));
  want.callback = &AudioOut::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The device opens paused: the callback runs only once the ring exists.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  rate_hz_ = have.freq;
  buffer_frames_ = have.samples;
  prime_frames_ = static_cast<size_t>(settings_.target_fill_s * rate_hz_);
  max_frames_ =
      static_cast<size_t>(std::max(settings_.max_fill_s, settings_.target_fill_s) * rate_hz_);
  ring_ = std::make_unique<FrameRing>(max_frames_ + static_cast<size_t>(buffer_frames_));
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

AudioOut::~AudioOut() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::Callback(void* self, Uint8* stream, int length) {
  const size_t frames = static_cast<size_t>(length) / (kChannels * sizeof(int16_t));
  static_cast<AudioOut*>(self)->Fill(reinterpret_cast<int16_t*>(stream), frames);
}

void AudioOut::Fill(int16_t* out, size_t frames) {
  callback_frames_.fetch_add(static_cast<int64_t>(frames), std::memory_order_relaxed);
  const bool draining = draining_.load(std::memory_order_acquire);
  if (!primed_.load(std::memory_order_relaxed)) {
    // Start (and restart after an underrun) once the target fill is there, and at it: what a
    // device that was slow to start let pile up beyond it is late already.
    const size_t fill = ring_->size();
    if (fill >= prime_frames_ || draining) {
      if (!draining)
        frames_skipped_.fetch_add(static_cast<int64_t>(ring_->Discard(fill - prime_frames_)));
      primed_.store(true, std::memory_order_relaxed);
    } else {
      std::fill(out, out + frames * kChannels, int16_t{0});
      return;
    }
  }
  const size_t got = ring_->Read(out, frames);
  frames_played_.fetch_add(static_cast<int64_t>(got), std::memory_order_relaxed);
  if (got < frames) {
    std::fill(out + got * kChannels, out + frames * kChannels, int16_t{0});
    if (!draining) {
      underruns_.fetch_add(1, std::memory_order_relaxed);
      primed_.store(false, std::memory_order_relaxed);
    }
  }
}

void AudioOut::Store(const std::vector<int16_t>& frames) {
  const size_t count = frames.size() / kChannels;
  const size_t fill = ring_->size();
  const size_t room = fill >= max_frames_ ? 0 : max_frames_ - fill;
  const size_t written = ring_->Write(frames.data(), std::min(count, room));
  frames_pushed_ += static_cast<int64_t>(written);
  frames_dropped_ += static_cast<int64_t>(count - written);
}

void AudioOut::Push(std::span<const int16_t> stereo) {
  const double ratio = static_cast<double>(rate_hz_) / static_cast<double>(pc::kAudioTapRateHz);
  resampled_.clear();
  resampler_.Process(stereo, ratio * ratio_trim_, resampled_);
  Store(resampled_);
  const double fill_s = static_cast<double>(ring_->size()) / rate_hz_;
  // The frame just stored waits for the ring ahead of it, then for the period being played
  // and the one a sound server typically holds.
  const double latency_s = fill_s + 2.0 * buffer_frames_ / rate_hz_;
  latency_sum_s_ += latency_s;
  ++latency_samples_;
  latency_max_s_ = std::max(latency_max_s_, latency_s);
  if (settings_.trim_drift && primed_.load(std::memory_order_relaxed)) {
    ratio_trim_ = trim_.Update(fill_s);
    trim_min_ = std::min(trim_min_, ratio_trim_);
    trim_max_ = std::max(trim_max_, ratio_trim_);
  } else {
    trim_.Reset();
  }
}

void AudioOut::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  trim_.Reset();
}

bool AudioOut::Drain(double timeout_s) {
  const double ratio = static_cast<double>(rate_hz_) / static_cast<double>(pc::kAudioTapRateHz);
  resampled_.clear();
  resampler_.Finish(ratio * ratio_trim_, resampled_);
  Store(resampled_);
  draining_.store(true, std::memory_order_release);
  SetPaused(false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (ring_->size() > 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

AudioOutStats AudioOut::stats() const {
  AudioOutStats s;
  s.rate_hz = rate_hz_;
  s.buffer_frames = buffer_frames_;
  s.frames_pushed = frames_pushed_;
  s.frames_played = frames_played_.load();
  s.frames_dropped = frames_dropped_ + frames_skipped_.load();
  s.underruns = underruns_.load();
  s.callback_frames = callback_frames_.load();
  s.latency_mean_s = latency_samples_ ? latency_sum_s_ / static_cast<double>(latency_samples_) : 0;
  s.latency_max_s = latency_max_s_;
  s.ratio_trim_min = trim_min_;
  s.ratio_trim_max = trim_max_;
  return s;
}

}  // namespace vurmat::host::window
