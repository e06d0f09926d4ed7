// The DAC output stage: each byte is a band-limited step at its exact time, so a 22 kHz stream
// reaches the 44.1 kHz tap without timing jitter or folded images; and the SB's low-pass.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <vector>

#include "base/exact_time.h"
#include "pc/dac_steps.h"
#include "pc/machine.h"

namespace vurmat::pc {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint16_t kDacPort = 0x378;
constexpr uint16_t kDspWrite = 0x22C;

MachineSettings Settings(bool filter = false, int64_t port_cost_ns = 1'000) {
  MachineSettings s;
  s.cards.dac_port = kDacPort;
  s.cards.sb_filter = filter;
  s.port_cost_ns = port_cost_ns;
  return s;
}

std::vector<double> RecordLeft(Machine& m, std::vector<double>& into) {
  m.audio_tap().AddSink([&into](int64_t, std::span<const int16_t> s) {
    for (size_t i = 0; i < s.size(); i += 2) into.push_back(s[i]);
  });
  return into;
}

// The kernel as its constants describe it, integrated here by Gauss-Legendre quadrature (not
// on the renderer's grid): the step's value t frames after its centre, 0 before, 1 after.
double ExpectedStep(double t) {
  const double half = kStepWidthFrames / 2;
  if (t <= -half) return 0;
  if (t >= half) return 1;
  const auto h = [half](double x) {
    const double a = 2 * kStepCutoff * x;
    const double sinc = a == 0 ? 1 : std::sin(kPi * a) / (kPi * a);
    const double r = x / half;
    return 2 * kStepCutoff * sinc * std::cyl_bessel_i(0.0, kStepKaiserBeta * std::sqrt(1 - r * r));
  };
  // Five-point Gauss-Legendre on 1/64-frame pieces.
  static const double kX[] = {0, 0.5384693101056831, 0.9061798459386640};
  static const double kW[] = {0.5688888888888889, 0.4786286704993665, 0.2369268850561891};
  const auto integral = [&](double from, double to) {
    double sum = 0;
    const int pieces = static_cast<int>(std::ceil((to - from) * 64));
    const double d = (to - from) / pieces;
    for (int p = 0; p < pieces; ++p) {
      const double mid = from + (p + 0.5) * d;
      sum += kW[0] * h(mid);
      for (int i = 1; i < 3; ++i) sum += kW[i] * (h(mid - kX[i] * d / 2) + h(mid + kX[i] * d / 2));
    }
    return sum * d / 2;
  };
  return integral(-half, t) / integral(-half, half);
}

// A single step at a sub-frame time has the band-limited step's shape, centred
// kStepDelayFrames after the step's own time. A step snapped to a frame, or misplaced by a
// 1/100 frame, is off by more than a hundred.
TEST(DacSteps, StepHasTheKernelsShapeAtItsSubFrameTime) {
  for (const double offset : {0.25, 0.7}) {
    SCOPED_TRACE(offset);
    Machine m(Settings(false, 0));
    std::vector<double> left;
    RecordLeft(m, left);
    const double at_frame = 300 + offset;
    const auto at_ns = static_cast<int64_t>(std::llround(at_frame * 1e9 / kAudioTapRateHz));
    const double x = static_cast<double>(at_ns) * kAudioTapRateHz / 1e9;  // exactly where it is
    m.AdvanceTo(at_ns);
    m.Out8(kDacPort, 0xC0);  // half scale: the step's overshoot (about 9 %) must not clip
    m.AdvanceTo(at_ns + 5'000'000);
    m.FlushAudio();
    ASSERT_GT(left.size(), 400u);
    double worst = 0;
    for (int f = 250; f < 400; ++f) {
      const double expected = 64 * 256 * ExpectedStep(f - x - kStepDelayFrames);
      worst = std::max(worst, std::abs(left[f] - expected));
    }
    // The phase table places a step within 1/8192 frame: a few steps of 16 bits at most.
    EXPECT_LT(worst, 8.0);
  }
}

// Magnitude of frequency f_hz in samples (44.1 kHz) under a 4-term Blackman-Harris window.
double Magnitude(const std::vector<double>& x, double f_hz) {
  std::complex<double> sum = 0;
  double gain = 0;
  const size_t n = x.size();
  for (size_t i = 0; i < n; ++i) {
    const double u = 2 * kPi * static_cast<double>(i) / static_cast<double>(n - 1);
    const double w =
        0.35875 - 0.48829 * std::cos(u) + 0.14128 * std::cos(2 * u) - 0.01168 * std::cos(3 * u);
    gain += w;
    sum += w * x[i] * std::polar(1.0, -2 * kPi * f_hz * static_cast<double>(i) / kAudioTapRateHz);
  }
  return 2 * std::abs(sum) / gain;
}

double Db(double ratio) {
  return 20 * std::log10(ratio);
}

// The SB handler's bytes at a 1193182 / 54 Hz timer: one sample of tone per interrupt.
struct ToneThroughSb {
  // amplitude in DAC steps; below full scale, so that no step's overshoot clips in the tap.
  ToneThroughSb(bool filter, double tone_hz, double amplitude) : machine(Settings(filter)) {
    RecordLeft(machine, left);
    const FarPtr at = machine.interrupts().RegisterHandler([this, tone_hz, amplitude] {
      const double t = static_cast<double>(n++) * kStreamHz;
      const auto b =
          static_cast<uint8_t>(std::lround(128 + amplitude * std::sin(2 * kPi * tone_hz * t)));
      machine.Out8(kDspWrite, 0x10);
      machine.Out8(kDspWrite, b);
      byte_times.push_back(machine.now_ns());
      bytes.push_back(b);
      machine.Out8(0x20, 0x20);
    });
    machine.Out8(0x226, 1);
    machine.Out8(0x226, 0);
    machine.Out8(kDspWrite, 0xD1);
    machine.interrupts().SetVector(0x08, at);
    machine.Out8(0x43, 0x34);
    machine.Out8(0x40, 54);
    machine.Out8(0x40, 0);
    machine.Delay(1'700'000'000);
    machine.FlushAudio();
  }
  // 65536 frames from 0.1 s on.
  std::vector<double> Window(const std::vector<double>& all) const {
    return std::vector<double>(all.begin() + 4410, all.begin() + 4410 + 65536);
  }
  static constexpr double kStreamHz = 1.0 / (1193182.0 / 54);  // seconds per sample
  Machine machine;
  std::vector<double> left;
  std::vector<int64_t> byte_times;
  std::vector<uint8_t> bytes;
  int64_t n = 0;
};

// What a renderer that snaps each byte to the tap frame that holds its time would make.
std::vector<double> FrameSnapped(const ToneThroughSb& tone, size_t frames) {
  std::vector<double> out(frames, 0);
  size_t next = 0;
  double level = 0;
  for (size_t f = 0; f < frames; ++f) {
    const int64_t frame_ns = base::CycleToNs(kAudioTapClock, static_cast<int64_t>(f));
    while (next < tone.byte_times.size() && tone.byte_times[next] <= frame_ns)
      level = (tone.bytes[next++] - 128) * 256.0;
    out[f] = level;
  }
  return out;
}

// A step whose first frames the tap has taken already (it comes late) puts those frames' part
// in the level at once: every frame still to come hears what it would have heard on time.
TEST(DacSteps, ALateStepLeavesTheFramesStillToComeAsOnTime) {
  constexpr int64_t kStepNs = 2'000'000;  // frame 88.2
  constexpr int64_t kFrames = 400;
  const auto render = [](int64_t taken_first) {
    DacSteps steps;
    steps.Step(1'000'000, 50);
    std::vector<int32_t> mix(2 * kFrames, 0);
    std::span<int32_t> all(mix);
    if (taken_first > 0) steps.MixInto(0, all.first(2 * taken_first));
    steps.Step(kStepNs, -90);
    steps.MixInto(taken_first, all.subspan(2 * taken_first));
    return mix;
  };
  const std::vector<int32_t> on_time = render(0);
  for (const int64_t taken : {90, 100, 119, 121}) {  // within the step's 32 frames and past it
    SCOPED_TRACE(taken);
    const std::vector<int32_t> late = render(taken);
    EXPECT_NE(on_time[2 * 95], on_time[2 * 130]);  // frame 95 is within the step
    for (int64_t i = 2 * taken; i < 2 * kFrames; ++i) ASSERT_EQ(late[i], on_time[i]) << i / 2;
  }
}

// A tone whose period is 22 stream samples: the byte stream's own spectrum holds only the
// tone's harmonics, so every other line below 22050 Hz at |k f0 - m 44100| is an image folded
// back by the tap. Those must stay 60 dB under the tone.
TEST(DacSteps, TwentyTwoKilohertzStreamHasNoFoldedImages) {
  const double stream_hz = 1193182.0 / 54;
  const double f0 = stream_hz / 22;
  ToneThroughSb tone(false, f0, 100);
  const auto worst_alias = [f0](const std::vector<double>& x) {
    const double level = Magnitude(x, f0);
    double worst = -1000;
    for (int m = 1; m <= 2; ++m)
      for (int k = 1; k * f0 < m * 44100.0 + 22050; ++k) {
        const double f = std::abs(k * f0 - m * 44100.0);
        if (f > 20 && f < 22030) worst = std::max(worst, Db(Magnitude(x, f) / level));
      }
    return worst;
  };
  const std::vector<double> ours = tone.Window(tone.left);
  EXPECT_NEAR(Db(Magnitude(ours, f0) / (100 * 256)), 0, 0.1);
  EXPECT_LT(worst_alias(ours), -60);
  // The measure sees the fault it is for: snapped steps fold their images back.
  const std::vector<double> snapped = tone.Window(FrameSnapped(tone, tone.left.size()));
  EXPECT_GT(worst_alias(snapped), -40);
}

// The SB 2.0-style output filter: second-order Butterworth at 4.8 kHz, by the bilinear
// transform with the cutoff prewarped, so |H(f)| = 1 / sqrt(1 + r^4) with
// r = tan(pi f / 44100) / tan(pi 4800 / 44100).
TEST(DacSteps, SbFilterLowersTonesAsASecondOrderLowPassAt4800Hz) {
  for (const double f : {2000.0, 10000.0}) {
    SCOPED_TRACE(f);
    ToneThroughSb plain(false, f, 80);
    ToneThroughSb filtered(true, f, 80);
    const double r = std::tan(kPi * f / 44100) / std::tan(kPi * 4800 / 44100);
    const double expected_db = Db(1 / std::sqrt(1 + r * r * r * r));
    const double got_db =
        Db(Magnitude(filtered.Window(filtered.left), f) / Magnitude(plain.Window(plain.left), f));
    EXPECT_NEAR(got_db, expected_db, 0.1);
  }
}

}  // namespace
}  // namespace vurmat::pc
