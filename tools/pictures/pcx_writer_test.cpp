/*
 * Tests the PCX encoder at three levels: single rows against expected codes, a tiny file byte by
 * byte, and pictures around the size limits. The expected bytes are written out by hand, so a
 * change in the format shows up here.
 */
#include "pcx_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/endian.h"

namespace vurmat::pictures {
namespace {

struct RowCase {
  const char* name;
  std::vector<uint8_t> row;
  std::vector<uint8_t> coded;
};

TEST(PcxWriter, CodesRowsAsRunsAndLiterals) {
  std::vector<uint8_t> long_run(64, 7);
  std::vector<uint8_t> crossing(130, 3);
  const RowCase cases[] = {
      {"literals below 192", {1, 2, 191}, {1, 2, 191}},
      {"single 192 and 255 as runs of one", {192, 255}, {0xC1, 192, 0xC1, 255}},
      {"pair as a run", {5, 5, 6}, {0xC2, 5, 6}},
      {"64 equal split 63 + 1", long_run, {0xFF, 7, 7}},
      {"130 equal split 63 + 63 + 4", crossing, {0xFF, 3, 0xFF, 3, 0xC4, 3}},
      {"zero is coded like any index", {0, 0, 0, 0}, {0xC4, 0}},
  };
  // The name is printed on a mismatch, since all cases share one assertion.
  for (const RowCase& c : cases) {
    EXPECT_EQ(EncodePcxRow(c.row.data(), static_cast<int>(c.row.size())), c.coded) << c.name;
  }
}

TEST(PcxWriter, FileHasHeaderDataMarkerAndPalette) {
  IndexedImage image(4, 2, 9);
  image.Set(3, 0, 200);
  std::array<uint8_t, 768> palette{};
  // The last palette byte is also the last byte of the file, so file.back() shows that nothing
  // follows the palette.
  palette[767] = 252;
  const std::vector<uint8_t> file = EncodePcx(image, palette);
  // The first row, 9 9 9 200, takes four bytes and the second, 9 9 9 9, takes two.
  ASSERT_EQ(file.size(), kPcxFrameBytes + 6u);
  EXPECT_EQ(file[0], 10);
  EXPECT_EQ(file[1], 5);
  EXPECT_EQ(file[2], 1);
  EXPECT_EQ(file[3], 8);
  EXPECT_EQ(base::ReadLe16(file, 4), 0);
  EXPECT_EQ(base::ReadLe16(file, 6), 0);
  // Width 4 and height 2 are stored as the inclusive corner (3, 1).
  EXPECT_EQ(base::ReadLe16(file, 8), 3);
  EXPECT_EQ(base::ReadLe16(file, 10), 1);
  EXPECT_EQ(file[65], 1);                  // planes
  EXPECT_EQ(base::ReadLe16(file, 66), 4);  // bytes per line
  // Rows are coded separately: the run of the first row stops at its end.
  const std::vector<uint8_t> data(file.begin() + 128, file.begin() + 135);
  EXPECT_EQ(data, (std::vector<uint8_t>{0xC3, 9, 0xC1, 200, 0xC4, 9, 0x0C}));
  // One marker byte and 768 palette bytes put the marker 769 from the end.
  EXPECT_EQ(file[file.size() - 769], 0x0C);
  EXPECT_EQ(file.back(), 252);
}

TEST(PcxWriter, RejectsWhatTheIntroCannotRead) {
  const std::array<uint8_t, 768> palette{};
  EXPECT_THROW(EncodePcx(IndexedImage(5, 2), palette), std::invalid_argument);  // odd width
  EXPECT_THROW(EncodePcx(IndexedImage(0, 2), palette), std::invalid_argument);
  // The width is even, so this passes the shape check and fails on the limit of 65528 pixels.
  EXPECT_THROW(EncodePcx(IndexedImage(330, 200), palette), std::invalid_argument);  // 66000 pixels
  // 320 x 200 alternating indices of 192 and more: 128000 bytes of data, over one heap block.
  IndexedImage noisy(320, 200);
  // Neighbours differ, so no runs form. The 64000 pixels themselves fit, which leaves the check on
  // the coded data to throw.
  for (size_t i = 0; i < noisy.pixels.size(); ++i) noisy.pixels[i] = i % 2 ? 200 : 201;
  EXPECT_THROW(EncodePcx(noisy, palette), std::invalid_argument);
  // The same picture below 192 codes to 64000 bytes, which fits.
  for (size_t i = 0; i < noisy.pixels.size(); ++i) noisy.pixels[i] = i % 2 ? 100 : 101;
  // Each index is now a one-byte literal, giving 897 + 64000 = 64897 bytes; the limit applies to
  // the coded data, not to the whole file.
  EXPECT_EQ(EncodePcx(noisy, palette).size(), kPcxFrameBytes + 64000);
}

}  // namespace
}  // namespace vurmat::pictures
