/*
 * Builds songs straight in player_globals and turns recorded port writes into text that tests can
 * compare. Put parses a cell's text and stores its four bytes in a pattern block, while AddSample
 * fills in both the heap data and the card addresses of an instrument. The engine's ticks then
 * play that state, and MixTicks or GusWrites shows the outcome. Everything goes through the one
 * global player state, so the fixture's constructor clears it before a test adds its own data.
 */
#include "player/engine_fixture.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "player/engine/engine.h"
#include "player/lifecycle.h"
#include "player/tables.h"
#include "runtime/heap.h"

namespace vurmat::player {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw std::invalid_argument(std::string("not a hex digit: ") + c);
}

// 1-based note number of "C-2", "C#2", ...; 0 for "---".
uint8_t NoteNumber(std::string_view name) {
  if (name == "---") return 0;
  static constexpr std::array<std::string_view, 12> kNames = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                              "F#", "G-", "G#", "A-", "A#", "B-"};
  for (int semitone = 0; semitone < 12; ++semitone) {
    if (name.substr(0, 2) != kNames[semitone]) continue;
    const int octave = name[2] - '0';
    // An octave outside 1..3 leaves the loop and ends in the throw below. "E-2" is semitone 4,
    // giving 12 + 4 + 1 = 17.
    if (octave < 1 || octave > 3) break;
    return static_cast<uint8_t>((octave - 1) * 12 + semitone + 1);
  }
  throw std::invalid_argument("not a note: " + std::string(name));
}

std::string Hex(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", v);
  return text;
}

}  // namespace

std::vector<std::string> GusWrites(const pc::IoTrace& trace, uint16_t base) {
  std::vector<std::string> lines;
  // The selected register and the high address half carry over from one access to the next, since
  // a data write doesn't name its register.
  unsigned reg = 0;
  unsigned address_high = 0;
  for (const pc::PortAccess& a : trace.accesses()) {
    if (a.direction != pc::PortDirection::kOut) continue;
    if (a.port == 0x20 && a.value == 0x20) {
      lines.push_back("eoi");
    } else if (a.port == base + 0x102) {
      lines.push_back("voice " + std::to_string(a.value));
    } else if (a.port == base + 0x103) {
      reg = a.value;
    } else if (a.port == base + 0x105 && a.width_bits == 8) {
      lines.push_back(Hex(reg) + "=" + std::to_string(a.value));
    } else if (a.port == base + 0x104 && a.width_bits == 16) {
      const bool pair_high = reg == 0x02 || reg == 0x04 || reg == 0x0A;
      const bool pair_low = reg == 0x03 || reg == 0x05 || reg == 0x0B;
      if (pair_high) {
        // No line yet: the address is complete only when the low half arrives.
        address_high = a.value;
      } else if (pair_low) {
        EXPECT_EQ(a.value & 0x1FF, 0) << "fraction bits of register " << Hex(reg);
        // The high half holds the address from bit 7 up, the low half its lower seven bits above
        // nine fraction bits. High 7 and low 0xF000 give 896 + 120 = 1016, listed under the high
        // register's number.
        lines.push_back(Hex(reg - 1) + "@" + std::to_string((address_high << 7) | (a.value >> 9)));
      } else {
        lines.push_back(Hex(reg) + ":" + std::to_string(a.value));
      }
    } else {
      // Other output stays visible, so an unexpected write breaks a comparison instead of
      // vanishing.
      lines.push_back("port " + Hex(a.port) + " " + std::to_string(a.value));
    }
  }
  return lines;
}

PatternCell Cell(std::string_view text) {
  if (text.size() != 10) throw std::invalid_argument("cell: " + std::string(text));
  PatternCell cell;
  cell.note = NoteNumber(text.substr(0, 3));
  cell.instrument = static_cast<uint8_t>((text[4] - '0') * 10 + (text[5] - '0'));
  cell.effect = static_cast<uint8_t>(HexDigit(text[7]));
  cell.param = static_cast<uint8_t>(HexDigit(text[8]) * 16 + HexDigit(text[9]));
  return cell;
}

int16_t PeriodOf(std::string_view note) {
  // Note numbers start at 1 and the table at 0, so "---" must not be passed.
  return periodTable[NoteNumber(note) - 1];
}

void ResetAsPlayerStart() {
  PlayerGlobals& g = player_globals;
  g.masterVolume = 64;
  g.mixRate = 22050;
  // 22050 / 50 = 441, a tick of 20 ms.
  g.samplesPerTick = 441;
  g.samplesPerTickAt125 = 441;
  BuildStepTable();
  RewindSong();
}

EngineTest::EngineTest() {
  player_globals = PlayerGlobals{};
  SetOrders({0});
  ResetAsPlayerStart();
}

void EngineTest::SetOrders(std::initializer_list<uint8_t> orders) {
  Song& song = player_globals.song;
  // Entries past the new songLength become zero, which jumps beyond the song's end rely on.
  song.orders = {};
  song.songLength = static_cast<uint8_t>(orders.size());
  int i = 0;
  for (uint8_t pattern : orders) song.orders[i++] = pattern;
}

void EngineTest::Put(uint8_t pattern, uint8_t row, uint8_t channel, std::string_view text) {
  runtime::Block& block = player_globals.song.patterns.at(pattern);
  // Allocating only once keeps the cells that earlier calls put in this pattern.
  if (block.empty()) block = runtime::AllocBlock(kPatternBytes);
  const PatternCell cell = Cell(text);
  // Four channels of four bytes make a row: row 1, channel 2 starts at byte 24. The instrument is
  // stored before the note, unlike in the text.
  const size_t at = size_t{row} * 16 + size_t{channel} * 4;
  block[at] = cell.instrument;
  block[at + 1] = cell.note;
  block[at + 2] = cell.effect;
  block[at + 3] = cell.param;
}

SampleInfo& EngineTest::AddSample(int instrument, uint16_t length, uint8_t volume, uint8_t finetune,
                                  uint16_t loop_start, uint16_t loop_length) {
  SampleInfo& s = player_globals.song.samples.at(instrument - 1);
  s.defaultVolume = volume;
  s.finetune = finetune;
  s.loopStart = loop_start;
  s.loopLength = loop_length;
  s.data = runtime::AllocBlock(length);
  for (uint16_t i = 0; i < length; ++i) s.data[i] = static_cast<uint8_t>(i & 0x7F);
  s.hasLoop = loop_length >= 3 ? 1 : 0;
  // A looped sample ends at its loop end, whatever data follows.
  s.length = s.hasLoop == 1 ? static_cast<uint16_t>(loop_start + loop_length) : length;
  s.gusStart = 16 + 1000u * static_cast<uint32_t>(instrument - 1);
  s.gusLoopStart = s.hasLoop == 1 ? s.gusStart + loop_start : s.gusStart;
  // The end address is inclusive: 300 bytes looping from 100 for 200 give start 16, loop start 116
  // and end 315.
  s.gusEnd = s.hasLoop == 1 ? s.gusLoopStart + loop_length - 1 : s.gusStart + length - 1;
  return s;
}

std::vector<int> EngineTest::MixTicks(int n, const std::function<int()>& probe) {
  std::vector<int> out;
  // Nothing is reset here, so a further call continues from the tick where the last one stopped.
  for (int i = 0; i < n; ++i) {
    MixTick();
    out.push_back(probe());
  }
  return out;
}

}  // namespace vurmat::player
