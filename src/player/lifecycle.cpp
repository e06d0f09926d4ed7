#include "player/lifecycle.h"

#include "player/engine/engine.h"
#include "player/gus.h"
#include "player/mixer.h"
#include "player/player_globals.h"
#include "player/timer.h"
#include "runtime/context.h"
#include "runtime/hardware.h"

namespace vurmat::player {

namespace {

constexpr uint8_t kTimerVector = 0x08;  // IRQ 0
constexpr uint16_t kDspWriteOffset = 0x0C;
constexpr uint8_t kDspSpeakerOn = 0xD1;
// The SB path plays direct-DAC bytes up to this rate; above it PlayerStart refuses.
constexpr uint16_t kSbMaxRateHz = 44000;

// GF1 start-up registers: 14 active voices (output at 44100 Hz), and reset register 3
// (running, DAC on, GF1 interrupts off).
constexpr uint8_t kGusActiveVoices = 0x0E;
constexpr uint8_t kGusFourteenVoices = 0x0D;
constexpr uint8_t kGusReset = 0x4C;
constexpr uint8_t kGusRunningQuiet = 3;
constexpr uint16_t kGusRateHz = 44100;
constexpr uint16_t kGusTickRateHz = 50;  // the engine's tick at tempo 125

// Returns the far address of the handler for device, registered once per machine.
runtime::FarPtr HandlerFor(uint16_t device) {
  PlayerGlobals::HandlerAddresses& h = player_globals.handlers;
  const void* machine = &runtime::CurrentMachine();
  if (h.machine != machine) h = PlayerGlobals::HandlerAddresses{machine, {}, {}, {}};
  runtime::FarPtr* slot = device == kDeviceGus            ? &h.gus
                          : device == kDeviceSoundBlaster ? &h.sb
                                                          : &h.port_dac;
  if (slot->segment == 0) {
    void (*handler)() = device == kDeviceGus            ? &GusTick
                        : device == kDeviceSoundBlaster ? &MixerIsrSb
                                                        : &MixerIsrPortDac;
    *slot = runtime::MakeInterruptHandler(handler);
  }
  return *slot;
}

}  // namespace

void RewindSong() {
  PlayerGlobals& g = player_globals;
  g.speed = 6;
  g.tick = 5;
  g.row = 63;
  g.curPattern = 0;
  g.orderPos = 0xFFFF;
  g.tickCountdown = 1;
  g.patternDelay = 0;
  // The other channel fields (period, note, effect memories, loopRow) keep what they hold.
  for (ChannelState& ch : g.channels) {
    ch.stepFrac = 0;
    ch.stepInt = 0;
    ch.active = 0;
    ch.volume = 0;
    ch.mixVolume = 0;
    ch.mix_level = 0;
    ch.sampleData = {};
    ch.samplePos = 0;
    ch.endOffset = 0xFFFF;
    ch.loopCount = -1;
    ch.sample = 0;
  }
}

uint16_t PlayerInit(uint16_t device_code, uint16_t port) {
  PlayerGlobals& g = player_globals;
  g.masterVolume = 64;
  switch (device_code) {
    case kDeviceSoundBlaster:
      g.device = kDeviceSoundBlaster;
      if (SbResetDsp(port) != 1) return 0;
      g.outputPort = port;
      g.dspWritePort = static_cast<uint16_t>(port + kDspWriteOffset);
      return 1;
    case kDeviceGus:
      g.device = kDeviceGus;
      return GusDetect(port) != 0 ? 1 : 0;
    case kDevicePortDac:
      g.device = kDevicePortDac;
      g.outputPort = port;
      return 1;
    default:
      return 0;
  }
}

uint16_t PlayerStart(uint16_t rate_hz) {
  PlayerGlobals& g = player_globals;
  const bool mixing = g.device != kDeviceGus;
  // A mixing rate of 0 has no timer divisor and no step; the SB path stops at 44000 Hz.
  if (mixing && rate_hz == 0) return 0;
  if (g.device == kDeviceSoundBlaster && rate_hz > kSbMaxRateHz) return 0;

  g.mixRate = rate_hz;
  if (mixing) {
    g.samplesPerTick = static_cast<uint16_t>(rate_hz / kGusTickRateHz);
    g.samplesPerTickAt125 = g.samplesPerTick;
    BuildStepTable();
  }
  if (g.device == kDeviceSoundBlaster) {
    SbWaitWriteReady(g.dspWritePort);
    runtime::PortOut8(g.dspWritePort, kDspSpeakerOn);
  }
  RewindSong();

  g.oldTimerVector = runtime::GetInterruptVector(kTimerVector);
  const runtime::FarPtr handler = HandlerFor(g.device);
  if (mixing) {
    SetTimerRate(g.mixRate);
  } else {
    g.gusRate = kGusRateHz;
    GusWriteByte(kGusActiveVoices, kGusFourteenVoices);
    GusWriteByte(kGusReset, kGusRunningQuiet);
    SetTimerRate(kGusTickRateHz);
  }
  runtime::SetInterruptVector(kTimerVector, handler);  // the timer first, then the vector
  return 1;
}

void PlayerStop() {
  const PlayerGlobals& g = player_globals;
  RestoreTimerRate();
  runtime::SetInterruptVector(kTimerVector, g.oldTimerVector);
  // The card is quieted only once the vector is back.
  if (g.device == kDeviceSoundBlaster) (void)SbResetDsp(g.outputPort);
  if (g.device == kDeviceGus) {
    GusReset();
    RestoreTimerRate();  // GusReset's waits reprogram the timer
  }
  ResyncClock();
}

}  // namespace vurmat::player
