/*
 * Resamples the card's frames to the 44100 Hz tap grid by holding each one until the next, in
 * exact integer arithmetic. CardFramesDue says how many frames an instant calls for; they then go
 * to Take, or to TakeSilence when they are silent, with that same instant. Both move a tap cursor
 * (card frame plus remainder) over a ring of tap frames, which AddTo later adds into the mix.
 * SetRate restarts the cursor on a new grid, so all due frames must be taken first.
 */
#include "pc/gf1/output.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "pc/taps/audio_tap.h"

namespace vurmat::pc {

namespace {
using base::Int128;
using base::kNsPerSecond;
// Instant units per second.
constexpr int64_t kUnitsPerSecond = kAudioTapRateHz * kNsPerSecond;

// C++ division truncates towards zero; this rounds down, so -1 over 4 gives -1, not 0.
// StartTapStepper relies on that for a remainder that is not negative.
Int128 FloorDiv(Int128 num, Int128 den) {
  Int128 q = num / den;
  if (num % den != 0 && num < 0) --q;
  return q;
}

int32_t Round(float x) {
  return static_cast<int32_t>(std::lrint(x));
}
}  // namespace

Gf1Output::Gf1Output(int64_t rate_hz)
    : rate_hz_(rate_hz),
      kept_(static_cast<int32_t*>(std::calloc(2 * kKeptFrames, sizeof(int32_t)))) {
  if (!kept_) throw std::bad_alloc();
  StartTapStepper();
}

Gf1Instant Gf1Output::InstantOfNs(int64_t ns) {
  return static_cast<Int128>(ns) * kAudioTapRateHz;
}

Gf1Instant Gf1Output::InstantOfTapFrame(int64_t frame) {
  return static_cast<Int128>(frame) * kNsPerSecond;
}

// Frame 0 sounds at the origin itself, hence the + 1: with until at the origin, one frame is due.
// Just after SetRate the origin can lie ahead of until, and then nothing is due.
int64_t Gf1Output::CardFramesDue(Gf1Instant until) const {
  const Int128 since = until - InstantOfNs(origin_ns_);
  if (since < 0) return 0;
  const auto sounded = static_cast<int64_t>(since * rate_hz_ / kUnitsPerSecond) + 1;
  return std::max<int64_t>(0, segment_first_ + sounded - rendered_);
}

void Gf1Output::StartTapStepper() {
  const Int128 num =
      (InstantOfTapFrame(next_tap_) - InstantOfNs(origin_ns_)) * static_cast<Int128>(rate_hz_);
  // Negative when the segment starts after the next tap frame; Take then uses the held frame.
  const Int128 q = FloorDiv(num, kUnitsPerSecond);
  tap_card_frame_ = static_cast<int64_t>(q);
  tap_remainder_ = static_cast<int64_t>(num - q * kUnitsPerSecond);
}

void Gf1Output::StepTap() {
  tap_remainder_ += kNsPerSecond * rate_hz_;  // at most kUnitsPerSecond: rate <= 44100
  if (tap_remainder_ >= kUnitsPerSecond) {
    tap_remainder_ -= kUnitsPerSecond;
    ++tap_card_frame_;
  }
}

void Gf1Output::Take(std::span<const float> frames, int64_t count, Gf1Instant until) {
  const auto tap_end = static_cast<int64_t>(until / kNsPerSecond) + 1;
  while (next_tap_ < tap_end) {
    // The wanted card frame's index in this batch. Below 0 it was rendered earlier and is in
    // held_; at count or above it is not rendered yet, so the tap frame waits for a later call.
    const int64_t k = segment_first_ + tap_card_frame_ - rendered_;
    if (k >= count) break;
    if (k < 0) {
      Emit(held_[0], held_[1]);
    } else {
      Emit(Round(frames[2 * k]), Round(frames[2 * k + 1]));
    }
    StepTap();
  }
  if (count > 0) {
    held_ = {Round(frames[2 * (count - 1)]), Round(frames[2 * (count - 1) + 1])};
    rendered_ += count;
  }
}

void Gf1Output::TakeSilence(int64_t count, Gf1Instant until) {
  const auto tap_end = static_cast<int64_t>(until / kNsPerSecond) + 1;
  // Tap frames that take a frame rendered before these hear it held, as in Take.
  while (next_tap_ < tap_end && segment_first_ + tap_card_frame_ < rendered_) {
    Emit(held_[0], held_[1]);
    StepTap();
  }
  // The tap frames up to the first whose card frame is past these count frames: with c the
  // stepper's card frame and r its remainder, tap frame next_tap_ + i takes card frame
  // c + floor((r + i * step) / units), which reaches the limit from i = ceil(need / step).
  const int64_t step = kNsPerSecond * rate_hz_;
  const int64_t beyond = rendered_ + count - segment_first_ - tap_card_frame_;  // card frames
  if (next_tap_ < tap_end && beyond > 0) {
    const Int128 need = static_cast<Int128>(beyond) * kUnitsPerSecond - tap_remainder_;
    // Rounded up: at 22050 Hz with remainder 0 and beyond = 2, need / step is 4, so four tap
    // frames are passed at once.
    const int64_t n = std::min(static_cast<int64_t>((need + step - 1) / step), tap_end - next_tap_);
    const Int128 moved = tap_remainder_ + static_cast<Int128>(n) * step;
    tap_card_frame_ += static_cast<int64_t>(moved / kUnitsPerSecond);
    tap_remainder_ = static_cast<int64_t>(moved % kUnitsPerSecond);
    next_tap_ += n;  // silent: their slots stay unwritten (see audible_end_)
    kept_first_ = std::max(kept_first_, next_tap_ - kKeptFrames);
  }
  if (count > 0) {
    held_ = {0, 0};
    rendered_ += count;
  }
}

void Gf1Output::SetRate(int64_t rate_hz) {
  if (rate_hz == rate_hz_) return;
  // Needs the old rate and the old segment start, so it comes before they are replaced.
  origin_ns_ += base::CycleToNs({rate_hz_, 1}, rendered_ - segment_first_);
  segment_first_ = rendered_;
  rate_hz_ = rate_hz;
  StartTapStepper();
}

void Gf1Output::Emit(int32_t left, int32_t right) {
  if (left != 0 || right != 0) {
    // Those slots may still hold sound from an earlier lap of the ring.
    ZeroKept(std::max(audible_end_, kept_first_), next_tap_);  // the silence before this sound
    audible_end_ = next_tap_ + 1;
  }
  const size_t slot = static_cast<size_t>(next_tap_ % kKeptFrames) * 2;
  kept_[slot] = left;
  kept_[slot + 1] = right;
  ++next_tap_;
  kept_first_ = std::max(kept_first_, next_tap_ - kKeptFrames);
}

void Gf1Output::ZeroKept(int64_t from, int64_t to) {
  for (int64_t n = from; n < to; ++n) {
    const size_t slot = static_cast<size_t>(n % kKeptFrames) * 2;
    kept_[slot] = 0;
    kept_[slot + 1] = 0;
  }
}

void Gf1Output::AddTo(int64_t first, int64_t count, std::span<int32_t> mix) {
  const int64_t from = std::max(first, kept_first_);
  const int64_t to = std::min(first + count, audible_end_);  // silence after it adds nothing
  for (int64_t n = from; n < to; ++n) {
    const size_t slot = static_cast<size_t>(n % kKeptFrames) * 2;
    const size_t at = static_cast<size_t>(n - first) * 2;
    mix[at] += kept_[slot];
    mix[at + 1] += kept_[slot + 1];
  }
  // Capped at next_tap_, so asking past the newest frame does not discard frames still to be
  // emitted.
  kept_first_ = std::max(kept_first_, std::min(first + count, next_tap_));
}

}  // namespace vurmat::pc
