#include "player/gus.h"

#include <algorithm>

#include "player/player_globals.h"
#include "player/timer.h"
#include "runtime/hardware.h"

namespace vurmat::player {

namespace {

// The GF1's ports, relative to gusPort.
constexpr uint16_t kMixControl = 0x000;
constexpr uint16_t kVoiceSelect = 0x102;
constexpr uint16_t kRegisterSelect = 0x103;
constexpr uint16_t kDataLow = 0x104;   // a 16-bit write sets a whole 16-bit register
constexpr uint16_t kDataHigh = 0x105;  // an 8-bit register's value
constexpr uint16_t kDramData = 0x107;  // the card-memory byte at registers 0x43/0x44

// GF1 registers.
constexpr uint8_t kVoiceControl = 0x00;
constexpr uint8_t kFrequencyControl = 0x01;
constexpr uint8_t kCurrentVolume = 0x09;
constexpr uint8_t kVolumeControl = 0x0D;
constexpr uint8_t kDramAddressLow = 0x43;   // card address bits 15..0
constexpr uint8_t kDramAddressHigh = 0x44;  // card address bits 19..16
constexpr uint8_t kReset = 0x4C;

// Voice Control 3 and Volume Control 3: voice stopped, ramp stopped.
constexpr uint8_t kStopped = 3;
// Reset 0 holds the GF1 in reset; 7 runs it with its DAC and interrupts enabled.
constexpr uint8_t kHoldInReset = 0;
constexpr uint8_t kRunning = 7;
// Mix Control 9: line in off, line out on, interrupt and DMA latches enabled.
constexpr uint8_t kMixLineOut = 9;
// The reset is held for 3001 GusDelay waits of about 5 us: at least 15 ms.
constexpr int kResetDelays = 3001;
constexpr uint16_t kVoices = 32;

// Amiga periods are clocks of 3546836 Hz (the PAL Amiga's) between sample bytes.
constexpr uint32_t kAmigaClockHz = 3'546'836;

// The byte written to card address 0 and read back by GusDetect.
constexpr uint8_t kProbeByte = 0x42;
// Card memory comes in banks of 256 KB, up to four.
constexpr uint32_t kBankBytes = 0x40000;
constexpr uint32_t kBanks = kGusAddressLimit / kBankBytes;
constexpr uint8_t kBankProbeByte = 0x55;

uint16_t Port(uint16_t offset) {
  return static_cast<uint16_t>(player_globals.gusPort + offset);
}

void SetDramAddress(uint16_t high, uint16_t low) {
  GusWriteWord(kDramAddressLow, low);
  GusWriteByte(kDramAddressHigh, static_cast<uint8_t>(high));
}

uint16_t HighPart(uint32_t address) {
  return static_cast<uint16_t>((address >> 16) & 0xFF);
}
uint16_t LowPart(uint32_t address) {
  return static_cast<uint16_t>(address & 0xFFFF);
}

}  // namespace

void GusWriteByte(uint8_t reg, uint8_t value) {
  runtime::PortOut8(Port(kRegisterSelect), reg);
  runtime::PortOut8(Port(kDataHigh), value);
}

void GusWriteWord(uint8_t reg, uint16_t value) {
  runtime::PortOut8(Port(kRegisterSelect), reg);
  runtime::PortOut16(Port(kDataLow), value);
}

void GusSelectVoice(uint16_t voice) {
  runtime::PortOut8(Port(kVoiceSelect), static_cast<uint8_t>(voice));
}

void GusPoke(uint32_t address, uint8_t value) {
  SetDramAddress(HighPart(address), LowPart(address));
  runtime::PortOut8(Port(kDramData), value);
}

uint8_t GusPeek(uint32_t address) {
  SetDramAddress(HighPart(address), LowPart(address));
  return runtime::PortIn8(Port(kDramData));
}

void GusUpload(std::span<const uint8_t> source, uint32_t address, uint16_t count) {
  const size_t n = std::min<size_t>(count, source.size());
  const bool interrupts_were_on = runtime::DisableInterrupts();
  uint16_t high = HighPart(address);
  uint16_t low = LowPart(address);
  for (size_t i = 0; i < n; ++i) {
    SetDramAddress(high, low);
    runtime::PortOut8(Port(kDramData), source[i]);
    low = static_cast<uint16_t>(low + 1);
    if (low == 0) ++high;
  }
  runtime::RestoreInterrupts(interrupts_were_on);
}

void GusSetAddress(uint8_t reg, uint32_t address) {
  // The high register takes address bits 19..7 in its bits 12..0, the low register bits
  // 6..0 in its bits 15..9; bits 8..0 are the fraction of the playing position.
  GusWriteWord(reg, static_cast<uint16_t>((address >> 7) & 0xFFFF));
  GusWriteWord(static_cast<uint8_t>(reg + 1), static_cast<uint16_t>((address << 9) & 0xFFFF));
}

void GusSetPeriod(uint16_t period) {
  // gusRate is 0 only before PlayerStart sets it: then, as for period 0, nothing is written.
  if (period == 0 || player_globals.gusRate == 0) return;
  // The frequency control is the step per output sample in 1/1024ths (its low bit unused):
  // 2 x ((Amiga clock / rate) x 512 / period), divided in this order, 80 at 44100 Hz.
  const uint32_t q = kAmigaClockHz / player_globals.gusRate;
  const uint32_t fc = (q * 512 / period) * 2;
  GusWriteWord(kFrequencyControl, static_cast<uint16_t>(fc & 0xFFFF));
}

uint16_t GusVolumeValue(uint16_t volume) {
  // Lines through the GF1's logarithmic volume that meet at 16, 32 and 48 and at 58;
  // 16-bit arithmetic, so the first segment runs from 0xAA00 + 560 up.
  const uint16_t v = volume;
  if (v == 0) return 0;
  if (v <= 15) return static_cast<uint16_t>(560 * v - 0x5600);
  if (v <= 31) return static_cast<uint16_t>(272 * v - 0x4400);
  if (v <= 47) return static_cast<uint16_t>(128 * v - 12800);
  if (v <= 58) return static_cast<uint16_t>(96 * v - 0x2C00);
  if (v <= 64) return static_cast<uint16_t>(72 * v - 9872);
  return 0xAA00;
}

void GusSetVolume(uint16_t volume) {
  GusWriteWord(kCurrentVolume, GusVolumeValue(volume));
}

void GusReset() {
  GusWriteByte(kReset, kHoldInReset);
  runtime::PortOut8(Port(kMixControl), kMixLineOut);
  for (int i = 0; i < kResetDelays; ++i) GusDelay();
  GusWriteByte(kReset, kRunning);
  for (uint16_t voice = 0; voice < kVoices; ++voice) {
    GusSelectVoice(voice);
    GusWriteByte(kVoiceControl, kStopped);
    GusWriteByte(kVolumeControl, kStopped);
    GusDelay();
    GusWriteByte(kVoiceControl, kStopped);
    GusWriteByte(kVolumeControl, kStopped);
  }
}

uint32_t GusMemoryBytes() {
  // A missing bank drops the byte (or mirrors a lower bank, whose first byte then changes).
  uint32_t banks = 1;
  GusPoke(0, 0);
  for (uint32_t bank = 1; bank < kBanks; ++bank) {
    GusPoke(bank * kBankBytes, kBankProbeByte);
    bool answers = GusPeek(bank * kBankBytes) == kBankProbeByte;
    for (uint32_t below = 0; below < bank; ++below)
      answers = answers && GusPeek(below * kBankBytes) == 0;
    GusPoke(bank * kBankBytes, 0);
    if (!answers) break;
    banks = bank + 1;
  }
  return banks * kBankBytes;
}

uint16_t GusDetect(uint16_t base) {
  player_globals.gusPort = base;
  GusReset();
  RestoreTimerRate();
  GusPoke(0, kProbeByte);
  const bool found = GusPeek(0) == kProbeByte;
  for (uint16_t voice = 0; voice < kVoices; ++voice) {
    GusSelectVoice(voice);
    GusWriteByte(kVoiceControl, kStopped);
  }
  return found ? 1 : 0;
}

}  // namespace vurmat::player
