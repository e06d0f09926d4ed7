// The constant tables the loader and the engine share.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vurmat::player {

// The 16 finetune rows x 36 notes of Amiga periods; entry (f, n) at f * 36 + n.
// Rows 0..7 are finetunes 0..+7, rows 8..15 finetunes -8..-1.
inline constexpr int kPeriodColumns = 36;
inline constexpr int kFinetuneRows = 16;
extern const std::array<int16_t, kFinetuneRows * kPeriodColumns> periodTable;

// One full sine period of amplitude 255 in 64 steps (vibrato and tremolo).
extern const std::array<int16_t, 64> sineTable;

// GUS pan positions of channels 0..3 (0 full left, 15 full right).
inline constexpr std::array<uint8_t, 4> panTable = {4, 12, 12, 4};

// The signatures that mark a 31-instrument file; any 4 bytes found anywhere in it count.
inline constexpr std::string_view signatureList =
    "M.K.2CHN4CHN6CHN8CHN10CH12CH14CH16CH18CH20CH22CH24CH";

}  // namespace vurmat::player
