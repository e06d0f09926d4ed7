#include "host/window/resampler.h"

#include <samplerate.h>

#include <cmath>

namespace vurmat::host::window {

namespace {
// Band-limited sinc, 97 dB signal to noise over the lower 80 % of the band (to 17.6 kHz of
// the tap's 22.05 kHz), at a third of the cost of the wider filters.
constexpr int kConverter = SRC_SINC_FASTEST;
constexpr int kChannels = 2;
}  // namespace

Resampler::Resampler() {
  int code = 0;
  state_ = src_new(kConverter, kChannels, &code);
  if (!state_) error_ = src_strerror(code);
}

Resampler::~Resampler() {
  if (state_) src_delete(state_);
}

void Resampler::Process(std::span<const int16_t> stereo, double ratio, std::vector<int16_t>& out) {
  Run(stereo, ratio, false, out);
}

void Resampler::Finish(double ratio, std::vector<int16_t>& out) {
  Run({}, ratio, true, out);
}

void Resampler::Run(std::span<const int16_t> stereo, double ratio, bool end,
                    std::vector<int16_t>& out) {
  if (!state_) return;
  const long frames_in = static_cast<long>(stereo.size() / kChannels);
  in_.resize(stereo.size());
  if (!stereo.empty())
    src_short_to_float_array(stereo.data(), in_.data(), static_cast<int>(stereo.size()));
  long done_in = 0;
  // The filter may hold back a few frames; loop until it has taken all input (and, at the
  // end, given out all it holds).
  for (;;) {
    const long room =
        static_cast<long>(std::ceil(static_cast<double>(frames_in - done_in) * ratio)) + 256;
    out_.resize(static_cast<size_t>(room * kChannels));
    SRC_DATA data{};
    data.data_in = in_.data() + done_in * kChannels;
    data.input_frames = frames_in - done_in;
    data.data_out = out_.data();
    data.output_frames = room;
    data.src_ratio = ratio;
    data.end_of_input = end ? 1 : 0;
    if (src_process(state_, &data) != 0) return;
    done_in += data.input_frames_used;
    const size_t produced = static_cast<size_t>(data.output_frames_gen) * kChannels;
    const size_t at = out.size();
    out.resize(at + produced);
    src_float_to_short_array(out_.data(), out.data() + at, static_cast<int>(produced));
    if (done_in >= frames_in && (!end || data.output_frames_gen == 0)) return;
    if (data.input_frames_used == 0 && data.output_frames_gen == 0) return;
  }
}

}  // namespace vurmat::host::window
