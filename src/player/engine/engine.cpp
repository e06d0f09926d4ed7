// One engine tick: the row and order counters, the cells, the row-start effects and the note
// start, shared by the mixer and the GUS (engine_mixer.cpp, engine_gus.cpp). The arithmetic is
// the player's 16-bit arithmetic: every result is cut to its field's width.
#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "player/engine/engine.h"
#include "player/engine/engine_core.h"
#include "player/player_globals.h"
#include "player/tables.h"
#include "runtime/event_log.h"

namespace vurmat::player {

namespace {

constexpr uint16_t kLastRow = kRowsPerPattern - 1;
constexpr uint16_t kRowBytes = kChannels * sizeof(PatternCell);  // 16

// The engine trace: cheap to skip, since it runs in the timer interrupt.
void LogNumber(const char* kind, unsigned a) {
  if (!runtime::ShowEventsWanted()) return;
  char detail[8];
  std::snprintf(detail, sizeof detail, "%u", a);
  runtime::LogShowEvent(kind, detail);
}

void LogRowStart() {
  if (!runtime::ShowEventsWanted()) return;
  const PlayerGlobals& g = player_globals;
  char detail[24];
  std::snprintf(detail, sizeof detail, "%u %u %u", unsigned{g.orderPos}, unsigned{g.curPattern},
                unsigned{g.row});
  runtime::LogShowEvent("row", detail);
}

// The next row, and on passing row 63 the next order position. A break or jump past the
// pattern's last row (row still above 63 after the wrap) lands on row 0, and an order position
// past the order table on position 0, so the row offset stays inside a pattern block and the
// order index inside the table.
void AdvanceRow() {
  PlayerGlobals& g = player_globals;
  g.row = static_cast<uint16_t>(g.row + 1);
  if (g.row > kLastRow) {
    g.row = static_cast<uint16_t>(g.row - kRowsPerPattern);
    if (g.row > kLastRow) g.row = 0;
    g.orderPos = static_cast<uint16_t>(g.orderPos + 1);
    if (g.orderPos == g.song.songLength || g.orderPos >= kMaxOrders) g.orderPos = 0;
    g.curPattern = g.song.orders[g.orderPos];
  }
  g.rowOffset = static_cast<uint16_t>(g.row * kRowBytes);
  LogRowStart();
}

// Returns channel's cell of the playing row; a pattern that was not loaded (none in the block
// table, or its number 100 or above) holds empty cells.
PatternCell ReadCell(uint16_t channel) {
  const PlayerGlobals& g = player_globals;
  if (g.curPattern >= kMaxPatterns) return {};
  const runtime::Block& block = g.song.patterns[g.curPattern];
  const size_t at = size_t{g.rowOffset} + channel * sizeof(PatternCell);
  if (at + sizeof(PatternCell) > block.size()) return {};
  return {block[at], block[at + 1], block[at + 2], block[at + 3]};
}

bool NamesInstrument(const PatternCell& cell) {
  return cell.instrument >= 1 && cell.instrument <= kMaxInstruments;
}

void PatternLoop(ChannelState& ch, uint8_t y) {
  PlayerGlobals& g = player_globals;
  if (y == 0) {
    ch.loopRow = g.row;
    return;
  }
  if (ch.loopCount == -1) {
    ch.loopCount = static_cast<int16_t>(y - 1);
  } else if (ch.loopCount != 0) {
    ch.loopCount = static_cast<int16_t>(ch.loopCount - 1);
  } else {
    ch.loopCount = -1;
    return;
  }
  g.row = static_cast<uint16_t>(ch.loopRow - 1);  // from loop row 0: 0xFFFF, then 0 again
}

void ExtendedRowStart(uint16_t channel, uint8_t x, uint8_t y, const EngineOutput& out) {
  PlayerGlobals& g = player_globals;
  ChannelState& ch = g.channels[channel];
  switch (x) {
    case 0x1:
      ch.period = static_cast<int16_t>(ch.period - y);
      SetPitch(channel, ch.period, out);
      break;
    case 0x2:
      ch.period = static_cast<int16_t>(ch.period + y);
      SetPitch(channel, ch.period, out);
      break;
    case 0x6:
      PatternLoop(ch, y);
      break;
    case 0xA:
      ch.volume = static_cast<int16_t>(std::min(ch.volume + y, 64));
      break;
    case 0xB:
      ch.volume = static_cast<int16_t>(std::max(ch.volume - y, 0));
      break;
    case 0xE:
      g.savedSpeed = g.speed;
      g.speed = static_cast<uint16_t>(g.speed * (y + 1));
      g.patternDelay = 1;
      break;
    default:
      break;
  }
}

// The row start of channel (tick 0): the note, unless delayed, then the cell's effect.
void RowStart(uint16_t channel, const EngineOutput& out) {
  PlayerGlobals& g = player_globals;
  ChannelState& ch = g.channels[channel];
  const PatternCell cell = g.curCell;
  const uint8_t x = cell.param >> 4;
  const uint8_t y = cell.param & 0x0F;

  if (cell.effect == 0xE && x == 0xD) {
    if (NamesInstrument(cell)) ch.volume = g.song.samples[cell.instrument - 1].defaultVolume;
  } else {
    StartNote(channel, out);
  }
  if (cell.effect == 0 && cell.param == 0) return;

  switch (cell.effect) {
    case 0x3:
      if (cell.param != 0) ch.portaSpeed = cell.param;
      break;
    case 0x4:
      if (x != 0) ch.vibratoSpeed = x;
      if (y != 0) ch.vibratoDepth = y;
      break;
    case 0x7:
      if (x != 0) ch.tremoloSpeed = x;
      if (y != 0) ch.tremoloDepth = y;
      break;
    case 0x9:
      out.sample_offset(channel, cell.param);
      break;
    case 0xB:
      g.row = kLastRow;
      g.orderPos = static_cast<uint16_t>(cell.param - 1);  // B00: 0xFFFF, then 0
      break;
    case 0xC:
      ch.volume = cell.param;
      break;
    case 0xD:
      g.row = static_cast<uint16_t>(kLastRow + 10 * x + y);
      break;
    case 0xE:
      ExtendedRowStart(channel, x, y, out);
      break;
    case 0xF:
      if (cell.param < 32) {
        g.speed = cell.param;
        LogNumber("speed", g.speed);
      } else {
        out.set_tempo(cell.param);
        LogNumber("tempo", cell.param);
      }
      break;
    default:
      break;
  }
}

}  // namespace

uint16_t OutputPeriod(int16_t period) {
  return static_cast<uint16_t>(std::clamp<int16_t>(period, 0, kStepTableSize - 1));
}

void SetPitch(uint16_t channel, int16_t period, const EngineOutput& out) {
  out.set_pitch(channel, OutputPeriod(period));
}

int16_t NotePeriod(uint8_t finetune, uint16_t column) {
  const int row = finetune & 0x0F;
  return periodTable[row * kPeriodColumns + std::min<int>(column, kPeriodColumns - 1)];
}

void StartNote(uint16_t channel, const EngineOutput& out) {
  PlayerGlobals& g = player_globals;
  ChannelState& ch = g.channels[channel];
  const PatternCell cell = g.curCell;
  const bool names_instrument = NamesInstrument(cell);
  if (names_instrument) {
    ch.instrument = cell.instrument - 1;
    ch.volume = g.song.samples[ch.instrument].defaultVolume;
  }
  if (cell.note == 0) return;
  ch.active = 1;
  if (cell.effect == 0x3 || cell.effect == 0x5) {
    // A tone-portamento note slides the playing sample towards it; no restart.
    if (names_instrument) ch.sample = ch.instrument;
  } else {
    ch.tremoloPos = 0;
    ch.vibratoPos = 0;
    ch.note = cell.note - 1;
    ch.sample = ch.instrument;
    ch.period = NotePeriod(g.song.samples[ch.sample].finetune, ch.note);
    out.start_sample(channel);
  }
  ch.portaTarget = NotePeriod(0, cell.note - 1);
}

void RunTick(const EngineOutput& out) {
  PlayerGlobals& g = player_globals;
  out.begin_tick();
  g.tick = static_cast<uint16_t>(g.tick + 1);
  if (g.tick >= g.speed) {
    g.tick = 0;
    AdvanceRow();
  }
  if (g.patternDelay == 1 && g.tick == 0) {
    g.speed = g.savedSpeed;
    g.patternDelay = 0;
  }
  for (uint16_t c = 0; c < kChannels; ++c) {
    out.select_voice(c);
    g.curCell = ReadCell(c);
    if (g.tick == 0) RowStart(c, out);
    if (g.curCell.effect == 0 && g.curCell.param == 0) continue;
    if (g.tick != 0) LaterTickEffect(c, out);
  }
  for (uint16_t c = 0; c < kChannels; ++c) {
    ChannelState& ch = g.channels[c];
    ch.mixVolume = ch.active == 1
                       ? static_cast<int16_t>(static_cast<int16_t>(g.masterVolume * ch.volume) / 64)
                       : int16_t{0};
    out.end_channel(c);
  }
}

}  // namespace vurmat::player
