/*
 * Plays stereo samples on an SDL sound device whose callback, on SDL's audio thread, pulls them
 * from a SoundFeed. Open sizes the feed from what the device really granted, starts the callback
 * and waits, up to a timeout, for a known rate. Push and Drain then hand samples to the feed,
 * sleeping while some stay pending and dropping those once the device stops taking. Both sides
 * stamp their calls with the same clock.
 */
#include "host/window/audio_out.h"

#include <algorithm>
#include <thread>

namespace vurmat::host::window {

namespace {
constexpr int kFallbackRateHz = 48'000;
constexpr int kChannels = 2;
constexpr int kPeriodsPerSecond = 200;
constexpr auto kPollInterval = std::chrono::milliseconds(1);
// A small part of a device period.
constexpr auto kHoldInterval = std::chrono::microseconds(500);

// The power of two nearest to rate_hz / 200: a period of about 5 ms (small pieces keep the
// ring's swings small) that every SDL driver takes as it is (some round other sizes, and
// SDL 2.26's re-buffering of those can overrun).
int DefaultPeriodFrames(int rate_hz) {
  const int wanted = std::max(rate_hz / kPeriodsPerSecond, 64);
  int p = 64;
  while (p * 2 <= wanted) p *= 2;
  // 48000 Hz wants 240 frames: p stops at 128, but 256 is nearer and wins. A tie goes to the
  // larger.
  return (wanted - p < p * 2 - wanted) ? p : p * 2;
}
}  // namespace

std::unique_ptr<AudioOut> AudioOut::Open(const AudioOutSettings& settings, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  // From here the destructor undoes the SDL start, also when OpenDevice fails; before this line
  // nothing needs undoing.
  std::unique_ptr<AudioOut> out(new AudioOut(settings));
  if (!out->OpenDevice(error)) return nullptr;
  out->AwaitSteadyDevice(settings.start_timeout_s);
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
  // The device opens paused: the callback runs only once the feed exists.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // SDL may change the rate and the period but not the format or channel count, so the feed
  // follows have and the callback can count on 16-bit stereo.
  SoundFeedSettings feed;
  feed.rate_hz = have.freq;
  feed.period_frames = have.samples;
  feed.target_fill_s = settings_.target_fill_s;
  feed.max_fill_s = settings_.max_fill_s;
  feed.trim_drift = settings_.trim_drift;
  feed_ = std::make_unique<SoundFeed>(feed);
  if (!feed_->ok()) {
    if (error) *error = feed_->error();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOut::AwaitSteadyDevice(double timeout_s) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (!feed_->rate_known() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(kPollInterval);
}

AudioOut::~AudioOut() {
  // Closing the device ends the callback, which uses feed_, before the members are destroyed.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double AudioOut::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

void AudioOut::Callback(void* self, Uint8* stream, int length) {
  auto* out = static_cast<AudioOut*>(self);
  const size_t frames = static_cast<size_t>(length) / (kChannels * sizeof(int16_t));
  out->feed_->Fill(reinterpret_cast<int16_t*>(stream), frames, out->Now());
}

void AudioOut::Push(std::span<const int16_t> stereo) {
  if (feed_->Push(stereo, Now()) > 0) StoreOrDrop();
}

void AudioOut::StoreOrDrop() {
  while (feed_->StorePending(Now()) > 0) {
    // A device that no longer takes frames would never make room, so this check ends the wait.
    if (!feed_->DeviceTaking(Now())) {
      feed_->DropPending();
      return;
    }
    std::this_thread::sleep_for(kHoldInterval);
  }
}

void AudioOut::SetPaused(bool paused) {
  // A repeated call stops here, so feed_->Resume runs on real changes only, in either direction.
  if (paused == paused_) return;
  paused_ = paused;
  SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  feed_->Resume();
}

bool AudioOut::Drain(double timeout_s) {
  // A paused device runs no callback, so the queue would not shrink and the wait below would time
  // out.
  SetPaused(false);
  feed_->Finish(Now());
  StoreOrDrop();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (feed_->queued_frames() > 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

}  // namespace vurmat::host::window
