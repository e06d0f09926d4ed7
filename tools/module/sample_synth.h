// The instruments of the soundtrack, synthesised: drums as one-shots, tones as short loops of
// whole waveform cycles. Deterministic: noise comes from a fixed-seed generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vurmat::module {

// Lengths and loops are in bytes and even; loop_length 0 means a one-shot.
struct SynthSample {
  std::vector<int8_t> data;
  size_t loop_start = 0;
  size_t loop_length = 0;
};

// The voices Synthesize knows, and the note each is made for:
//   kick, snare, closed_hat, open_hat, crash   drums, each played at its own note (below)
//   bass       plucked bass; one cycle of 256 bytes, so C-3 sounds C two octaves down
//   lead       two detuned pulse waves; 32-byte cycles, C-2 sounds middle C
//   minor, major  chord pads (root, third, fifth, octave, detuned); C-3 sounds the C chord
//              an octave below middle C; minor_stab, major_stab  the same chords, brighter
//   vox        a sung "aah" with two detuned voices; 64-byte cycles, C-3 sounds middle C
//   bubble     a rising blip; noise  a loop of soft noise for sweeps
std::vector<std::string> VoiceNames();

// Returns the named voice's sample, peaks near full scale (-128..127).
// Throws std::invalid_argument for an unknown voice.
SynthSample Synthesize(std::string_view voice);

}  // namespace vurmat::module
