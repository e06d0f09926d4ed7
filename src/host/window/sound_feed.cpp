/*
 * Carries sound from the machine to the device callback through a ring. Push resamples a piece
 * into pending_, StorePending moves what fits into the ring, and once nothing waits Measure
 * updates the latency and the ratio trim. Fill, on the device side, measures the device's rate,
 * gives silence until the ring is primed and then drains it. The two sides meet only in the ring,
 * the atomics and values fixed at construction.
 */
#include "host/window/sound_feed.h"

#include <algorithm>

#include "pc/taps/audio_tap.h"

namespace vurmat::host::window {

namespace {
constexpr int kChannels = 2;

size_t Frames(double seconds, int rate_hz) {
  return static_cast<size_t>(seconds * rate_hz);
}
}  // namespace

// The maximum is raised to the target if it is smaller: a ring capped below its priming level
// would stay silent until Finish. ring_ is sized from max_frames_, so it must stay declared after
// it.
SoundFeed::SoundFeed(const SoundFeedSettings& settings)
    : settings_(settings),
      prime_frames_(Frames(settings.target_fill_s, settings.rate_hz)),
      max_frames_(Frames(std::max(settings.max_fill_s, settings.target_fill_s), settings.rate_hz)),
      ring_(max_frames_ + static_cast<size_t>(settings.period_frames)),
      trim_(settings.target_fill_s),
      rate_(settings.rate_hz),
      rate_hz_(settings.rate_hz) {}

// For a 48000 Hz device and no trim this is 48000 / 44100 = 1.0884. With trim_drift off,
// ratio_trim_ stays 1.
double SoundFeed::Ratio() const {
  const double device_hz =
      settings_.trim_drift ? rate_hz_.load(std::memory_order_relaxed) : settings_.rate_hz;
  return device_hz / static_cast<double>(pc::kAudioTapRateHz) * ratio_trim_;
}

size_t SoundFeed::Push(std::span<const int16_t> stereo, double now_s) {
  // Only an empty queue restarts the clock, so the latency is that of the oldest waiting frame.
  // 441 tap frames have an age of 10 ms.
  if (pending_.empty()) {
    pending_since_s_ = now_s;
    pending_age_s_ = static_cast<double>(stereo.size() / kChannels) / pc::kAudioTapRateHz;
  }
  resampler_.Process(stereo, Ratio(), pending_);
  return StorePending(now_s);
}

size_t SoundFeed::StorePending(double now_s) {
  const size_t count = pending_.size() / kChannels;
  const size_t fill = ring_.size();
  // Unsigned, so a full ring must give 0 rather than wrap. With a maximum of 1600, a fill of 1500
  // and 480 waiting, 100 are written and 380 still wait.
  const size_t room = fill >= max_frames_ ? 0 : max_frames_ - fill;
  const size_t written = count > 0 ? ring_.Write(pending_.data(), std::min(count, room)) : 0;
  frames_pushed_ += static_cast<int64_t>(written);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(written * kChannels));
  if (!pending_.empty()) return pending_.size() / kChannels;
  held_s_ += now_s - pending_since_s_;
  Measure(now_s);
  return 0;
}

void SoundFeed::DropPending() {
  frames_dropped_ += static_cast<int64_t>(pending_.size() / kChannels);
  pending_.clear();
}

bool SoundFeed::DeviceTaking(double now_s) const {
  const double last_s = last_callback_s_.load(std::memory_order_relaxed);
  const double period_s = settings_.period_frames / rate_hz_.load(std::memory_order_relaxed);
  // Before the first callback last_s is -1 and the answer is false. At 48000 Hz, 256-frame periods
  // leave the 50 ms limit in force; 4096-frame periods stretch it to 256 ms.
  return last_s >= 0 && now_s - last_s <= std::max(kStoppedS, 3 * period_s);
}

void SoundFeed::Measure(double now_s) {
  const double device_hz = rate_hz_.load(std::memory_order_relaxed);
  const double fill_s = static_cast<double>(ring_.size()) / device_hz;
  // The first frame of the piece is as old as the piece is long, and it may have waited for
  // room; then it waits for the ring ahead of it, for the period being played and for the
  // one a sound server typically holds.
  const double latency_s = pending_age_s_ + (now_s - pending_since_s_) + fill_s +
                           2.0 * settings_.period_frames / device_hz;
  latency_sum_s_ += latency_s;
  ++latency_samples_;
  latency_max_s_ = std::max(latency_max_s_, latency_s);
  // While the ring is being primed its fill says nothing about drift, so the trim's history is
  // reset; ratio_trim_ keeps its last value.
  if (settings_.trim_drift && primed_.load(std::memory_order_relaxed) && last_push_s_ >= 0) {
    ratio_trim_ = trim_.Update(fill_s, now_s - last_push_s_);
    trim_min_ = std::min(trim_min_, ratio_trim_);
    trim_max_ = std::max(trim_max_, ratio_trim_);
  } else {
    trim_.Reset();
  }
  last_push_s_ = now_s;
}

void SoundFeed::Finish(double now_s) {
  if (pending_.empty()) {
    pending_since_s_ = now_s;
    pending_age_s_ = 0;
  }
  resampler_.Finish(Ratio(), pending_);
  StorePending(now_s);
  // Set after the write, with release, so a callback that sees the flag also sees the frames
  // stored before it.
  draining_.store(true, std::memory_order_release);
}

void SoundFeed::Fill(int16_t* out, size_t frames, double now_s) {
  const int64_t before = callback_frames_.fetch_add(static_cast<int64_t>(frames));
  rate_.Observe(now_s, before, static_cast<int64_t>(frames));
  rate_hz_.store(rate_.rate_hz(), std::memory_order_relaxed);
  if (rate_.known()) rate_known_.store(true, std::memory_order_release);
  last_callback_s_.store(now_s, std::memory_order_relaxed);

  const bool draining = draining_.load(std::memory_order_acquire);
  if (!primed_.load(std::memory_order_relaxed)) {
    // Once draining, the rest may never reach the target, so it is played without priming.
    if (ring_.size() < prime_frames_ && !draining) {
      std::fill(out, out + frames * kChannels, int16_t{0});
      return;
    }
    primed_.store(true, std::memory_order_relaxed);
  }
  const size_t got = ring_.Read(out, frames);
  frames_played_.fetch_add(static_cast<int64_t>(got), std::memory_order_relaxed);
  if (got < frames) {
    std::fill(out + got * kChannels, out + frames * kChannels, int16_t{0});
    if (!draining) {
      underruns_.fetch_add(1, std::memory_order_relaxed);
      // Running dry primes again from the start: one longer gap instead of a break in every
      // callback.
      primed_.store(false, std::memory_order_relaxed);
    }
  }
}

// Reads machine-side fields that are not atomic, so call it from the machine's side.
SoundStats SoundFeed::stats() const {
  SoundStats s;
  s.rate_hz = settings_.rate_hz;
  s.buffer_frames = settings_.period_frames;
  s.device_rate_hz = rate_hz_.load();
  s.frames_pushed = frames_pushed_;
  s.frames_played = frames_played_.load();
  s.frames_dropped = frames_dropped_;
  s.held_s = held_s_;
  s.underruns = underruns_.load();
  s.callback_frames = callback_frames_.load();
  s.latency_mean_s = latency_samples_ ? latency_sum_s_ / static_cast<double>(latency_samples_) : 0;
  s.latency_max_s = latency_max_s_;
  s.ratio_trim_min = trim_min_;
  s.ratio_trim_max = trim_max_;
  return s;
}

}  // namespace vurmat::host::window
