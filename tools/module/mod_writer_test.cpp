/*
 * Checks WriteMod byte by byte on one small song, then checks that it refuses songs the intro
 * cannot load. TwoPatternSong builds a valid song that both tests start from: the first compares
 * fixed offsets of the written file, the second breaks one property at a time and expects
 * std::invalid_argument. A change to that song therefore moves the offsets and values expected in
 * the first test and can change what a rejection case proves.
 */
#include "mod_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/endian.h"

namespace vurmat::module {
namespace {

ModSong TwoPatternSong() {
  ModSong song;
  song.title = "test";
  ModSample looped;
  looped.name = "tone";
  looped.data = {1, 2, 3, 4, 5, 6, 7, 8};
  looped.finetune = -1;
  looped.volume = 40;
  // The loop runs from byte 2 to 2 + 6 = 8, exactly the end of the data, so moving the start by
  // one more word makes it invalid.
  looped.loop_start = 2;
  looped.loop_length = 6;
  ModSample once;
  once.name = "hit";
  once.data = {-128, 127};
  song.samples = {looped, once};
  song.orders = {1, 0, 1};
  song.patterns.resize(2);
  song.patterns[1][0] = {428, 1, 0xC, 0x20};
  // The last cell of the pattern, with an instrument above 15 so that its number needs both of the
  // nibbles that hold it.
  song.patterns[1][63 * 4 + 3] = {113, 18, 0xB, 0x00};
  return song;
}

TEST(ModWriter, WritesHeadersOrdersPatternsAndSamples) {
  const std::vector<uint8_t> file = WriteMod(TwoPatternSong());
  // The last 10 bytes are the sample data, 8 of the first instrument and 2 of the second.
  ASSERT_EQ(file.size(), kHeaderBytes + 2 * kPatternBytes + 10);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "test");
  EXPECT_EQ(file[4], 0);
  // Instrument 1 at 20: name, length 4 words, finetune -1 as 15, volume, loop 1 + 3 words.
  EXPECT_EQ(std::string(file.begin() + 20, file.begin() + 24), "tone");
  EXPECT_EQ(base::ReadBe16(file, 42), 4);
  EXPECT_EQ(file[44], 15);
  EXPECT_EQ(file[45], 40);
  EXPECT_EQ(base::ReadBe16(file, 46), 1);
  EXPECT_EQ(base::ReadBe16(file, 48), 3);
  // A one-shot and an unused slot: loop start 0, loop length one word.
  EXPECT_EQ(base::ReadBe16(file, 50 + 22), 1);
  EXPECT_EQ(base::ReadBe16(file, 50 + 26), 0);
  EXPECT_EQ(base::ReadBe16(file, 50 + 28), 1);
  // Slot 31 has its header at 20 + 30 * 30 = 920, so its length word is at 942.
  EXPECT_EQ(base::ReadBe16(file, 20 + 30 * 30 + 22), 0);
  EXPECT_EQ(file[20 + 30 * 30 + 25], 0);  // no volume for a slot without a sample
  EXPECT_EQ(base::ReadBe16(file, 20 + 30 * 30 + 28), 1);
  EXPECT_EQ(file[950], 3);    // song length
  EXPECT_EQ(file[951], 127);  // restart byte
  EXPECT_EQ(file[952], 1);
  EXPECT_EQ(file[953], 0);
  EXPECT_EQ(file[954], 1);
  EXPECT_EQ(file[955], 0);
  EXPECT_EQ(std::string(file.begin() + 1080, file.begin() + 1084), "M.K.");
  // Pattern 1, row 0, channel 0: period 428 = 0x1AC, instrument 1, C20.
  const size_t p1 = kHeaderBytes + kPatternBytes;
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + p1, file.begin() + p1 + 4),
            (std::vector<uint8_t>{0x01, 0xAC, 0x1C, 0x20}));
  // Row 63, channel 3: instrument 18 splits into 0x10 in byte 0 and 2 in byte 2's high nibble.
  const size_t last = p1 + 63 * 16 + 12;
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + last, file.begin() + last + 4),
            (std::vector<uint8_t>{0x10, 0x71, 0x2B, 0x00}));
  // Sample data follows the last pattern directly, in instrument order; the file ends with -128
  // and 127 as the bytes 0x80 and 0x7F.
  EXPECT_EQ(file[kHeaderBytes + 2 * kPatternBytes], 1);
  EXPECT_EQ(file[file.size() - 2], 0x80);
  EXPECT_EQ(file.back(), 0x7F);
}

TEST(ModWriter, RejectsWhatTheIntroCannotLoad) {
  struct Case {
    const char* name;
    void (*spoil)(ModSong&);
  };
  // Each case breaks one rule and leaves the rest of the song valid. For example, a loop start of
  // 4 with length 6 ends at 10, past the 8 bytes of data, while both numbers stay even.
  const Case cases[] = {
      {"odd sample", [](ModSong& s) { s.samples[1].data.push_back(0); }},
      {"sample over one heap block",
       [](ModSong& s) { s.samples[1].data.resize(kMaxSampleBytes + 2); }},
      {"loop of one word", [](ModSong& s) { s.samples[0].loop_length = 2; }},
      {"loop beyond the data", [](ModSong& s) { s.samples[0].loop_start = 4; }},
      {"volume 65", [](ModSong& s) { s.samples[0].volume = 65; }},
      {"finetune 8", [](ModSong& s) { s.samples[0].finetune = 8; }},
      {"name of 23", [](ModSong& s) { s.samples[0].name = std::string(23, 'x'); }},
      {"no orders", [](ModSong& s) { s.orders.clear(); }},
      {"order beyond the patterns", [](ModSong& s) { s.orders.push_back(2); }},
      {"pattern no order plays", [](ModSong& s) { s.orders = {1}; }},
      {"pattern beyond the orders", [](ModSong& s) { s.patterns.emplace_back(); }},
      {"instrument 32", [](ModSong& s) { s.patterns[0][5].instrument = 32; }},
  };
  for (const Case& c : cases) {
    // A fresh song for each case, so that one fault cannot hide behind the last.
    ModSong song = TwoPatternSong();
    c.spoil(song);
    EXPECT_THROW(WriteMod(song), std::invalid_argument) << c.name;
  }
}

}  // namespace
}  // namespace vurmat::module
