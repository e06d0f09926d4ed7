// Tiny songs for engine tests: cells written in tracker notation into pattern blocks, small
// synthesised samples, and the player as PlayerStart leaves it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "pc/taps/io_trace.h"
#include "player/player_globals.h"
#include "support/test_machine.h"

namespace vurmat::player {

// A cell from "NOTE INS EFF": note as C-1..B-3 or "---", instrument in decimal 00..31, effect
// and parameter as three hex digits; "C-2 01 A0F" is note 13, instrument 1, effect A, param 0x0F.
PatternCell Cell(std::string_view text);
// The period of a note name at finetune 0 ("C-2" is 428).
int16_t PeriodOf(std::string_view note);

// The GF1 and PIC writes of a port trace as lines: "voice N", "RR=V" (8-bit register, hex RR,
// decimal V), "RR:V" (16-bit), "RR@A" for an address pair (RR and RR + 1 combined into the
// card address; a fraction in the low register fails the test), "eoi" (0x20 to port 0x20).
std::vector<std::string> GusWrites(const pc::IoTrace& trace, uint16_t base);

// The player state right after PlayerStart at 22050 Hz on a mixing device (masterVolume 64 as
// PlayerInit sets it): speed 6, tick 5, row 63, orderPos 0xFFFF, tickCountdown 1, the channels
// reset (no data, step 0, volume 0, endOffset 0xFFFF, loopCount -1, sample 0).
void ResetAsPlayerStart();

class EngineTest : public ::testing::Test {
 protected:
  // A fresh machine, all player globals zero, then song orders {0} and ResetAsPlayerStart.
  EngineTest();

  // Sets the order list; songLength is its size.
  void SetOrders(std::initializer_list<uint8_t> orders);
  // Writes a cell (Cell notation) to row, channel of a pattern, loading the pattern if needed.
  void Put(uint8_t pattern, uint8_t row, uint8_t channel, std::string_view cell);
  // Instrument 1..31 with length bytes of data (value i & 0x7F at byte i), as the mixing path of
  // the loader leaves it; loop_length >= 3 loops. GUS addresses: from 16 + 1000 × (n - 1).
  SampleInfo& AddSample(int instrument, uint16_t length, uint8_t volume, uint8_t finetune = 0,
                        uint16_t loop_start = 0, uint16_t loop_length = 0);

  // Runs n mixer ticks and returns probe() after each.
  std::vector<int> MixTicks(int n, const std::function<int()>& probe);

  ChannelState& Channel(int c) { return player_globals.channels[c]; }

  testing::TestMachine machine_;
};

}  // namespace vurmat::player
