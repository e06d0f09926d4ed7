// A real-time sound output for the audio tap's frames, as front-ends without a window of
// their own use it (the terminal's module player).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace vurmat::host {

class SoundOut {
 public:
  virtual ~SoundOut() = default;
  // Takes stereo frames of the audio tap (44100 Hz, left and right pairs).
  virtual void Push(std::span<const int16_t> stereo) = 0;
  // Stops or restarts the output; nothing is lost meanwhile.
  virtual void SetPaused(bool paused) = 0;
  // Ends the input and waits until everything was played (at most timeout_s).
  virtual bool Drain(double timeout_s) = 0;
};

// Opens the host's sound device; nullptr with a reason in *error when there is none.
using SoundOpener = std::function<std::unique_ptr<SoundOut>(std::string* error)>;

}  // namespace vurmat::host
