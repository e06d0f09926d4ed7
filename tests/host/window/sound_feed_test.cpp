// The sound path between the machine and a sound device, run on a model clock: model devices
// that take their periods at a pace of their own (off their nominal rate, wandering, late,
// in bursts) against a model machine that pushes the tap's sound every millisecond (with
// stalls). The device must never run dry and no frame may be dropped.
#include "host/window/sound_feed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/window/device_rate.h"

namespace vurmat::host::window {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTapRateHz = 44'100;

// A fixed sequence of numbers in [0, 1): the same run every time.
class Noise {
 public:
  double Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

 private:
  uint64_t state_ = 12345;
};

struct DeviceModel {
  int rate_hz = 48'000;  // nominal
  int period_frames = 256;
  double pace = 1.0;       // the rate it really takes frames at, over the nominal one
  double wander = 0;       // the pace swings by this fraction, over a 3 s cycle
  double jitter_s = 0;     // each callback comes up to this late
  int burst_every = 0;     // every n-th callback comes a period late, the next one with it
  double start_gap_s = 0;  // after its first callback the device waits this long
  double stop_at_s = 0;    // from this time on it takes nothing for stop_for_s
  double stop_for_s = 0;
  bool catch_up = false;    // and then takes what it missed at once (else it goes on from there)
  double busy_until_s = 0;  // until then its pace is busy_pace times the usual one
  double busy_pace = 1;
};

// Times of the callbacks of a model device.
class DeviceCallbacks {
 public:
  explicit DeviceCallbacks(const DeviceModel& d) : d_(d) {}
  double Next() {
    double at = ideal_s_ + noise_.Next() * d_.jitter_s;
    if (d_.burst_every > 0 && count_ % d_.burst_every == d_.burst_every - 1)
      at = ideal_s_ + static_cast<double>(d_.period_frames) / d_.rate_hz;
    at = std::max(at, last_s_);
    const double pace = d_.pace * (1 + d_.wander * std::sin(2 * kPi * ideal_s_ / 3.0)) *
                        (ideal_s_ < d_.busy_until_s ? d_.busy_pace : 1);
    ideal_s_ += static_cast<double>(d_.period_frames) / (d_.rate_hz * pace);
    if (count_ == 0) ideal_s_ += d_.start_gap_s;
    if (d_.stop_for_s > 0 && ideal_s_ >= d_.stop_at_s && !stopped_) {
      stopped_ = true;
      if (d_.catch_up)
        late_until_s_ = ideal_s_ + d_.stop_for_s;
      else
        ideal_s_ += d_.stop_for_s;
    }
    at = std::max(at, late_until_s_);
    ++count_;
    last_s_ = at;
    return at;
  }

 private:
  DeviceModel d_;
  Noise noise_;
  double ideal_s_ = 0;
  double last_s_ = 0;
  int64_t count_ = 0;
  bool stopped_ = false;
  double late_until_s_ = 0;
};

struct MachineModel {
  double stall_every_s = 0;  // the machine thread stops pushing for stall_s this often
  double stall_s = 0;
};

struct Outcome {
  SoundStats stats;
  int64_t silent_inside = 0;  // silent device frames between the first and the last sound
  int64_t off_level = 0;      // sounding frames away from the level pushed
};

constexpr int16_t kLevel = 8000;

// Runs the machine for seconds after the device is steady (as AudioOut::Open waits), then
// drains the ring. The machine pushes each millisecond of its clock when the host's clock
// reaches it, as the pacer holds it; after a stall (its own, or a wait for room in the ring)
// it catches up at once, a millisecond at a time, and a lag beyond 100 ms is forgotten.
Outcome RunModel(const DeviceModel& device, const MachineModel& machine, bool trim_drift,
                 double seconds) {
  SoundFeedSettings settings;
  settings.rate_hz = device.rate_hz;
  settings.period_frames = device.period_frames;
  settings.trim_drift = trim_drift;
  SoundFeed feed(settings);
  EXPECT_TRUE(feed.ok()) << feed.error();
  DeviceCallbacks callbacks(device);
  std::vector<int16_t> played;
  std::vector<int16_t> period(static_cast<size_t>(device.period_frames) * 2);
  std::vector<int16_t> tap;
  double start_s = -1;   // the host's time of the machine's time 0
  double free_s = 0;     // the machine pushes nothing before this
  bool waiting = false;  // for room in the ring
  int64_t tap_frames = 0;
  int64_t pushes = 0;
  bool finished = false;
  double last_callback_s = 0;
  double callback_s = callbacks.Next();
  for (;;) {
    const double since_s = static_cast<double>(pushes) * 0.001;
    double push_s = start_s + since_s;
    if (machine.stall_every_s > 0) {
      const double into_stall_s = std::fmod(since_s, machine.stall_every_s);
      if (into_stall_s < machine.stall_s) push_s += machine.stall_s - into_stall_s;
    }
    push_s = std::max(push_s, free_s);
    if (start_s >= 0 && !finished && !waiting && push_s <= callback_s) {
      ++pushes;
      size_t left = 0;
      if (since_s >= seconds) {
        feed.Finish(push_s);
        left = feed.StorePending(push_s);
        finished = true;
      } else {
        const int64_t due = static_cast<int64_t>(since_s * kTapRateHz);
        tap.assign(static_cast<size_t>(due - tap_frames) * 2, kLevel);
        tap_frames = due;
        left = feed.Push(tap, push_s);
      }
      waiting = left > 0 && feed.DeviceTaking(push_s);
      if (left > 0 && !waiting) feed.DropPending();
      continue;
    }
    if (finished && !waiting && feed.queued_frames() == 0) break;
    if (waiting) {
      // The machine looks again and again; a device silent too long has stopped.
      const double stopped_s = last_callback_s + SoundFeed::kStoppedS + 1e-6;
      if (callback_s > stopped_s && !feed.DeviceTaking(stopped_s)) {
        feed.DropPending();
        waiting = false;
        free_s = stopped_s;
        continue;
      }
    }
    feed.Fill(period.data(), static_cast<size_t>(device.period_frames), callback_s);
    played.insert(played.end(), period.begin(), period.end());
    last_callback_s = callback_s;
    if (waiting && feed.StorePending(callback_s) == 0) {
      waiting = false;
      free_s = callback_s;
      const double lag_s = free_s - (start_s + static_cast<double>(pushes) * 0.001);
      if (lag_s > 0.1) start_s += lag_s;
    }
    if (start_s < 0 && (feed.rate_known() || callback_s >= 3.0)) start_s = callback_s;
    callback_s = callbacks.Next();
  }
  Outcome o;
  o.stats = feed.stats();
  const size_t frames = played.size() / 2;
  auto silent = [&](size_t i) { return played[i * 2] == 0 && played[i * 2 + 1] == 0; };
  size_t first = 0;
  while (first < frames && silent(first)) ++first;
  size_t last = frames;
  while (last > first && silent(last - 1)) --last;
  for (size_t i = first; i < last; ++i) {
    if (silent(i)) {
      ++o.silent_inside;
    } else if (i > first + 100 && i + 100 < last &&
               (std::abs(played[i * 2] - kLevel) > 2 || std::abs(played[i * 2 + 1] - kLevel) > 2)) {
      ++o.off_level;
    }
  }
  return o;
}

TEST(SoundFeedTest, ModelDevicesNeverRunDryAndLoseNothing) {
  struct Case {
    std::string name;
    DeviceModel device;
    MachineModel machine;
  };
  // SDL's disk and dummy drivers wait whole milliseconds per period: 4.5 % fast, the pace
  // wandering with the host's load, and 4 % slower while the window starts (its thread gets
  // less of the host then). A timer-driven sound server a little slow and wandering,
  // asking for two periods at once now and then; one that starts two seconds late; one that
  // now and then takes nothing for 25 ms and then catches up. Presents of the window stall the
  // machine thread for up to about 10 ms.
  const Case cases[] = {
      {"disk driver", {48'000, 256, 1.045, 0.01, 0.0005}, {0.3, 0.012}},
      {"busy start", {48'000, 256, 1.045, 0.01, 0.001, 0, 0, 0, 0, false, 0.8, 0.96}, {0.3, 0.010}},
      {"sound server", {44'100, 256, 0.9975, 0.01, 0.001, 40}, {0.5, 0.010}},
      {"late start", {48'000, 256, 1.0, 0.002, 0.001, 0, 2.0}, {}},
      {"slow driver", {44'100, 256, 0.96, 0.005, 0.002}, {1.0, 0.008}},
      {"server stall", {48'000, 256, 1.0, 0.005, 0.001, 0, 0, 10.0, 0.025, true}, {0.5, 0.010}},
  };
  for (const Case& c : cases) {
    const Outcome o = RunModel(c.device, c.machine, true, 30.0);
    EXPECT_EQ(o.stats.underruns, 0) << c.name;
    EXPECT_EQ(o.stats.frames_dropped, 0) << c.name;
    EXPECT_EQ(o.silent_inside, 0) << c.name;
    EXPECT_EQ(o.off_level, 0) << c.name;
    EXPECT_EQ(o.stats.frames_played, o.stats.frames_pushed) << c.name;
    // Frames waiting for a device that stopped are late by as much as it stopped.
    EXPECT_LE(o.stats.latency_max_s, 0.050 + c.device.stop_for_s) << c.name;
    EXPECT_NEAR(o.stats.device_rate_hz / (c.device.rate_hz * c.device.pace), 1,
                std::max(c.device.wander, 0.001))
        << c.name;
  }
  // Resampled to the nominal rate, the disk driver runs dry again and again.
  const Outcome nominal = RunModel(cases[0].device, cases[0].machine, false, 30.0);
  EXPECT_GT(nominal.stats.underruns, 50);
  EXPECT_GT(nominal.silent_inside, 0);
}

TEST(SoundFeedTest, AStoppedDeviceDoesNotHoldTheMachine) {
  // The device takes nothing for a second: the machine waits for room only until it is clear
  // that the device has stopped, then goes on at its own pace and the frames are dropped.
  DeviceModel device;
  device.stop_at_s = 5.0;
  device.stop_for_s = 1.0;
  const Outcome o = RunModel(device, MachineModel{}, true, 10.0);
  EXPECT_LT(o.stats.held_s, 2 * SoundFeed::kStoppedS);
  const double lost_s = static_cast<double>(o.stats.frames_dropped) / device.rate_hz;
  EXPECT_GT(lost_s, 0.9);
  EXPECT_LT(lost_s, 1.0);
  EXPECT_EQ(o.stats.underruns, 0);
  EXPECT_EQ(o.silent_inside, 0);
}

TEST(DeviceRateTest, MeasuresTheRateTheCallbacksTakeFramesAt) {
  struct Case {
    double pace;
    double jitter_s;
    double start_gap_s;
    int burst_every;
  };
  for (const Case& c : {Case{1.0, 0, 0, 0}, Case{1.045, 0.0005, 0, 0}, Case{0.9975, 0.002, 0, 0},
                        Case{1.01, 0.001, 2.0, 0}, Case{0.99, 0.001, 0, 30}}) {
    DeviceModel d;
    d.pace = c.pace;
    d.jitter_s = c.jitter_s;
    d.start_gap_s = c.start_gap_s;
    d.burst_every = c.burst_every;
    DeviceCallbacks callbacks(d);
    DeviceRate rate(d.rate_hz);
    int64_t frames = 0;
    double at = 0;
    double known_at = -1;
    while (at < c.start_gap_s + 5.0) {
      at = callbacks.Next();
      rate.Observe(at, frames, d.period_frames);
      frames += d.period_frames;
      if (known_at < 0 && rate.known()) known_at = at;
    }
    // Counted a little over 0.1 s after the device began to take frames steadily.
    EXPECT_GE(known_at, c.start_gap_s + DeviceRate::kMinSpanS) << c.pace;
    EXPECT_LT(known_at, c.start_gap_s + 0.15) << c.pace;
    EXPECT_EQ(rate.restarts(), c.start_gap_s > 0 ? 1 : 0) << c.pace;
    EXPECT_NEAR(rate.rate_hz() / (d.rate_hz * c.pace), 1, 0.0005) << c.pace;
  }
  // A device ten times faster than its rate (SDL's disk driver told to wait 1 ms per 10 ms
  // period) is not believed: the nominal rate stays.
  DeviceRate rate(48'000);
  for (int i = 0; i < 1000; ++i) rate.Observe(i * 0.001, i * 480, 480);
  EXPECT_FALSE(rate.known());
  EXPECT_EQ(rate.rate_hz(), 48'000);
}

}  // namespace
}  // namespace vurmat::host::window
