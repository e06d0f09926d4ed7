// The GF1's output stage: card frames at the voice rate on the virtual timeline, held into
// tap frames (zero-order hold) and kept until the audio tap asks for them.
//
// Card frame k of a rate segment sounds at origin + k / rate; tap frame n at n / 44100 s.
// A tap frame takes the latest card frame that has sounded by its instant. From power-on the
// card runs 14 voices at 44100 Hz with origin 0, so card frame n is tap frame n. A rate change
// starts a new segment at the instant the old grid's next frame would have sounded (rounded
// up to a whole nanosecond), so frame times never accumulate rounded periods.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "base/exact_time.h"

namespace vurmat::pc {

// A point on the timeline in units of 1 / (44100 * 1e9) s: nanoseconds and tap frames both
// fall on whole units.
using Gf1Instant = base::Int128;

class Gf1Output {
 public:
  // Tap frames kept for the tap; older ones are dropped when the tap has no sinks to ask.
  static constexpr int64_t kKeptFrames = 1 << 16;

  explicit Gf1Output(int64_t rate_hz);

  static Gf1Instant InstantOfNs(int64_t ns);
  static Gf1Instant InstantOfTapFrame(int64_t frame);

  // Returns how many card frames sound by until and are not rendered yet.
  int64_t CardFramesDue(Gf1Instant until) const;
  // Takes the next count rendered card frames (left, right pairs) and emits every tap frame
  // up to until that they (or the frames before them) decide.
  void Take(std::span<const float> frames, int64_t count, Gf1Instant until);
  // The same for count card frames of silence, at a cost that does not grow with count.
  void TakeSilence(int64_t count, Gf1Instant until);

  // Switches to rate_hz from the next frame on; expects everything due by now to be rendered.
  void SetRate(int64_t rate_hz);
  int64_t rate_hz() const { return rate_hz_; }

  // Adds the kept tap frames [first, first + count) into mix and forgets those and older ones.
  void AddTo(int64_t first, int64_t count, std::span<int32_t> mix);

  int64_t card_frames_rendered() const { return rendered_; }

 private:
  void StartTapStepper();
  void StepTap();  // moves the tap stepper on by one tap frame
  void Emit(int32_t left, int32_t right);
  void ZeroKept(int64_t from, int64_t to);

  int64_t rate_hz_ = 0;
  int64_t origin_ns_ = 0;          // when the segment's frame 0 sounds
  int64_t segment_first_ = 0;      // card frame number of the segment's frame 0
  int64_t rendered_ = 0;           // card frames rendered since power-on
  std::array<int32_t, 2> held_{};  // the last rendered card frame

  // The card frame (segment-local) that the next tap frame takes: floor(numerator / D) with
  // numerator = (n * 1e9 - origin_ns * 44100) * rate, stepped exactly per tap frame.
  int64_t next_tap_ = 0;
  int64_t tap_card_frame_ = 0;
  int64_t tap_remainder_ = 0;

  struct Free {
    void operator()(int32_t* frames) const { std::free(frames); }
  };
  // Ring of kKeptFrames stereo frames, slot = frame % kKeptFrames; zeroed by calloc, so that
  // a card that stays silent never touches its half megabyte.
  std::unique_ptr<int32_t[], Free> kept_;
  int64_t kept_first_ = 0;  // the oldest kept tap frame; next_tap_ is one past the newest
  // Kept frames from here to next_tap_ are silent, and their slots are not written (silence
  // costs nothing); they are zeroed when a sound follows them.
  int64_t audible_end_ = 0;
};

}  // namespace vurmat::pc
