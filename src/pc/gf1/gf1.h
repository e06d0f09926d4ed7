// The GF1 card: its port block, register file, reset, DRAM, 32 voices and output stage.
//
// Ports (offsets from the base): 0x000 mix control (write only), 0x102 voice select, 0x103
// register select, 0x104 data low, 0x105 data high, 0x107 DRAM data at the address in
// registers 0x43/0x44 (no auto-increment). A byte written to 0x104 only latches the low
// byte; a byte written to 0x105 commits (the high byte of a 16-bit register, or the whole of
// an 8-bit one); a 16-bit write to 0x104 commits a whole register. Voice registers are read
// at their number + 0x80, global ones at their own number.
//
// The card renders "up to now" before every access that could change or reveal its sound,
// and when the tap asks: a write at time t changes only frames that sound after t.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/gf1/dram.h"
#include "pc/gf1/output.h"
#include "pc/gf1/voice.h"
#include "pc/taps/audio_tap.h"

namespace vurmat::pc {

class Gf1 final : public AudioSource {
 public:
  static constexpr uint16_t kMixControlPort = 0x000;
  static constexpr uint16_t kVoiceSelectPort = 0x102;
  static constexpr uint16_t kRegisterSelectPort = 0x103;
  static constexpr uint16_t kDataLowPort = 0x104;
  static constexpr uint16_t kDataHighPort = 0x105;
  static constexpr uint16_t kDramPort = 0x107;
  static constexpr std::array<uint16_t, 6> kPorts = {kMixControlPort,     kVoiceSelectPort,
                                                     kRegisterSelectPort, kDataLowPort,
                                                     kDataHighPort,       kDramPort};

  static constexpr int kVoices = 32;
  // One voice is serviced every 1/617400 s, so the output rate is 617400 / active voices
  // (floored): 14 voices give 44100 Hz, 32 give 19293 Hz. Fewer than 14 run as 14.
  static constexpr int64_t kVoiceServiceHz = 617'400;
  static constexpr int kMinActiveVoices = 14;

  explicit Gf1(uint32_t memory_kb);

  // A byte written to base + offset at now_ns (offsets outside the block are ignored).
  void Write8(uint16_t offset, uint8_t value, int64_t now_ns);
  // Returns the byte read at base + offset at now_ns; 0 for anything not readable.
  uint8_t Read8(uint16_t offset, int64_t now_ns);
  // A 16-bit write to base + 0x104: commits the whole selected register.
  void WriteData16(uint16_t value, int64_t now_ns);
  // Returns the whole selected register, as a 16-bit read of base + 0x104 gives it.
  uint16_t ReadData16(int64_t now_ns);

  void MixInto(int64_t first_frame, std::span<int32_t> mix) override;

  int active_voices() const { return active_voices_; }
  int64_t rate_hz() const { return output_.rate_hz(); }
  uint32_t memory_bytes() const { return dram_.installed_bytes(); }

 private:
  static constexpr int kBlockFrames = 256;

  void CatchUp(Gf1Instant until);
  void CatchUpToNs(int64_t now_ns) { CatchUp(Gf1Output::InstantOfNs(now_ns)); }
  void RenderBlock(int count);
  void Commit(uint16_t value, int64_t now_ns);
  uint16_t ReadSelected(int64_t now_ns);
  void WriteReset(uint8_t value);
  void SetActiveVoices(int voices);
  bool sounding() const;

  Gf1Dram dram_;
  std::array<Gf1Voice, kVoices> voices_{};
  Gf1Output output_;
  std::vector<float> block_;

  uint8_t mix_control_ = 0;
  uint8_t voice_select_ = 0;
  uint8_t register_select_ = 0;
  uint8_t data_low_ = 0;
  int active_voices_ = kMinActiveVoices;
  uint16_t dram_address_low_ = 0;
  uint8_t dram_address_high_ = 0;
  uint8_t reset_ = 0;  // register 0x4C: bit 0 run (0 holds the chip in reset), bit 1 DAC on
  std::array<uint16_t, 0x100> other_registers_{};  // stored, without effect
};

}  // namespace vurmat::pc
