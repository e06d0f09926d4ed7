// The machine's sound on its way to a sound device, apart from the device itself: the audio
// tap's frames are resampled to the rate at which the device really takes frames (measured
// from its callbacks) and wait in a ring that the device's callback drains; the ring's fill
// is held near its target by trimming the ratio a little. The caller gives the time (the
// host's steady clock, or a test's own), so that the whole path can be run on a model clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/window/device_rate.h"
#include "host/window/drift_trim.h"
#include "host/window/frame_ring.h"
#include "host/window/resampler.h"

namespace vurmat::host::window {

struct SoundFeedSettings {
  int rate_hz = 48'000;     // the device's nominal rate
  int period_frames = 256;  // what the device takes per callback
  // What the ring holds on average, and beyond which new frames wait for room: with the
  // period being played and one that a sound server holds, the latency stays within 50 ms.
  // The target leaves room for a stall of the machine thread (a slow present) of 15 ms.
  double target_fill_s = 0.022;
  double max_fill_s = 0.034;
  // Follow the device's measured rate and trim for the fill; else resample to the nominal rate.
  bool trim_drift = true;
};

struct SoundStats {
  int rate_hz = 0;
  int buffer_frames = 0;
  double device_rate_hz = 0;    // the rate the device was measured to take frames at
  int64_t frames_pushed = 0;    // device frames put into the ring
  int64_t frames_played = 0;    // device frames the callback took out of it
  int64_t frames_dropped = 0;   // device frames that found the ring full and the device stopped
  double held_s = 0;            // how long the machine waited for room in the ring
  int64_t underruns = 0;        // times the callback found too little
  int64_t callback_frames = 0;  // every frame handed to the device, silence included
  // From a frame's virtual time to its hand-over to the device, plus two device periods;
  // measured at each push for its first frame.
  double latency_mean_s = 0;
  double latency_max_s = 0;
  double ratio_trim_min = 1;
  double ratio_trim_max = 1;
};

class SoundFeed {
 public:
  // A device silent for this long has stopped: frames that find the ring full are dropped
  // instead of waiting for it.
  static constexpr double kStoppedS = 0.05;

  // Fails (ok() false, error() says why) only when the resampler cannot start.
  explicit SoundFeed(const SoundFeedSettings& settings);
  bool ok() const { return resampler_.ok(); }
  const std::string& error() const { return resampler_.error(); }

  // Machine side. Takes stereo frames of the audio tap (44100 Hz, left and right pairs)
  // rendered up to now_s; returns the device frames that found the ring full and wait for
  // room (StorePending, or DropPending when the device has stopped taking frames).
  size_t Push(std::span<const int16_t> stereo, double now_s);
  // Moves what fits of the waiting frames into the ring; returns how many still wait.
  size_t StorePending(double now_s);
  // Gives up the waiting frames (they count as dropped).
  void DropPending();
  // True while the device takes frames: it called back within kStoppedS (or three periods)
  // of now_s.
  bool DeviceTaking(double now_s) const;
  // Ends the input: what the resampler still holds waits for the ring, and the device may
  // run dry from now on without it counting.
  void Finish(double now_s);
  // After a pause: the fill is measured afresh.
  void Resume() { trim_.Reset(); }
  // Returns the frames waiting for the device, in the ring and before it.
  size_t queued_frames() const { return ring_.size() + pending_.size() / 2; }

  // Device side. Fills out with frames (left, right pairs) taken at now_s: the ring's, or
  // silence until it holds its target fill (at the start and after running dry).
  void Fill(int16_t* out, size_t frames, double now_s);

  // True once the device's rate has been measured.
  bool rate_known() const { return rate_known_.load(std::memory_order_acquire); }
  SoundStats stats() const;

 private:
  double Ratio() const;
  void Measure(double now_s);

  SoundFeedSettings settings_;
  size_t prime_frames_ = 0;
  size_t max_frames_ = 0;
  FrameRing ring_;

  // Machine side only.
  Resampler resampler_;
  DriftTrim trim_;
  std::vector<int16_t> pending_;  // resampled, waiting for room in the ring
  double pending_since_s_ = 0;
  double pending_age_s_ = 0;  // of the first tap frame of the pending piece
  double ratio_trim_ = 1;
  double last_push_s_ = -1;
  int64_t frames_pushed_ = 0;
  int64_t frames_dropped_ = 0;
  double held_s_ = 0;
  int64_t latency_samples_ = 0;
  double latency_sum_s_ = 0;
  double latency_max_s_ = 0;
  double trim_min_ = 1;
  double trim_max_ = 1;

  // Device side only.
  DeviceRate rate_;

  // Shared.
  std::atomic<double> rate_hz_;
  std::atomic<bool> rate_known_{false};
  std::atomic<bool> primed_{false};
  std::atomic<bool> draining_{false};
  std::atomic<int64_t> underruns_{0};
  std::atomic<int64_t> frames_played_{0};
  std::atomic<int64_t> callback_frames_{0};
  std::atomic<double> last_callback_s_{-1};
};

}  // namespace vurmat::host::window
