// The effects that run on every tick after the row start: arpeggio, slides, tone portamento,
// vibrato, tremolo, volume slides, retrigger, note cut and note delay. Periods and volumes are
// compared as signed 16-bit values.
#include <algorithm>

#include "player/engine/engine_core.h"
#include "player/player_globals.h"
#include "player/tables.h"

namespace vurmat::player {

namespace {

constexpr int16_t kHighestSlidePeriod = 113;  // the slides stop at the table's outer notes
constexpr int16_t kLowestSlidePeriod = 856;
constexpr int kMaxVolume = 64;

int16_t ClampVolume(int volume) {
  return static_cast<int16_t>(std::clamp(volume, 0, kMaxVolume));
}

void TonePortamento(uint16_t channel, const EngineOutput& out) {
  ChannelState& ch = player_globals.channels[channel];
  if (ch.period < ch.portaTarget) {
    ch.period = static_cast<int16_t>(ch.period + ch.portaSpeed);
    if (ch.period >= ch.portaTarget) ch.period = ch.portaTarget;
  } else {
    ch.period = static_cast<int16_t>(ch.period - ch.portaSpeed);
    if (ch.period <= ch.portaTarget) ch.period = ch.portaTarget;
  }
  SetPitch(channel, ch.period, out);
}

// The sine goes positive first, so the pitch first goes down; period itself stays.
void Vibrato(uint16_t channel, const EngineOutput& out) {
  PlayerGlobals& g = player_globals;
  ChannelState& ch = g.channels[channel];
  const int delta = sineTable[ch.vibratoPos & 63] * ch.vibratoDepth / 128;  // at most 29
  g.workPeriod = static_cast<int16_t>(ch.period + delta);
  SetPitch(channel, g.workPeriod, out);
  ch.vibratoPos = (ch.vibratoPos + ch.vibratoSpeed) & 63;
}

// Swings around the sample's default volume, not the channel's volume.
void Tremolo(ChannelState& ch) {
  const int delta = sineTable[ch.tremoloPos & 63] * ch.tremoloDepth / 64;
  ch.volume = ClampVolume(player_globals.song.samples[ch.sample].defaultVolume + delta);
  ch.tremoloPos = (ch.tremoloPos + ch.tremoloSpeed) & 63;
}

void VolumeSlide(ChannelState& ch, uint8_t param) {
  const uint8_t x = param >> 4;
  const uint8_t y = param & 0x0F;
  if (y != 0 && x == 0) {
    ch.volume = static_cast<int16_t>(std::max(ch.volume - y, 0));
  } else {
    ch.volume = static_cast<int16_t>(std::min(ch.volume + x, kMaxVolume));
  }
}

void Arpeggio(uint16_t channel, const EngineOutput& out) {
  PlayerGlobals& g = player_globals;
  ChannelState& ch = g.channels[channel];
  const uint8_t param = g.curCell.param;
  switch (g.tick % 3) {
    case 0:
      g.workPeriod = ch.period;
      break;
    case 1:
      g.workPeriod = NotePeriod(g.song.samples[ch.sample].finetune, ch.note + (param >> 4));
      break;
    default:
      g.workPeriod = NotePeriod(g.song.samples[ch.sample].finetune, ch.note + (param & 0x0F));
      break;
  }
  SetPitch(channel, g.workPeriod, out);
}

void ExtendedLaterTick(uint16_t channel, uint8_t x, uint8_t y, const EngineOutput& out) {
  PlayerGlobals& g = player_globals;
  switch (x) {
    case 0x9:  // E90 divides by nothing: its note plays once, from the row start
      if (y != 0 && g.tick % y == 0) StartNote(channel, out);
      break;
    case 0xC:
      if (y <= g.tick) g.channels[channel].volume = 0;
      break;
    case 0xD:
      if (y == g.tick) StartNote(channel, out);
      break;
    default:
      break;
  }
}

}  // namespace

void LaterTickEffect(uint16_t channel, const EngineOutput& out) {
  PlayerGlobals& g = player_globals;
  ChannelState& ch = g.channels[channel];
  const uint8_t param = g.curCell.param;
  switch (g.curCell.effect) {
    case 0x0:
      Arpeggio(channel, out);
      break;
    case 0x1:
      ch.period = std::max<int16_t>(static_cast<int16_t>(ch.period - param), kHighestSlidePeriod);
      SetPitch(channel, ch.period, out);
      break;
    case 0x2:
      ch.period = std::min<int16_t>(static_cast<int16_t>(ch.period + param), kLowestSlidePeriod);
      SetPitch(channel, ch.period, out);
      break;
    case 0x3:
      TonePortamento(channel, out);
      break;
    case 0x4:
      Vibrato(channel, out);
      break;
    case 0x5:
      TonePortamento(channel, out);
      g.curCell.effect = 0xA;
      VolumeSlide(ch, param);
      break;
    case 0x6:
      Vibrato(channel, out);
      g.curCell.effect = 0xA;
      VolumeSlide(ch, param);
      break;
    case 0x7:
      Tremolo(ch);
      break;
    case 0xA:
      VolumeSlide(ch, param);
      break;
    case 0xE:
      ExtendedLaterTick(channel, param >> 4, param & 0x0F, out);
      break;
    default:
      break;
  }
}

}  // namespace vurmat::player
