// The machine's sound on the host's sound device (SDL): the device's callback drains a
// SoundFeed on the host's steady clock.
#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>
#include <span>
#include <string>

#include "host/sound_out.h"
#include "host/window/sound_feed.h"

namespace vurmat::host::window {

inline constexpr double kStartTimeoutS = 3.0;

struct AudioOutSettings {
  int rate_hz = 0;        // 0: the device's own rate
  int buffer_frames = 0;  // device period; 0: about 5 ms (a power of two)
  double target_fill_s = SoundFeedSettings{}.target_fill_s;
  double max_fill_s = SoundFeedSettings{}.max_fill_s;
  bool trim_drift = true;
  // How long Open waits for the device to take frames at a steady pace (some sound servers
  // start a new stream seconds late); the machine's clock starts after that. 0: Open does
  // not wait, and the caller does with AwaitSteadyDevice (after its own start-up).
  double start_timeout_s = kStartTimeoutS;
};

class AudioOut final : public SoundOut {
 public:
  // Opens the default sound device and waits until it runs; nullptr with a reason in *error
  // when there is none.
  static std::unique_ptr<AudioOut> Open(const AudioOutSettings& settings, std::string* error);
  ~AudioOut() override;
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  // Takes stereo frames of the audio tap (44100 Hz, left and right pairs), rendered up to now.
  // While the ring is full and the device takes frames, waits for room: the machine then
  // keeps the device's pace for a moment instead of losing sound.
  void Push(std::span<const int16_t> stereo) override;
  // Stops or restarts the device; nothing is lost or counted as an underrun meanwhile.
  void SetPaused(bool paused) override;
  // Ends the input and waits until the device has taken everything (at most timeout_s).
  bool Drain(double timeout_s) override;

  SoundStats stats() const { return feed_->stats(); }
  // Waits (at most timeout_s) until the device takes frames at a steady pace.
  void AwaitSteadyDevice(double timeout_s);

 private:
  explicit AudioOut(const AudioOutSettings& settings) : settings_(settings) {}
  bool OpenDevice(std::string* error);
  void StoreOrDrop();
  double Now() const;
  static void Callback(void* self, Uint8* stream, int length);

  AudioOutSettings settings_;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<SoundFeed> feed_;
  std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
  bool paused_ = false;
};

}  // namespace vurmat::host::window
