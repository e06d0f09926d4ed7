// The Sound Blaster's DSP as direct-DAC programs use it: the reset handshake, the read and
// write buffers with their status bits, command 0x10 (direct 8-bit output) and the speaker.
//
// Ports, from the card's base (0x220 by jumper by default):
//   base+0x6  W  reset: 1 then 0; on the 1->0 edge 0xAA waits in the read buffer at once
//   base+0xA  R  read data: the next waiting byte, or the last byte read again when none waits
//   base+0xC  W  command or data byte
//   base+0xC  R  write status: bit 7 = 1 busy. The DSP takes each byte within the bus access
//                that writes it, so it is never found busy: reads 0x7F
//   base+0xE  R  read status: bit 7 = 1 a byte waits (0xFF), else 0x7F
// Bits 0-6 of the status ports are not driven and read 1.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "pc/dac_steps.h"
#include "pc/taps/audio_tap.h"

namespace vurmat::pc {

inline constexpr uint16_t kSbResetPort = 0x6;
inline constexpr uint16_t kSbReadDataPort = 0xA;
inline constexpr uint16_t kSbWritePort = 0xC;
inline constexpr uint16_t kSbReadStatusPort = 0xE;
// The SB 2.0-style output low-pass: second order (Butterworth) at 4.8 kHz.
inline constexpr double kSbFilterHz = 4800;

class SbDsp final : public AudioSource {
 public:
  using ByteHook = std::function<void(uint8_t)>;

  // Powers on as a reset leaves it (0xAA waiting, speaker off); filter adds the output low-pass.
  explicit SbDsp(bool filter = false);

  void WriteReset(uint8_t value, int64_t now_ns);  // base+0x6
  uint8_t ReadData();                              // base+0xA
  void WriteByte(uint8_t value, int64_t now_ns) {  // base+0xC
    if (direct_byte_next_) {                       // the common case: a direct-DAC byte
      direct_byte_next_ = false;
      DirectByte(value, now_ns);
    } else if (value == 0x10 && arguments_left_ == 0 && !in_reset_) {  // and its command
      direct_byte_next_ = true;
    } else {
      Byte(value, now_ns);
    }
  }
  uint8_t ReadWriteStatus() const { return 0x7F; }                       // base+0xC: never busy
  uint8_t ReadReadStatus() const { return waiting_ > 0 ? 0xFF : 0x7F; }  // base+0xE

  // Called with each byte that command 0x10 puts out, speaker on or off; empty: nothing.
  void set_byte_hook(ByteHook hook) { byte_hook_ = std::move(hook); }

  bool speaker_on() const { return speaker_on_; }
  uint8_t dac() const { return dac_; }

  void MixInto(int64_t first_frame, std::span<int32_t> mix) override {
    steps_.MixInto(first_frame, mix);
  }

 private:
  void Byte(uint8_t value, int64_t now_ns);  // expects no direct-DAC byte awaited
  void DirectByte(uint8_t value, int64_t now_ns) {
    if (byte_hook_) return HookedDirectByte(value, now_ns);  // kept out of line: no stack frame
    dac_ = value;
    Output(now_ns);
  }
  void HookedDirectByte(uint8_t value, int64_t now_ns);  // the same, with the hook told
  void Reset(int64_t now_ns);
  void Command(uint8_t command, int64_t now_ns);
  void Argument(uint8_t value);
  void Answer(uint8_t value);
  void Output(int64_t now_ns) { steps_.Step(now_ns, speaker_on_ ? dac_ - 0x80 : 0); }

  DacSteps steps_;
  ByteHook byte_hook_;
  bool in_reset_ = false;
  uint8_t dac_ = 0x80;  // the DAC's held byte
  bool speaker_on_ = false;
  // Command 0x10's byte is awaited. It has this flag of its own, apart from the other commands'
  // arguments, so that the direct-DAC byte, 22050 times a second, costs one test.
  bool direct_byte_next_ = false;
  uint8_t command_ = 0;  // the command whose arguments are awaited (never 0x10)
  int arguments_left_ = 0;
  uint8_t test_byte_ = 0;             // command 0xE4 stores it, 0xE8 reads it back
  std::array<uint8_t, 4> answers_{};  // the read buffer, oldest first
  int waiting_ = 0;
  uint8_t last_read_ = 0xAA;
};

}  // namespace vurmat::pc
