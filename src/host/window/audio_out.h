// The machine's sound on the host's sound device: the audio tap's 44100 Hz frames are
// resampled to the device's rate and handed over through a ring buffer that the device's
// callback drains. The fill is held near its target by trimming the ratio.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/sound_out.h"
#include "host/window/drift_trim.h"
#include "host/window/frame_ring.h"
#include "host/window/resampler.h"

namespace vurmat::host::window {

struct AudioOutSettings {
  int rate_hz = 0;        // 0: the device's own rate
  int buffer_frames = 0;  // device period; 0: about 5 ms (a power of two)
  // What the ring holds on average, and beyond which new frames are dropped: with two 5 ms
  // device periods behind it the latency stays within 50 ms.
  double target_fill_s = 0.022;
  double max_fill_s = 0.039;
  bool trim_drift = true;
};

struct AudioOutStats {
  int rate_hz = 0;
  int buffer_frames = 0;
  int64_t frames_pushed = 0;    // device frames put into the ring
  int64_t frames_played = 0;    // device frames the callback took out of it
  int64_t frames_dropped = 0;   // device frames that found the ring full or came too late
  int64_t underruns = 0;        // times the callback found too little
  int64_t callback_frames = 0;  // every frame handed to the device, silence included
  // From a frame's virtual time to its hand-over to the device, plus two device periods.
  double latency_mean_s = 0;
  double latency_max_s = 0;
  double ratio_trim_min = 1;
  double ratio_trim_max = 1;
};

class AudioOut final : public SoundOut {
 public:
  // Opens the default sound device; nullptr with a reason in *error when there is none.
  static std::unique_ptr<AudioOut> Open(const AudioOutSettings& settings, std::string* error);
  ~AudioOut() override;
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  // Takes stereo frames of the audio tap (44100 Hz, left and right pairs).
  void Push(std::span<const int16_t> stereo) override;
  // Stops or restarts the device; nothing is lost or counted as an underrun meanwhile.
  void SetPaused(bool paused) override;
  // Ends the input and waits until the device has taken everything (at most timeout_s).
  bool Drain(double timeout_s) override;

  AudioOutStats stats() const;

 private:
  explicit AudioOut(const AudioOutSettings& settings)
      : settings_(settings), trim_(settings.target_fill_s) {}
  bool OpenDevice(std::string* error);
  static void Callback(void* self, Uint8* stream, int length);
  void Fill(int16_t* out, size_t frames);
  void Store(const std::vector<int16_t>& frames);

  AudioOutSettings settings_;
  SDL_AudioDeviceID device_ = 0;
  int rate_hz_ = 0;
  int buffer_frames_ = 0;
  size_t prime_frames_ = 0;
  size_t max_frames_ = 0;
  std::unique_ptr<FrameRing> ring_;
  Resampler resampler_;
  DriftTrim trim_;
  std::vector<int16_t> resampled_;
  double ratio_trim_ = 1;
  bool paused_ = false;

  // Shared with the callback.
  std::atomic<bool> primed_{false};
  std::atomic<bool> draining_{false};
  std::atomic<int64_t> underruns_{0};
  std::atomic<int64_t> frames_played_{0};
  std::atomic<int64_t> callback_frames_{0};
  std::atomic<int64_t> frames_skipped_{0};

  // Machine thread only.
  int64_t frames_pushed_ = 0;
  int64_t frames_dropped_ = 0;
  int64_t latency_samples_ = 0;
  double latency_sum_s_ = 0;
  double latency_max_s_ = 0;
  double trim_min_ = 1;
  double trim_max_ = 1;
};

}  // namespace vurmat::host::window
