#include "pc/sb_dsp.h"

namespace vurmat::pc {

namespace {

// DSP version 2.01, as the SB 2.0 answers command 0xE1.
constexpr uint8_t kVersionMajor = 2;
constexpr uint8_t kVersionMinor = 1;

// How many argument bytes follow a command; commands not listed take none. Knowing them keeps
// a program's argument bytes from being taken for commands. Command 0x10 (direct 8-bit output)
// takes one, its byte, awaited by a flag of its own.
int ArgumentCount(uint8_t command) {
  switch (command) {
    case 0x38:  // MIDI output byte
    case 0x40:  // time constant
    case 0xE0:  // identification: answers the byte inverted
    case 0xE4:  // write test byte
      return 1;
    case 0x14:  // DMA outputs and the block size: a 16-bit length
    case 0x16:
    case 0x17:
    case 0x24:
    case 0x48:
    case 0x74:
    case 0x75:
    case 0x76:
    case 0x77:
    case 0x80:  // silence of a length
      return 2;
    default:
      return 0;
  }
}

}  // namespace

SbDsp::SbDsp(bool filter) {
  if (filter) steps_.EnableLowPass(kSbFilterHz);
  Answer(0xAA);
}

void SbDsp::WriteReset(uint8_t value, int64_t now_ns) {
  const bool high = (value & 1) != 0;
  if (in_reset_ && !high) Reset(now_ns);
  if (high) {  // held in reset, the DSP takes no bytes
    direct_byte_next_ = false;
    arguments_left_ = 0;
  }
  in_reset_ = high;
}

void SbDsp::Reset(int64_t now_ns) {
  waiting_ = 0;
  Answer(0xAA);
  direct_byte_next_ = false;
  command_ = 0;
  arguments_left_ = 0;
  dac_ = 0x80;
  speaker_on_ = false;
  Output(now_ns);
}

void SbDsp::HookedDirectByte(uint8_t value, int64_t now_ns) {
  dac_ = value;
  byte_hook_(value);
  Output(now_ns);
}

uint8_t SbDsp::ReadData() {
  if (waiting_ > 0) {
    last_read_ = answers_[0];
    for (int i = 1; i < waiting_; ++i) answers_[i - 1] = answers_[i];
    --waiting_;
  }
  return last_read_;
}

void SbDsp::Answer(uint8_t value) {
  if (waiting_ < static_cast<int>(answers_.size())) answers_[waiting_++] = value;
}

void SbDsp::Byte(uint8_t value, int64_t now_ns) {
  if (in_reset_) return;
  if (arguments_left_ > 0) {
    --arguments_left_;
    Argument(value);
    return;
  }
  if (value == 0x10) {
    direct_byte_next_ = true;
    return;
  }
  command_ = value;
  arguments_left_ = ArgumentCount(value);
  Command(value, now_ns);
}

void SbDsp::Command(uint8_t command, int64_t now_ns) {
  switch (command) {
    case 0x20:  // direct ADC input: nothing is plugged in, so silence
      Answer(0x80);
      return;
    case 0xD1:
      speaker_on_ = true;
      Output(now_ns);
      return;
    case 0xD3:
      speaker_on_ = false;
      Output(now_ns);
      return;
    case 0xD8:
      Answer(speaker_on_ ? 0xFF : 0x00);
      return;
    case 0xE1:
      Answer(kVersionMajor);
      Answer(kVersionMinor);
      return;
    case 0xE8:
      Answer(test_byte_);
      return;
    default:
      return;
  }
}

void SbDsp::Argument(uint8_t value) {
  switch (command_) {
    case 0xE0:
      Answer(static_cast<uint8_t>(~value));
      return;
    case 0xE4:
      test_byte_ = value;
      return;
    default:
      return;
  }
}

}  // namespace vurmat::pc
