#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "host/window/drift_trim.h"
#include "host/window/frame_ring.h"

namespace vurmat::host::window {
namespace {

TEST(FrameRingTest, WrapsAroundAndNeverOverfills) {
  FrameRing ring(5);
  EXPECT_EQ(ring.capacity(), 5u);
  const std::vector<int16_t> a = {1, -1, 2, -2, 3, -3, 4, -4};
  std::vector<int16_t> got(16, 0);
  EXPECT_EQ(ring.Write(a.data(), 4), 4u);
  EXPECT_EQ(ring.Read(got.data(), 3), 3u);
  EXPECT_EQ(got[4], 3);
  // 1 left; 4 more fit, the rest does not.
  const std::vector<int16_t> b = {5, -5, 6, -6, 7, -7, 8, -8, 9, -9, 10, -10};
  EXPECT_EQ(ring.Write(b.data(), 6), 4u);
  EXPECT_EQ(ring.size(), 5u);
  EXPECT_EQ(ring.Write(b.data(), 1), 0u);
  EXPECT_EQ(ring.Read(got.data(), 8), 5u);
  EXPECT_EQ(std::vector<int16_t>(got.begin(), got.begin() + 10),
            (std::vector<int16_t>{4, -4, 5, -5, 6, -6, 7, -7, 8, -8}));
  EXPECT_EQ(ring.Read(got.data(), 1), 0u);
}

TEST(FrameRingTest, OneWriterOneReaderKeepTheOrder) {
  FrameRing ring(64);
  constexpr int kFrames = 200'000;
  std::vector<int16_t> received;
  received.reserve(kFrames * 2);
  std::thread reader([&] {
    int16_t chunk[2 * 37];
    while (received.size() < kFrames * 2) {
      const size_t n = ring.Read(chunk, 37);
      received.insert(received.end(), chunk, chunk + n * 2);
      if (n == 0) std::this_thread::yield();
    }
  });
  int next = 0;
  while (next < kFrames) {
    int16_t chunk[2 * 23];
    const int n = std::min(23, kFrames - next);
    for (int i = 0; i < n; ++i) {
      chunk[i * 2] = static_cast<int16_t>(next + i);
      chunk[i * 2 + 1] = static_cast<int16_t>(~(next + i));
    }
    size_t done = 0;
    while (done < static_cast<size_t>(n)) {
      done += ring.Write(chunk + done * 2, static_cast<size_t>(n) - done);
      if (done < static_cast<size_t>(n)) std::this_thread::yield();
    }
    next += n;
  }
  reader.join();
  for (int i = 0; i < kFrames; ++i) {
    ASSERT_EQ(received[static_cast<size_t>(i) * 2], static_cast<int16_t>(i)) << i;
    ASSERT_EQ(received[static_cast<size_t>(i) * 2 + 1], static_cast<int16_t>(~i)) << i;
  }
}

TEST(DriftTrimTest, TrimsInProportionToTheFillErrorWithinFourPercent) {
  struct Case {
    double fill_s;
    double factor;  // after ten seconds of 1 ms pushes at that fill
  };
  for (const Case& c :
       {Case{0.025, 1.0}, Case{0.026, 0.996}, Case{0.030, 0.98}, Case{0.040, 0.96},
        Case{0.100, 0.96}, Case{0.0235, 1.006}, Case{0.015, 1.04}, Case{0.0, 1.04}}) {
    DriftTrim trim(0.025);
    double factor = 0;
    for (int i = 0; i < 10'000; ++i) factor = trim.Update(c.fill_s, 0.001);
    EXPECT_NEAR(factor, c.factor, 1e-9) << c.fill_s;
  }
  DriftTrim trim(0.025);
  trim.Update(0.05, 1.0);
  trim.Reset();
  EXPECT_DOUBLE_EQ(trim.mean_fill_s(), 0.025);
}

TEST(DriftTrimTest, TheDevicePeriodsSawtoothStaysOutOfTheRatio) {
  // The device takes 256 frames at once: the fill saws by a period at the callbacks' pace
  // around the target, and pushes each millisecond see it at ever other phases. The ratio must
  // not wobble with it by more than two or three cents (0.15 %; the ear tells five), yet a
  // real change of the fill must still come through within a fraction of a second.
  constexpr double kTarget = 0.025;
  for (const double rate_hz : {48'000.0, 44'100.0}) {
    const double period_s = 256 / rate_hz;
    DriftTrim trim(kTarget);
    double low = 2, high = 0;
    for (int ms = 0; ms < 4000; ++ms) {
      const double phase = std::fmod(ms * 0.001, period_s) / period_s;  // since the callback
      const double factor = trim.Update(kTarget + period_s * (0.5 - phase), 0.001);
      if (ms < 500) continue;
      low = std::min(low, factor);
      high = std::max(high, factor);
    }
    EXPECT_LT(high - low, 0.0015) << rate_hz;
    EXPECT_NEAR((high + low) / 2, 1, 0.0003) << rate_hz;
    double factor = 1;
    for (int ms = 0; ms < 300; ++ms) factor = trim.Update(kTarget + 0.003, 0.001);
    EXPECT_LT(factor, 0.994) << rate_hz;
  }
}

}  // namespace
}  // namespace vurmat::host::window
