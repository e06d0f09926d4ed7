#include "player/timer.h"

#include "runtime/hardware.h"

namespace vurmat::player {

namespace {

// PIT channel 0: counter at 0x40 (low byte, then high byte), mode/command register at 0x43,
// input clock 1193182 Hz. A divisor of 0 stands for 65536: 18.2065 Hz, the BIOS rate.
constexpr uint16_t kPitCounter0 = 0x40;
constexpr uint16_t kPitCommand = 0x43;
constexpr uint32_t kPitClockHz = 1'193'182;
// Counter latch of channel 0; the channel keeps its mode and takes a new count at the end
// of its current cycle.
constexpr uint8_t kLatchCounter0 = 0x00;
// Channel 0, low then high byte, mode 2 (rate generator), binary.
constexpr uint8_t kCounter0Mode2 = 0x34;
// GusDelay's count: 0xB4B4 = 46260 clocks, IRQ 0 at about 25.8 Hz afterwards.
constexpr uint8_t kDelayCountByte = 0xB4;
// 6 clocks of 1193182 Hz: about 5 microseconds.
constexpr uint16_t kDelayClocks = 6;

// BIOS real-time clock (INT 1Ah) and DOS date and time (INT 21h).
constexpr uint8_t kBiosClock = 0x1A;
constexpr uint8_t kBiosReadTime = 0x02;
constexpr uint8_t kBiosReadDate = 0x04;
constexpr uint8_t kDos = 0x21;
constexpr uint8_t kDosSetDate = 0x2B;
constexpr uint8_t kDosSetTime = 0x2D;

void WriteDivisor(uint16_t divisor) {
  runtime::PortOut8(kPitCounter0, static_cast<uint8_t>(divisor & 0xFF));
  runtime::PortOut8(kPitCounter0, static_cast<uint8_t>(divisor >> 8));
  runtime::PortOut8(kPitCommand, kLatchCounter0);
}

uint16_t LatchedCount() {
  runtime::PortOut8(kPitCommand, kLatchCounter0);
  const uint8_t low = runtime::PortIn8(kPitCounter0);
  const uint8_t high = runtime::PortIn8(kPitCounter0);
  return static_cast<uint16_t>(low | (high << 8));
}

}  // namespace

void SetTimerRate(uint16_t rate_hz) {
  // Below 19 Hz (and at 0) the divisor does not fit 16 bits: the slowest count, 0 (65536,
  // 18.2065 Hz), is the rate nearest to the one asked for.
  const uint32_t divisor = rate_hz == 0 ? 0x10000u : kPitClockHz / rate_hz;
  WriteDivisor(divisor > 0xFFFF ? 0 : static_cast<uint16_t>(divisor));
}

void RestoreTimerRate() {
  WriteDivisor(0);
}

void GusDelay() {
  runtime::PortOut8(kPitCommand, kCounter0Mode2);
  runtime::PortOut8(kPitCounter0, kDelayCountByte);
  runtime::PortOut8(kPitCounter0, kDelayCountByte);
  const uint16_t target = static_cast<uint16_t>(LatchedCount() - kDelayClocks);
  while (LatchedCount() > target) {
  }
}

void ResyncClock() {
  runtime::RegisterImage time;
  time.set_ah(kBiosReadTime);
  runtime::CallInterrupt(kBiosClock, time);
  time.cx = static_cast<uint16_t>(BcdToBin(time.ch()) * 256 + BcdToBin(time.cl()));
  time.dx = static_cast<uint16_t>(BcdToBin(time.dh()) * 256);

  runtime::RegisterImage date;
  date.set_ah(kBiosReadDate);
  runtime::CallInterrupt(kBiosClock, date);
  date.cx = static_cast<uint16_t>(BcdToBin(date.ch()) * 100 + BcdToBin(date.cl()));
  date.dx = static_cast<uint16_t>(BcdToBin(date.dh()) * 256 + BcdToBin(date.dl()));

  date.set_ah(kDosSetDate);
  date.set_al(0);
  runtime::CallInterrupt(kDos, date);
  time.set_ah(kDosSetTime);
  time.set_al(0);
  runtime::CallInterrupt(kDos, time);
}

uint16_t BcdToBin(uint16_t v) {
  const uint16_t h = static_cast<uint16_t>(v >> 4);
  return static_cast<uint16_t>(v - 16 * h + 10 * h);
}

}  // namespace vurmat::player
