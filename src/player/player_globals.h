// The module player's records and globals: the loaded song, the four channels' playing state,
// the engine's song position and the back-ends' settings. Zero at program start, as the player
// relies on; a test resets the player with `player_globals = PlayerGlobals{}`.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/hardware.h"
#include "runtime/heap.h"

namespace vurmat::player {

inline constexpr int kChannels = 4;
inline constexpr int kMaxInstruments = 31;
inline constexpr int kMaxOrders = 128;
inline constexpr int kMaxPatterns = 100;
inline constexpr int kRowsPerPattern = 64;
inline constexpr uint32_t kPatternBytes = kRowsPerPattern * kChannels * 4;  // 1024
inline constexpr int kStepTableSize = 1024;                                 // periods 0..1023

// The player's device codes (`device`).
enum OutputDevice : uint16_t {
  kDevicePortDac = 0,
  kDeviceSoundBlaster = 1,
  kDeviceGus = 2,
};

// One cell of a converted pattern, 4 bytes in this order.
struct PatternCell {
  uint8_t instrument = 0;  // 0 none, 1..31
  uint8_t note = 0;        // 0 none, 1..36 = column of periodTable + 1
  uint8_t effect = 0;      // 0..15
  uint8_t param = 0;
  bool operator==(const PatternCell&) const = default;
};
static_assert(sizeof(PatternCell) == 4);

struct SampleInfo {
  uint16_t length = 0;  // bytes kept (<= 65528); on the mixing devices the playable end
  uint16_t loopStart = 0;
  uint16_t loopLength = 0;
  uint8_t finetune = 0;  // the stored byte's 4-bit field: row 0..15 of periodTable
  uint8_t defaultVolume = 0;
  uint8_t hasLoop = 0;
  runtime::Block data;    // mixing devices: the signed 8-bit sample bytes; empty: none
  uint32_t gusStart = 0;  // GUS: card address of the first byte (0 for an empty sample)
  uint32_t gusLoopStart = 0;
  uint32_t gusEnd = 0;  // GUS: card address of the last byte played
};

struct Song {
  uint16_t instrumentCount = 0;  // 15 or 31
  uint8_t songLength = 0;        // 1..128
  std::array<uint8_t, kMaxOrders> orders{};
  uint8_t maxPattern = 0;
  std::array<runtime::Block, kMaxPatterns> patterns{};  // 1024-byte blocks of PatternCell
  std::array<SampleInfo, kMaxInstruments> samples{};
  uint32_t gusNextFree = 0;
};

struct ChannelState {
  int16_t period = 0;
  int16_t volume = 0;
  int16_t mixVolume = 0;
  int16_t portaTarget = 0;
  uint16_t portaSpeed = 0;
  uint16_t loopRow = 0;
  int16_t loopCount = 0;
  uint16_t endOffset = 0;
  // samplePos: the playing sample's data and the whole-byte offset in it. The fraction and
  // the whole part of the position, and of the step, sit side by side (fraction first), so
  // the mixer's 16.16 sum compiles to one 32-bit load, add and store.
  runtime::Block sampleData;
  uint16_t posFrac = 0;
  uint16_t samplePos = 0;
  uint16_t stepFrac = 0;
  uint16_t stepInt = 0;
  // The factor the mixer multiplies the channel's bytes by: mixVolume bounded to 0..64, set
  // with it by SetMixLevel on the mixing devices.
  int16_t mix_level = 0;
  uint16_t sample = 0;
  uint16_t instrument = 0;
  uint16_t note = 0;
  uint16_t vibratoPos = 0;
  uint16_t vibratoDepth = 0;
  uint16_t vibratoSpeed = 0;
  uint16_t tremoloPos = 0;
  uint16_t tremoloDepth = 0;
  uint16_t tremoloSpeed = 0;
  uint8_t active = 0;
};

// The mixer's period-to-step table, 16.16 per output sample at mixRate.
struct StepTable {
  std::array<uint16_t, kStepTableSize> whole{};
  std::array<uint16_t, kStepTableSize> fraction{};
};

struct PlayerGlobals {
  Song song;
  std::array<ChannelState, kChannels> channels{};

  // Song position and timing of the engine.
  uint16_t tick = 0;
  uint16_t speed = 0;
  uint16_t savedSpeed = 0;
  uint16_t patternDelay = 0;
  uint16_t row = 0;
  uint16_t rowOffset = 0;
  uint16_t orderPos = 0;
  uint16_t curPattern = 0;
  PatternCell curCell;
  int16_t workPeriod = 0;
  uint16_t masterVolume = 0;

  // Mixer tick timing.
  uint16_t samplesPerTick = 0;
  uint16_t tickCountdown = 0;
  uint16_t samplesPerTickAt125 = 0;
  StepTable stepTable;

  // Device and ports.
  uint16_t device = 0;
  uint16_t outputPort = 0;    // device 0: the DAC's port; device 1: the SB base port
  uint16_t dspWritePort = 0;  // SB base + 0x0C
  uint16_t gusPort = 0;
  uint16_t gusRate = 0;
  uint16_t mixRate = 0;
  runtime::FarPtr oldTimerVector;

  // The far addresses of the three timer handlers, registered with the machine in use at the
  // first PlayerStart that installs each (segment 0: not yet).
  struct HandlerAddresses {
    const void* machine = nullptr;
    runtime::FarPtr port_dac;
    runtime::FarPtr sb;
    runtime::FarPtr gus;
  } handlers;
};
extern PlayerGlobals player_globals;

}  // namespace vurmat::player
