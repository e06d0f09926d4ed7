// One GF1 voice: its registers and how it walks card memory.
//
// The position is a 20-bit byte address with a 9-bit fraction (20.9 fixed point). Each output
// frame the voice sounds the byte at the position, interpolated linearly towards the next byte
// by the fraction, then steps forward by (FC >> 1) / 512 bytes. Reaching the end address
// (position >= end) either loops (position = start + (position - end), the fraction carried)
// or stops the voice with the position clamped to the end.
//
// Not modelled: 16-bit data (control bit 2 plays as 8-bit), backward and bidirectional play
// (bits 4 and 6), wave and ramp IRQs, rollover, and running volume ramps (register 0x0D and
// 0x06..0x08 are stored; the current volume changes only when written).
#pragma once

#include <cstdint>

namespace vurmat::pc {

// Voice register indexes, written at these numbers and read at number + 0x80.
enum class Gf1VoiceRegister : uint8_t {
  kControl = 0x00,
  kFrequency = 0x01,
  kStartHigh = 0x02,
  kStartLow = 0x03,
  kEndHigh = 0x04,
  kEndLow = 0x05,
  kRampRate = 0x06,
  kRampStart = 0x07,
  kRampEnd = 0x08,
  kVolume = 0x09,
  kPositionHigh = 0x0A,
  kPositionLow = 0x0B,
  kPan = 0x0C,
  kRampControl = 0x0D,
};

class Gf1Voice {
 public:
  // Voice control bits.
  static constexpr uint8_t kStopped = 0x01;  // status: set by the chip at an unlooped end
  static constexpr uint8_t kStop = 0x02;     // written to stop the voice
  static constexpr uint8_t kLoop = 0x08;
  static constexpr uint8_t kIrqPending = 0x80;               // read-only status; never set here
  static constexpr uint32_t kPositionMask = (1u << 29) - 1;  // 20.9 bits

  Gf1Voice();

  // As the chip's reset leaves a voice: stopped, ramp stopped, volume 0, pan 7.
  void Reset();

  // Stores a register value (8-bit registers take the low 8 bits of value).
  void Write(Gf1VoiceRegister reg, uint16_t value);
  // Returns a register's value as read back at its number + 0x80.
  uint16_t Read(Gf1VoiceRegister reg) const;

  // A voice plays while neither the stopped bit nor the stop bit is set.
  bool playing() const { return (control_ & (kStopped | kStop)) == 0; }
  uint32_t position() const { return position_; }

  // Adds count frames of this voice (left, right pairs) into out and advances it; expects
  // memory as Gf1Dram::voice_view gives it. A voice that is not playing adds nothing.
  void Render(const uint8_t* memory, float* out, int count);

 private:
  void UpdateGains();

  uint8_t control_ = 0;
  uint16_t frequency_ = 0;
  uint32_t start_ = 0;  // 20.9; the low register keeps bits 15..5 (4 fraction bits)
  uint32_t end_ = 0;
  uint32_t position_ = 0;
  uint16_t volume_ = 0;
  uint8_t pan_ = 0;
  uint8_t ramp_rate_ = 0;
  uint8_t ramp_start_ = 0;
  uint8_t ramp_end_ = 0;
  uint8_t ramp_control_ = 0;
  // Output per fetched sample in 1/512 steps: 256 * gain * pan / 512.
  float gain_left_ = 0;
  float gain_right_ = 0;
};

}  // namespace vurmat::pc
