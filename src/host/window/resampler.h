// Streaming stereo resampler for the sound device (band-limited sinc, libsamplerate): takes
// machine frames in pieces, gives device frames, the ratio allowed to change between pieces.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

typedef struct SRC_STATE_tag SRC_STATE;

namespace vurmat::host::window {

class Resampler {
 public:
  // Fails (ok() false, error() says why) only when libsamplerate cannot start.
  Resampler();
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  bool ok() const { return state_ != nullptr; }
  const std::string& error() const { return error_; }

  // Resamples stereo (left, right pairs) by ratio = output rate / input rate; appends to out.
  void Process(std::span<const int16_t> stereo, double ratio, std::vector<int16_t>& out);
  // The end of the input: appends what the filter still holds.
  void Finish(double ratio, std::vector<int16_t>& out);

 private:
  void Run(std::span<const int16_t> stereo, double ratio, bool end, std::vector<int16_t>& out);

  SRC_STATE* state_ = nullptr;
  std::string error_;
  std::vector<float> in_;
  std::vector<float> out_;
};

}  // namespace vurmat::host::window
