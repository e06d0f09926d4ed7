// The band-limited step that a DAC's change of level enters the audio tap as: a Kaiser-windowed
// sinc, integrated, tabulated at kStepPhases sub-frame positions.
//
// The table is computed once, at build time, by make_step_kernel (which runs BuildStepKernel)
// and compiled in as kStepKernel, so that no run spends its start-up integrating it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vurmat::pc {

// h(t) = 2 fc sinc(2 fc t) I0(beta sqrt(1 - (2t / W)^2)) / I0(beta) for |t| < W / 2 (t in tap
// frames), step(t) = its integral from -W / 2, normalised to end at 1.
inline constexpr int kStepTaps = 32;                       // frames one step touches
inline constexpr double kStepWidthFrames = kStepTaps - 1;  // W
inline constexpr double kStepCutoff = 0.40;                // fc, of the tap rate: 17640 Hz
inline constexpr double kStepKaiserBeta = 8.0;             // stop band below -80 dB from 22050 Hz
inline constexpr int kStepPhases = 4096;                   // sub-frame positions: 5.5 ns apart
inline constexpr double kStepDelayFrames = kStepWidthFrames / 2;
inline constexpr int kStepScaleBits = 15;  // a whole level step is 1 << 15 in the table
inline constexpr int kStepKernelSize = kStepPhases * kStepTaps;

// Returns the table: row p holds, for the frames n + 1 .. n + kStepTaps after a step at frame
// n + p / kStepPhases, the differences of the step's samples in units of 1 << kStepScaleBits;
// each row adds up to exactly 1 << kStepScaleBits. Throws std::logic_error if a difference
// does not fit 16 bits. Takes some milliseconds: runs at build time.
std::vector<int16_t> BuildStepKernel();

// The table BuildStepKernel returns, as the build computed it (step_kernel_table.cpp).
extern const std::array<int16_t, kStepKernelSize> kStepKernel;

}  // namespace vurmat::pc
