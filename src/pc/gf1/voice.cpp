/*
 * Plays a voice by stepping a fixed-point position through card memory and adding the
 * interpolated, panned samples to a shared buffer. Write and Read translate between split 16-bit
 * registers and the whole positions kept here. A new volume or pan recomputes the two gains at
 * once, so Render only has to multiply. Render in turn changes what Read reports: it moves the
 * position and sets the stopped bit.
 */
#include "pc/gf1/voice.h"

#include "pc/gf1/volume.h"

namespace vurmat::pc {

namespace {
// An address register pair: the high register holds address bits 19..7 in its bits 12..0, the
// low one address bits 6..0 in bits 15..9 and the fraction below. Together they are the 20.9
// position with the high register as its upper half.
constexpr uint16_t kHighMask = 0x1FFF;
constexpr uint16_t kBoundaryLowMask = 0xFFE0;  // start and end keep a 4-bit fraction
constexpr uint32_t kFractionBits = 9;
constexpr uint32_t kFractionMask = (1u << kFractionBits) - 1;
constexpr uint8_t kPanMask = 0x0F;
constexpr uint8_t kResetPan = 7;
constexpr uint8_t kRampStopped = 0x03;
// A signed byte reaches 16 bits as byte * 256; the interpolated sample is in 1/512 steps.
constexpr double kSampleScale = 256.0 / (1 << kFractionBits);

// Replaces address bits 19..7 and leaves the low half alone, so the two halves can be written in
// either order. Byte address 0x12345 is position 0x2468A00: high register 0x0246, low register
// 0x8A00.
uint32_t WithHigh(uint32_t position, uint16_t value) {
  return (position & 0xFFFF) | static_cast<uint32_t>(value & kHighMask) << 16;
}
uint32_t WithLow(uint32_t position, uint16_t value) {
  return (position & ~0xFFFFu) | value;
}
}  // namespace

Gf1Voice::Gf1Voice() {
  Reset();
}

// Frequency, boundaries, position and the ramp's rate and limits keep their values. The gains are
// derived from volume and pan, so they must be refreshed here too.
void Gf1Voice::Reset() {
  control_ = kStopped | kStop;
  ramp_control_ = kRampStopped;
  volume_ = 0;
  pan_ = kResetPan;
  UpdateGains();
}

void Gf1Voice::Write(Gf1VoiceRegister reg, uint16_t value) {
  const auto byte = static_cast<uint8_t>(value);
  switch (reg) {
    case Gf1VoiceRegister::kControl:
      // The stopped bit is taken as written: a voice that ran out plays again once both stop bits
      // are written as 0.
      control_ = byte & static_cast<uint8_t>(~kIrqPending);
      return;
    case Gf1VoiceRegister::kFrequency:
      frequency_ = value;
      return;
    case Gf1VoiceRegister::kStartHigh:
      start_ = WithHigh(start_, value);
      return;
    case Gf1VoiceRegister::kStartLow:
      start_ = WithLow(start_, value & kBoundaryLowMask);
      return;
    case Gf1VoiceRegister::kEndHigh:
      end_ = WithHigh(end_, value);
      return;
    case Gf1VoiceRegister::kEndLow:
      end_ = WithLow(end_, value & kBoundaryLowMask);
      return;
    case Gf1VoiceRegister::kRampRate:
      ramp_rate_ = byte;
      return;
    case Gf1VoiceRegister::kRampStart:
      ramp_start_ = byte;
      return;
    case Gf1VoiceRegister::kRampEnd:
      ramp_end_ = byte;
      return;
    case Gf1VoiceRegister::kVolume:
      volume_ = value;
      UpdateGains();
      return;
    case Gf1VoiceRegister::kPositionHigh:
      position_ = WithHigh(position_, value);
      return;
    case Gf1VoiceRegister::kPositionLow:
      position_ = WithLow(position_, value);
      return;
    case Gf1VoiceRegister::kPan:
      pan_ = byte & kPanMask;
      UpdateGains();
      return;
    case Gf1VoiceRegister::kRampControl:
      ramp_control_ = byte & static_cast<uint8_t>(~kIrqPending);
      return;
  }
}

uint16_t Gf1Voice::Read(Gf1VoiceRegister reg) const {
  switch (reg) {
    case Gf1VoiceRegister::kControl:
      return control_;
    case Gf1VoiceRegister::kFrequency:
      return frequency_;
    case Gf1VoiceRegister::kStartHigh:
      return static_cast<uint16_t>(start_ >> 16);
    case Gf1VoiceRegister::kStartLow:
      return static_cast<uint16_t>(start_);
    case Gf1VoiceRegister::kEndHigh:
      return static_cast<uint16_t>(end_ >> 16);
    case Gf1VoiceRegister::kEndLow:
      return static_cast<uint16_t>(end_);
    case Gf1VoiceRegister::kRampRate:
      return ramp_rate_;
    case Gf1VoiceRegister::kRampStart:
      return ramp_start_;
    case Gf1VoiceRegister::kRampEnd:
      return ramp_end_;
    case Gf1VoiceRegister::kVolume:
      return volume_;
    case Gf1VoiceRegister::kPositionHigh:
      return static_cast<uint16_t>(position_ >> 16);
    case Gf1VoiceRegister::kPositionLow:
      return static_cast<uint16_t>(position_);
    case Gf1VoiceRegister::kPan:
      return pan_;
    case Gf1VoiceRegister::kRampControl:
      return ramp_control_;
  }
  return 0;
}

// Folds volume, pan and sample scale into one factor per side. Volume 0xFFF0 has gain 511/512,
// halved by kSampleScale; at pan 7 each side gets 0.707 of that, so a byte of 127 (65024 in 1/512
// steps) comes out near 22945.
void Gf1Voice::UpdateGains() {
  const double gain = Gf1VolumeGain(volume_) * kSampleScale;
  const Gf1PanGains pan = Gf1Pan(pan_);
  gain_left_ = static_cast<float>(gain * pan.left);
  gain_right_ = static_cast<float>(gain * pan.right);
}

void Gf1Voice::Render(const uint8_t* memory, float* out, int count) {
  if (!playing()) return;
  // A frequency of 1024 gives a step of 512, one byte per frame.
  const uint32_t step = frequency_ >> 1;  // bit 0 of the frequency control is unused
  const uint32_t end = end_;
  const bool loop = (control_ & kLoop) != 0;
  uint32_t position = position_;
  for (int i = 0; i < count; ++i) {
    const uint32_t address = position >> kFractionBits;  // 20 bits: position has 29
    const int32_t here = static_cast<int8_t>(memory[address]);
    // At the top address 0xFFFFF this reads index 0x100000, so memory must have one byte beyond
    // the megabyte.
    const int32_t next = static_cast<int8_t>(memory[address + 1]);
    // here * 512 + (next - here) * fraction: a fraction of 0 is the byte itself.
    const auto sample =
        static_cast<float>(here * (1 << kFractionBits) +
                           (next - here) * static_cast<int32_t>(position & kFractionMask));
    out[2 * i] += sample * gain_left_;
    out[2 * i + 1] += sample * gain_right_;
    position = (position + step) & kPositionMask;
    // Tested after the frame is added, so a voice started at its end still sounds one frame.
    if (position >= end) {
      if (!loop) {
        control_ |= kStopped;
        position_ = end;
        return;
      }
      // Carrying the overshoot keeps the loop's pitch exact: start 1000, end 2000, position 1900
      // and step 300 reach 2200 and continue at 1200.
      position = (start_ + (position - end)) & kPositionMask;
    }
  }
  position_ = position;
}

}  // namespace vurmat::pc
