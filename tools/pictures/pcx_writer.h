// Writer of 256-colour PCX files as the intro reads them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "indexed_image.h"

namespace vurmat::pictures {

inline constexpr size_t kPcxHeaderBytes = 128;
// Header, palette marker and palette: the file bytes that are not run-length data.
inline constexpr size_t kPcxFrameBytes = kPcxHeaderBytes + 1 + 768;
// The largest heap block the intro can allocate; both the pixel block and the run-length data
// are read into one block each.
inline constexpr size_t kLargestBlockBytes = 65528;

// Returns the run-length coding of one row: runs of at most 63, a single index below 192 as
// itself, a single index of 192 or more as a run of one.
std::vector<uint8_t> EncodePcxRow(const uint8_t* row, int width);

// Returns the whole file: version 5, RLE, 8 bits, one plane, bytes per line = width, window
// (0, 0)-(width - 1, height - 1), the data, 0x0C and the palette.
// Throws std::invalid_argument for an odd or zero width, a zero height, a pixel block larger
// than one heap block, or run-length data larger than one heap block.
std::vector<uint8_t> EncodePcx(const IndexedImage& image, const std::array<uint8_t, 768>& palette);

}  // namespace vurmat::pictures
