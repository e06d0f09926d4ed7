#include "sample_synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

namespace vurmat::module {
namespace {

constexpr double kPi = 3.14159265358979323846;
// A sample played at Amiga period p runs at this clock divided by p (samples per second).
constexpr double kPaulaClockHz = 3546836;
// Drums and blips are made at the rate of the note they are played at.
constexpr double kRateC3Hz = kPaulaClockHz / 214;  // note C-3
constexpr double kRateG3Hz = kPaulaClockHz / 143;  // note G-3: hats and the crash

class Noise {
 public:
  // Returns a value in [-1, 1) (xorshift32 from a fixed seed).
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_ = 0x2545F491;
};

// One-pole low-pass; High() gives the matching high-pass of the same input.
class OnePole {
 public:
  OnePole(double cutoff_hz, double rate_hz) : a_(std::exp(-2 * kPi * cutoff_hz / rate_hz)) {}
  double Low(double x) { return y_ = (1 - a_) * x + a_ * y_; }
  double High(double x) { return x - Low(x); }

 private:
  double a_ = 0;
  double y_ = 0;
};

// Scales to a peak of 127, rounds, and pads to an even length with silence.
SynthSample ToSample(const std::vector<double>& x, size_t loop_start, size_t loop_length) {
  double peak = 1e-9;
  for (double v : x) peak = std::max(peak, std::abs(v));
  SynthSample s;
  for (double v : x) {
    s.data.push_back(static_cast<int8_t>(std::clamp(std::lround(v * 127 / peak), -128L, 127L)));
  }
  if (s.data.size() % 2 != 0) s.data.push_back(0);
  s.loop_start = loop_start;
  s.loop_length = loop_length;
  return s;
}

size_t Samples(double seconds, double rate_hz) {
  return static_cast<size_t>(seconds * rate_hz);
}

// Shapes the end of a one-shot to silence over its last fade_s seconds.
void FadeOut(std::vector<double>& x, double fade_s, double rate_hz) {
  const size_t n = std::min(x.size(), Samples(fade_s, rate_hz));
  for (size_t i = 0; i < n; ++i)
    x[x.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
}

SynthSample Kick() {
  const double rate = kRateC3Hz;
  std::vector<double> x(Samples(0.32, rate));
  double phase = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f = 46 + 130 * std::exp(-t / 0.022) + 500 * std::exp(-t / 0.002);
    const double amp = (1 - std::exp(-t / 0.0006)) * std::exp(-t / 0.15);
    x[i] = std::tanh(1.7 * std::sin(phase)) * amp;
    phase += 2 * kPi * f / rate;
  }
  FadeOut(x, 0.03, rate);
  return ToSample(x, 0, 0);
}

SynthSample Snare() {
  const double rate = kRateC3Hz;
  std::vector<double> x(Samples(0.26, rate));
  Noise noise;
  OnePole high(1500, rate);
  OnePole low(6500, rate);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double body = 0.55 * std::sin(2 * kPi * 185 * t) * std::exp(-t / 0.04) +
                        0.25 * std::sin(2 * kPi * 330 * t) * std::exp(-t / 0.025);
    const double rattle = low.Low(high.High(noise.Next())) * std::exp(-t / 0.07);
    x[i] = (body + 1.1 * rattle) * (1 - std::exp(-t / 0.0008));
  }
  FadeOut(x, 0.04, rate);
  return ToSample(x, 0, 0);
}

// Six detuned square oscillators and noise, high-passed: the metal of hats and cymbals.
std::vector<double> Metal(double seconds, double decay_s, double cutoff_hz) {
  const double rate = kRateG3Hz;
  static constexpr double kPartialsHz[6] = {317, 476, 578, 817, 845, 1250};
  std::vector<double> x(Samples(seconds, rate));
  Noise noise;
  OnePole high1(cutoff_hz, rate);
  OnePole high2(cutoff_hz, rate);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double metal = 0;
    for (double f : kPartialsHz) metal += std::fmod(t * f, 1.0) < 0.5 ? 1 : -1;
    const double v = high2.High(high1.High(0.12 * metal + 0.8 * noise.Next()));
    x[i] = v * std::exp(-t / decay_s) * (1 - std::exp(-t / 0.0005));
  }
  FadeOut(x, seconds / 4, rate);
  return x;
}

SynthSample ClosedHat() {
  return ToSample(Metal(0.07, 0.016, 6000), 0, 0);
}
SynthSample OpenHat() {
  return ToSample(Metal(0.36, 0.11, 5500), 0, 0);
}
SynthSample Crash() {
  return ToSample(Metal(0.9, 0.32, 3500), 0, 0);
}

// Adds sine partials that repeat exactly every loop_length samples: partial k has
// cycles[k] cycles per loop and amplitude amps[k]. Sines start at 0, so notes start without a
// click, and the loop joins without one.
void AddPartials(std::vector<double>& x, size_t from, size_t count, size_t loop_length,
                 const std::vector<double>& cycles, const std::vector<double>& amps) {
  for (size_t k = 0; k < cycles.size(); ++k) {
    const double w = 2 * kPi * cycles[k] / static_cast<double>(loop_length);
    for (size_t i = from; i < from + count; ++i)
      x[i] += amps[k] * std::sin(w * static_cast<double>(i - from));
  }
}

SynthSample Bass() {
  constexpr size_t kCycle = 256;
  constexpr size_t kAttackCycles = 10;
  constexpr int kHarmonics = 40;
  std::vector<double> x((kAttackCycles + 1) * kCycle);
  // The brightness falls through the attack to the looped cycle's.
  auto harmonic = [](int h, double bright) {
    const double odd = h % 2 == 1 ? 1.25 : 1.0;
    const double body = h == 1 ? 1.3 : 1.0;
    return body * odd / h / (1 + std::pow(h / bright, 4));
  };
  const double final_bright = 5.5;
  for (size_t i = 0; i < x.size(); ++i) {
    const double u = std::min(1.0, static_cast<double>(i) / (kAttackCycles * kCycle));
    const double bright = final_bright + 16 * (1 - u) * (1 - u);
    const double level = 1 + 0.3 * (1 - u) * (1 - u);
    double v = 0;
    for (int h = 1; h <= kHarmonics; ++h) {
      v += harmonic(h, bright) * std::sin(2 * kPi * h * static_cast<double>(i % kCycle) / kCycle);
    }
    x[i] = level * v;
  }
  return ToSample(x, kAttackCycles * kCycle, kCycle);
}

SynthSample Lead() {
  constexpr size_t kLoop = 4096;  // 128 cycles of 32 bytes, and 129 of the detuned copy
  std::vector<double> x(kLoop);
  std::vector<double> cycles;
  std::vector<double> amps;
  for (double base : {128.0, 129.0}) {
    for (int h = 1; h <= 12; ++h) {
      cycles.push_back(base * h);
      amps.push_back(std::abs(std::sin(kPi * h * 0.3)) / h / (1 + std::pow(h / 8.0, 4)));
    }
  }
  AddPartials(x, 0, kLoop, kLoop, cycles, amps);
  return ToSample(x, 0, kLoop);
}

// A chord of four voices (ratios to the root), each with a detuned copy one cycle a loop up.
// Its cycles are long, so that chords are played in the highest octave, where the card path's
// whole-number pitch steps put every note within a few cents of the others.
// Partials stay below a quarter of the sample rate, so that playing the chord an octave up
// does not fold them back. A bright chord has more and stronger overtones and a weaker root.
SynthSample Chord(const std::vector<double>& ratios, bool bright) {
  constexpr size_t kLoop = 20480;  // the root: 160 cycles of 128 bytes
  constexpr double kRootCycles = 160;
  static constexpr double kVoiceLevels[4] = {1.0, 0.8, 0.75, 0.5};
  const int harmonics = bright ? 16 : 6;
  const double tilt = bright ? 1.0 : 1.6;
  std::vector<double> x(kLoop);
  std::vector<double> cycles;
  std::vector<double> amps;
  for (size_t v = 0; v < ratios.size(); ++v) {
    for (double detune : {0.0, 1.0}) {
      for (int h = 1; h <= harmonics; ++h) {
        const double c = (kRootCycles * ratios[v] + detune) * h;
        if (c >= kLoop / 4.0) break;
        cycles.push_back(c);
        const double root = bright && v == 0 && h == 1 ? 0.5 : 1.0;
        amps.push_back(root * kVoiceLevels[v] / std::pow(h, tilt));
      }
    }
  }
  AddPartials(x, 0, kLoop, kLoop, cycles, amps);
  return ToSample(x, 0, kLoop);
}

SynthSample Vox() {
  constexpr size_t kLoop = 8192;  // 128 cycles of 64 bytes, 129 of the second voice
  // At C-3 a 64-byte cycle sounds at this fundamental; the vowel's formants sit on it.
  constexpr double kF0Hz = kRateC3Hz / 64;
  struct Formant {
    double hz, level, width_hz;
  };
  static constexpr Formant kAah[4] = {
      {760, 1.0, 100}, {1180, 0.55, 120}, {2600, 0.22, 170}, {3300, 0.1, 250}};
  std::vector<double> x(kLoop);
  std::vector<double> cycles;
  std::vector<double> amps;
  for (double base : {128.0, 129.0}) {
    for (int h = 1; h <= 24; ++h) {
      const double f = h * kF0Hz;
      double a = 0.06 / h;
      for (const Formant& m : kAah) a += m.level / (1 + std::pow((f - m.hz) / m.width_hz, 2));
      cycles.push_back(base * h);
      amps.push_back(base == 128 ? a : 0.7 * a);
    }
  }
  AddPartials(x, 0, kLoop, kLoop, cycles, amps);
  return ToSample(x, 0, kLoop);
}

SynthSample Bubble() {
  const double rate = kRateC3Hz;
  std::vector<double> x(Samples(0.14, rate));
  double phase = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f = 450 * std::pow(3.0, t / 0.14);
    x[i] = std::sin(phase) * (1 - std::exp(-t / 0.004)) * std::exp(-t / 0.05);
    phase += 2 * kPi * f / rate;
  }
  FadeOut(x, 0.03, rate);
  return ToSample(x, 0, 0);
}

SynthSample SoftNoise() {
  constexpr size_t kLoop = 8192;
  std::vector<double> x(kLoop);
  Noise noise;
  OnePole low(4000, kRateC3Hz);
  for (double& v : x) v = low.Low(noise.Next());
  return ToSample(x, 0, kLoop);
}

const std::vector<double> kMinor = {1, 6.0 / 5, 3.0 / 2, 2};
const std::vector<double> kMajor = {1, 5.0 / 4, 3.0 / 2, 2};

const std::map<std::string, std::function<SynthSample()>, std::less<>>& Voices() {
  static const std::map<std::string, std::function<SynthSample()>, std::less<>> voices = {
      {"kick", Kick},
      {"snare", Snare},
      {"closed_hat", ClosedHat},
      {"open_hat", OpenHat},
      {"crash", Crash},
      {"bass", Bass},
      {"lead", Lead},
      {"minor", [] { return Chord(kMinor, false); }},
      {"major", [] { return Chord(kMajor, false); }},
      {"minor_stab", [] { return Chord(kMinor, true); }},
      {"major_stab", [] { return Chord(kMajor, true); }},
      {"vox", Vox},
      {"bubble", Bubble},
      {"noise", SoftNoise},
  };
  return voices;
}

}  // namespace

std::vector<std::string> VoiceNames() {
  std::vector<std::string> names;
  for (const auto& [name, make] : Voices()) names.push_back(name);
  return names;
}

SynthSample Synthesize(std::string_view voice) {
  const auto it = Voices().find(voice);
  if (it == Voices().end()) throw std::invalid_argument("unknown voice " + std::string(voice));
  return it->second();
}

}  // namespace vurmat::module
