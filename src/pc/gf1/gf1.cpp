#include "pc/gf1/gf1.h"

#include <algorithm>

namespace vurmat::pc {

namespace {
// Register numbers beside the voice ones (0x00..0x0D).
constexpr uint8_t kActiveVoicesRegister = 0x0E;     // voices = 1 + (value & 0x1F)
constexpr uint8_t kIrqSourceRegister = 0x0F;        // read only
constexpr uint8_t kDramAddressLowRegister = 0x43;   // address bits 15..0
constexpr uint8_t kDramAddressHighRegister = 0x44;  // bits 3..0 = address bits 19..16
constexpr uint8_t kResetRegister = 0x4C;
constexpr uint8_t kReadOffset = 0x80;  // voice registers read at their number + 0x80

constexpr uint8_t kResetRun = 0x01;  // 0 holds the chip in reset
constexpr uint8_t kResetDac = 0x02;  // the DACs run only with this set
constexpr uint8_t kResetMask = 0x07;
constexpr uint8_t kActiveVoicesMask = 0x1F;
constexpr uint8_t kActiveVoicesReadBits = 0xC0;  // bits 7..6 read as 1
constexpr uint8_t kNoIrqPending = 0xE0;          // bit 5 always 1; bits 6, 7 clear when pending
constexpr uint8_t kVoiceSelectMask = 0x1F;

// 8-bit registers take the byte written to the data-high port and read back there.
bool IsByteRegister(uint8_t reg) {
  switch (reg & static_cast<uint8_t>(~kReadOffset)) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x42:
    case kDramAddressLowRegister:
      return false;
    default:
      return true;
  }
}

int64_t RateOf(int voices) {
  return Gf1::kVoiceServiceHz / voices;
}
}  // namespace

Gf1::Gf1(uint32_t memory_kb)
    : dram_(memory_kb), output_(RateOf(kMinActiveVoices)), block_(2 * kBlockFrames, 0.0f) {}

void Gf1::Write8(uint16_t offset, uint8_t value, int64_t now_ns) {
  switch (offset) {
    case kMixControlPort:
      mix_control_ = value;  // line in/out, mic and latches: nothing here depends on them
      return;
    case kVoiceSelectPort:
      voice_select_ = value & kVoiceSelectMask;
      return;
    case kRegisterSelectPort:
      register_select_ = value;
      data_low_ = 0;
      return;
    case kDataLowPort:
      data_low_ = value;
      return;
    case kDataHighPort:
      Commit(static_cast<uint16_t>(data_low_ | value << 8), now_ns);
      return;
    case kDramPort:
      CatchUpToNs(now_ns);  // a playing voice may be reading this byte
      dram_.Write(static_cast<uint32_t>(dram_address_high_) << 16 | dram_address_low_, value);
      return;
    default:
      return;
  }
}

uint8_t Gf1::Read8(uint16_t offset, int64_t now_ns) {
  switch (offset) {
    case kVoiceSelectPort:
      return voice_select_;
    case kRegisterSelectPort:
      return register_select_;
    case kDataLowPort:
      return static_cast<uint8_t>(ReadSelected(now_ns));
    case kDataHighPort:
      return static_cast<uint8_t>(ReadSelected(now_ns) >> 8);
    case kDramPort:
      return dram_.Read(static_cast<uint32_t>(dram_address_high_) << 16 | dram_address_low_);
    default:
      return 0;
  }
}

void Gf1::WriteData16(uint16_t value, int64_t now_ns) {
  Commit(value, now_ns);
}

uint16_t Gf1::ReadData16(int64_t now_ns) {
  return ReadSelected(now_ns);
}

void Gf1::Commit(uint16_t value, int64_t now_ns) {
  CatchUpToNs(now_ns);
  const uint8_t reg = register_select_;
  const auto byte = static_cast<uint8_t>(value >> 8);
  if (reg <= static_cast<uint8_t>(Gf1VoiceRegister::kRampControl)) {
    voices_[voice_select_].Write(static_cast<Gf1VoiceRegister>(reg),
                                 IsByteRegister(reg) ? byte : value);
    return;
  }
  switch (reg) {
    case kActiveVoicesRegister:
      SetActiveVoices(1 + (byte & kActiveVoicesMask));
      return;
    case kDramAddressLowRegister:
      dram_address_low_ = value;
      return;
    case kDramAddressHighRegister:
      dram_address_high_ = byte & 0x0F;
      return;
    case kResetRegister:
      WriteReset(byte);
      return;
    default:
      other_registers_[reg] = IsByteRegister(reg) ? byte : value;
      return;
  }
}

// A read value in data-port layout: 8-bit registers in the high byte.
uint16_t Gf1::ReadSelected(int64_t now_ns) {
  CatchUpToNs(now_ns);  // the position and the stopped bit move with time
  const uint8_t reg = register_select_;
  uint16_t value = 0;
  if (reg >= kReadOffset &&
      reg <= kReadOffset + static_cast<uint8_t>(Gf1VoiceRegister::kRampControl)) {
    value = voices_[voice_select_].Read(static_cast<Gf1VoiceRegister>(reg - kReadOffset));
  } else if (reg == kReadOffset + kActiveVoicesRegister) {
    value = kActiveVoicesReadBits | static_cast<uint8_t>(active_voices_ - 1);
  } else if (reg == kReadOffset + kIrqSourceRegister) {
    value = kNoIrqPending;
  } else if (reg == kDramAddressLowRegister) {
    return dram_address_low_;
  } else if (reg == kDramAddressHighRegister) {
    value = dram_address_high_;
  } else if (reg == kResetRegister) {
    value = reset_;
  } else {
    return 0;
  }
  return IsByteRegister(reg) ? static_cast<uint16_t>(value << 8) : value;
}

void Gf1::WriteReset(uint8_t value) {
  reset_ = value & kResetMask;
  if (reset_ & kResetRun) return;
  // Held in reset: every voice and ramp stopped, volume 0, pan 7, 14 active voices.
  for (Gf1Voice& voice : voices_) voice.Reset();
  SetActiveVoices(kMinActiveVoices);
}

void Gf1::SetActiveVoices(int voices) {
  active_voices_ = std::max(voices, kMinActiveVoices);
  output_.SetRate(RateOf(active_voices_));
}

bool Gf1::sounding() const {
  return (reset_ & (kResetRun | kResetDac)) == (kResetRun | kResetDac);
}

void Gf1::RenderBlock(int count) {
  std::fill_n(block_.begin(), 2 * count, 0.0f);
  for (int v = 0; v < active_voices_; ++v)
    voices_[v].Render(dram_.voice_view(), block_.data(), count);
  if (!sounding()) std::fill_n(block_.begin(), 2 * count, 0.0f);  // voices run, the DAC is off
}

void Gf1::CatchUp(Gf1Instant until) {
  int64_t due = output_.CardFramesDue(until);
  if (!(reset_ & kResetRun)) {  // held in reset: nothing moves, the output is silent
    output_.TakeSilence(due, until);
    return;
  }
  do {
    const int count = static_cast<int>(std::min<int64_t>(due, kBlockFrames));
    RenderBlock(count);
    output_.Take(block_, count, until);
    due -= count;
  } while (due > 0);
}

void Gf1::MixInto(int64_t first_frame, std::span<int32_t> mix) {
  const auto frames = static_cast<int64_t>(mix.size() / 2);
  for (int64_t done = 0; done < frames;) {
    const int64_t count = std::min(frames - done, Gf1Output::kKeptFrames / 2);
    CatchUp(Gf1Output::InstantOfTapFrame(first_frame + done + count - 1));
    output_.AddTo(first_frame + done, count,
                  mix.subspan(static_cast<size_t>(2 * done), static_cast<size_t>(2 * count)));
    done += count;
  }
}

}  // namespace vurmat::pc
