// Parser of the song text: a tracker-style score of instruments, patterns, orders and cues.
//
//   title "off2"
//   instrument 01 kick "kick drum" volume 64 finetune 0
//   pattern verse                      # patterns are numbered in the order they are defined
//   00 | C-3 01 ... | A-2 06 C30 | ... .. ... | E-2 07 4A3
//   repeat 0-15 at 16 32 48 channels 0 # copy rows 0..15 of channel 0 to rows 16.., 32.., 48..
//   pattern verse2 from verse channels 0 1   # start from those channels of verse
//   order verse verse2
//   cue 7.75 verse2 0                  # verse2's row 0 is meant to play at 7.75 s
//
// A row line is its number (0..63) and up to four cells separated by "|". A cell is a note
// (C-1..B-3, with # for sharps; "..." or "---" for none), a decimal instrument (01..31, ".."
// for none) and an effect as three hex digits ("..." for none); a blank cell leaves what the
// pattern already holds there. "#" starts a comment.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mod_writer.h"

namespace vurmat::module {

class SongTextError : public std::runtime_error {
 public:
  SongTextError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what) {}
};

struct InstrumentEntry {
  int slot = 0;       // 1..31
  std::string voice;  // the synthesised sound
  std::string name;   // the name stored in the module
  int volume = 64;
  int finetune = 0;
  int line = 0;
};

struct Cue {
  double seconds = 0;
  std::string pattern;  // its first place in the order list
  int row = 0;
  int line = 0;
};

struct SongText {
  std::string title;
  std::vector<InstrumentEntry> instruments;
  std::vector<std::string> pattern_names;  // pattern k is pattern_names[k]
  std::vector<ModPattern> patterns;
  std::vector<uint8_t> orders;
  std::vector<Cue> cues;
};

// Returns the Amiga period of a note column 0..35 (C-1..B-3) at finetune 0.
uint16_t NotePeriod(int column);

// Returns the parsed song. Throws SongTextError naming the line for anything it cannot read:
// an unknown word, a bad cell, a row out of 0..63, an instrument slot out of 1..31 or given
// twice, an unknown or repeated pattern name, a volume or finetune out of range.
SongText ParseSongText(std::string_view text);

}  // namespace vurmat::module
