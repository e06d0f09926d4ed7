#include <gtest/gtest.h>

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

TEST(DriftTrimTest, TrimsTowardTheTargetWithinHalfAPercent) {
  struct Case {
    double fill_s;
    double low, high;  // where the factor ends after ten seconds of 10 ms pushes
  };
  for (const Case& c :
       {Case{0.025, 1.0, 1.0}, Case{0.026, 1.0, 1.0}, Case{0.035, 0.995, 0.9999},
        Case{0.100, 0.995, 0.995}, Case{0.015, 1.0001, 1.005}, Case{0.0, 1.005, 1.005}}) {
    DriftTrim trim(0.025);
    double factor = 0;
    for (int i = 0; i < 1000; ++i) factor = trim.Update(c.fill_s);
    EXPECT_GE(factor, c.low) << c.fill_s;
    EXPECT_LE(factor, c.high) << c.fill_s;
  }
  // A single outlier moves the running mean little: no jump in pitch.
  DriftTrim trim(0.025);
  EXPECT_EQ(trim.Update(0.2), 1.0);
  trim.Reset();
  EXPECT_DOUBLE_EQ(trim.mean_fill_s(), 0.025);
}

}  // namespace
}  // namespace vurmat::host::window
