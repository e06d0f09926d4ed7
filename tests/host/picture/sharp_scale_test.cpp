#include "host/picture/sharp_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vurmat::host::picture {
namespace {

TEST(SharpScaleTest, PreScaleIsTheSmallestWholeMultipleCoveringTheTarget) {
  struct Case {
    Size source, target, factor;
  };
  for (const Case& c :
       {Case{{320, 200}, {1280, 960}, {4, 5}}, Case{{320, 200}, {1600, 1200}, {5, 6}},
        Case{{720, 400}, {960, 720}, {2, 2}}, Case{{720, 400}, {640, 480}, {1, 2}},
        Case{{320, 200}, {100, 75}, {1, 1}}}) {
    EXPECT_EQ(PreScale(c.source, c.target), c.factor) << c.target.width << "x" << c.target.height;
  }
}

TEST(SharpScaleTest, Fit43CentresTheLargest43Rectangle) {
  EXPECT_EQ(Fit43({1920, 1080}), (Rect{240, 0, 1440, 1080}));
  EXPECT_EQ(Fit43({800, 800}), (Rect{0, 100, 800, 600}));
  EXPECT_EQ(Fit43({1280, 960}), (Rect{0, 0, 1280, 960}));
  EXPECT_EQ(Fit43({1001, 700}), (Rect{34, 0, 933, 700}));
  EXPECT_EQ(Fit43({1, 1}), (Rect{0, 0, 1, 1}));
}

RgbImage Stripes(int width, int height) {
  // Columns and rows in a pattern that shows every blend: pixel (x, y) white when x + y is odd.
  RgbImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x + y) % 2) image.Set(x, y, Rgb{255, 255, 255});
  return image;
}

TEST(SharpScaleTest, WholeMultiplesAreExactRepetition) {
  const RgbImage source = Stripes(320, 200);
  const RgbImage out = ScaleSharp(source, 1600, 1200);  // 5 x 6: the exact 4:3 of mode 13h
  ASSERT_EQ(out.width, 1600);
  ASSERT_EQ(out.height, 1200);
  for (int y = 0; y < 1200; y += 7)
    for (int x = 0; x < 1600; x += 3)
      ASSERT_EQ(out.At(x, y), source.At(x / 5, y / 6)) << x << "," << y;
}

TEST(SharpScaleTest, OnlyTheRemainderIsSmoothed) {
  // 200 rows to 960: pre-scaled 5 times to 1000 rows, then resampled down. Each output row is
  // a pure source row except where a pre-scaled row boundary falls inside it: at most one
  // blended output row per source row, and no output column blended (320 to 1280 is exact).
  const RgbImage source = Stripes(320, 200);
  const RgbImage out = ScaleTo43(source, 960);
  ASSERT_EQ(out.width, 1280);
  ASSERT_EQ(out.height, 960);
  int blended_rows = 0;
  for (int y = 0; y < 960; ++y) {
    const Rgb first = out.At(0, y);
    const bool pure = first == Rgb{0, 0, 0} || first == Rgb{255, 255, 255};
    if (!pure) ++blended_rows;
    for (int x = 0; x < 1280; ++x) {
      const Rgb c = out.At(x, y);
      ASSERT_EQ(c.r, c.g);
      // Neighbouring source columns alternate, so a pure row alternates every 4 output dots.
      if (pure) {
        ASSERT_EQ(c.r, ((x / 4 + (first.r ? 0 : 1)) % 2) ? 0 : 255) << x << "," << y;
      }
    }
  }
  EXPECT_GT(blended_rows, 0);
  EXPECT_LE(blended_rows, 200);
  // A plain bilinear 200-to-960 stretch would blend nearly every row.
  EXPECT_LT(blended_rows, 960 / 3);
}

TEST(SharpScaleTest, DownscalingKeepsTheAverageBrightness) {
  const RgbImage out = ScaleSharp(Stripes(720, 400), 360, 270);
  long sum = 0;
  for (size_t i = 0; i < out.rgb.size(); ++i) sum += out.rgb[i];
  const double mean = static_cast<double>(sum) / static_cast<double>(out.rgb.size());
  EXPECT_NEAR(mean, 127.5, 8.0);
}

// Updating only the rows that changed gives what scaling the whole picture gives, at sizes
// whose rows blend two source rows (200 to 720, 400 to 720) and at a whole multiple.
TEST(SharpScaleTest, UpdateMakesAgainOnlyTheRowsThatChanged) {
  struct Case {
    int source_w, source_h, width, height;
  };
  for (const Case& c :
       {Case{320, 200, 960, 720}, Case{720, 400, 960, 720}, Case{320, 200, 640, 400}}) {
    SCOPED_TRACE(std::to_string(c.source_w) + "x" + std::to_string(c.source_h));
    RgbImage source = Stripes(c.source_w, c.source_h);
    SharpScaler scaler;
    RgbImage out;
    EXPECT_EQ(scaler.Update(source, c.width, c.height, out), std::make_pair(0, c.height));
    EXPECT_EQ(out, ScaleSharp(source, c.width, c.height));
    EXPECT_EQ(scaler.Update(source, c.width, c.height, out), std::make_pair(0, 0));
    // A few pixels of two separate rows, one of them the last.
    source.Set(5, 10, Rgb{10, 200, 30});
    source.Set(c.source_w - 1, c.source_h - 1, Rgb{0, 0, 99});
    const auto [first, end] = scaler.Update(source, c.width, c.height, out);
    EXPECT_EQ(out, ScaleSharp(source, c.width, c.height));
    EXPECT_LE(first, 10 * c.height / c.source_h);
    EXPECT_GE(first, 10 * c.height / c.source_h - 2);
    EXPECT_EQ(end, c.height);
    // Another size makes all of it again.
    EXPECT_EQ(scaler.Update(source, c.width / 2, c.height / 2, out),
              std::make_pair(0, c.height / 2));
    EXPECT_EQ(out, ScaleSharp(source, c.width / 2, c.height / 2));
  }
}

}  // namespace
}  // namespace vurmat::host::picture
