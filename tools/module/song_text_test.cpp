/*
 * Checks ParseSongText from both sides. One small score that uses each kind of statement is parsed
 * and compared field by field and cell by cell, with cells written as period, instrument, effect,
 * parameter. Then a table of short bad texts is parsed one at a time, and each must throw
 * SongTextError with the right line number and wording.
 */
#include "song_text.h"

#include <gtest/gtest.h>

namespace vurmat::module {
namespace {

constexpr const char* kSong = R"(
title "tiny"   # a comment
instrument 02 bass "the bass" volume 48 finetune -2
pattern a
00 | C-1 02 C20 | ... .. ... | B-3 .. F7D | C#2 31 E6A
01 |            | --- 01 ...
repeat 0-1 at 10 62 channels 0
pattern b from a channels 3
01 | A#3 02 ...
order a b a
cue 7.5 b 1
)";

TEST(SongText, ReadsInstrumentsCellsRepeatsDerivedPatternsOrdersAndCues) {
  const SongText song = ParseSongText(kSong);
  EXPECT_EQ(song.title, "tiny");
  ASSERT_EQ(song.instruments.size(), 1u);
  EXPECT_EQ(song.instruments[0].slot, 2);
  EXPECT_EQ(song.instruments[0].voice, "bass");
  EXPECT_EQ(song.instruments[0].name, "the bass");
  EXPECT_EQ(song.instruments[0].volume, 48);
  EXPECT_EQ(song.instruments[0].finetune, -2);

  ASSERT_EQ(song.patterns.size(), 2u);
  const ModPattern& a = song.patterns[0];
  // C-1 is period 856, and C20 splits into effect 0xC and parameter 0x20.
  EXPECT_EQ(a[0], (ModCell{856, 2, 0xC, 0x20}));
  EXPECT_EQ(a[1], ModCell{});
  EXPECT_EQ(a[2], (ModCell{113, 0, 0xF, 0x7D}));
  EXPECT_EQ(a[3], (ModCell{404, 31, 0xE, 0x6A}));
  EXPECT_EQ(a[1 * 4 + 1], (ModCell{0, 1, 0, 0}));
  // Rows 0 and 1 of channel 0 repeated at 10 and 62; other channels untouched there.
  EXPECT_EQ(a[10 * 4], a[0]);
  // Two rows copied to 62 end exactly on row 63, the last one. Row 1 of channel 0 is blank, so row
  // 63 stays empty.
  EXPECT_EQ(a[62 * 4], a[0]);
  EXPECT_EQ(a[63 * 4], ModCell{});
  EXPECT_EQ(a[10 * 4 + 2], ModCell{});

  // b starts from channel 3 of a; the blank cells of its row keep what is there.
  const ModPattern& b = song.patterns[1];
  // Only channel 3 was taken over, so the C-1 in channel 0 of a must not appear here.
  EXPECT_EQ(b[0], (ModCell{}));
  EXPECT_EQ(b[3], a[3]);
  EXPECT_EQ(b[1 * 4], (ModCell{120, 2, 0, 0}));
  EXPECT_EQ(song.orders, (std::vector<uint8_t>{0, 1, 0}));
  ASSERT_EQ(song.cues.size(), 1u);
  EXPECT_EQ(song.cues[0].seconds, 7.5);
  EXPECT_EQ(song.cues[0].pattern, "b");
  EXPECT_EQ(song.cues[0].row, 1);
}

TEST(SongText, NamesTheLineOfWhatItCannotRead) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Several cases sit just past a limit: octave 4, instrument 32, row 64, volume 65. The repeat
  // fails because its last row would land on 60 + 10 = 70.
  const Case cases[] = {
      {"pattern a\n00 | H-2 01 ...", "line 2: bad note H-2"},
      {"pattern a\n00 | C-4 01 ...", "line 2: bad note C-4"},
      {"pattern a\n00 | C-2 32 ...", "line 2: bad instrument 32"},
      {"pattern a\n00 | C-2 01 G00", "line 2: bad effect G00"},
      {"pattern a\n00 | C-2 01", "line 2: a cell is note, instrument, effect: C-2 01"},
      {"pattern a\n64 | C-2 01 ...", "line 2: a row is its number 0..63"},
      {"pattern a\n00 | | | | | C-2 01 ...", "line 2: more than four cells"},
      {"00 | C-2 01 ...", "line 1: row outside a pattern"},
      {"pattern a\npattern a", "line 2: pattern a defined twice"},
      {"pattern a\norder a b", "line 2: unknown pattern b"},
      {"instrument 32 kick \"k\"", "line 1: instrument SLOT"},
      {"instrument 1 kick \"k\" volume 65", "line 1: bad volume 65"},
      {"instrument 1 kick \"k\"\ninstrument 1 snare \"s\"", "line 2: instrument slot given"},
      {"pattern a\nrepeat 0-10 at 60", "line 2: bad target row 60"},
      {"tempo 125", "line 1: unknown word tempo"},
  };
  for (const Case& c : cases) {
    try {
      ParseSongText(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const SongTextError& e) {
      // rfind from position 0 matches only at the start, so a message may go on after the expected
      // text.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace vurmat::module
