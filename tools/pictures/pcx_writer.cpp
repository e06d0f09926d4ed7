/*
 * Builds a complete PCX file in memory from a picture and its palette. The size is checked first,
 * then header, coded rows, marker and palette are appended in file order. Nothing is patched
 * afterwards, so each header field gets its offset from the bytes appended before it.
 */
#include "pcx_writer.h"

#include <stdexcept>
#include <string>

#include "base/endian.h"

namespace vurmat::pictures {
namespace {

constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kVersion = 5;
constexpr uint8_t kEncodingRle = 1;
constexpr uint8_t kRunCode = 0xC0;  // the two top bits mark a run code
// The six bits below the run mark hold the length, so 63 is the most they can carry, coded as
// 0xFF.
constexpr int kLongestRun = 63;
constexpr uint8_t kPaletteMarker = 0x0C;

void AppendZeros(std::vector<uint8_t>& out, size_t count) {
  out.insert(out.end(), count, 0);
}

}  // namespace

std::vector<uint8_t> EncodePcxRow(const uint8_t* row, int width) {
  std::vector<uint8_t> out;
  int x = 0;
  while (x < width) {
    const uint8_t value = row[x];
    int run = 1;
    while (x + run < width && run < kLongestRun && row[x + run] == value) ++run;
    // An index of 192 or more has both top bits set and would read as a run code, so even a single
    // one needs the two-byte form. A hundred 7s become 0xFF 7, 0xE5 7.
    if (run == 1 && value < kRunCode) {
      out.push_back(value);
    } else {
      out.push_back(static_cast<uint8_t>(kRunCode | run));
      out.push_back(value);
    }
    x += run;
  }
  return out;
}

std::vector<uint8_t> EncodePcx(const IndexedImage& image, const std::array<uint8_t, 768>& palette) {
  // The header stores the width as bytes per line, which PCX requires to be even, and its size
  // fields have 16 bits.
  if (image.width <= 0 || image.height <= 0 || image.width % 2 != 0 || image.width > 0xFFFF ||
      image.height > 0xFFFF) {
    throw std::invalid_argument("PCX size must be positive with an even width");
  }
  const size_t pixel_bytes = static_cast<size_t>(image.width) * image.height;
  // The rows are read through a raw pointer below, so the vector must hold exactly width x height
  // indices.
  if (pixel_bytes > kLargestBlockBytes || image.pixels.size() != pixel_bytes) {
    throw std::invalid_argument("PCX pixel block larger than one heap block");
  }

  std::vector<uint8_t> out;
  out.push_back(kManufacturer);
  out.push_back(kVersion);
  out.push_back(kEncodingRle);
  out.push_back(8);  // bits per pixel
  base::AppendLe16(out, 0);
  base::AppendLe16(out, 0);
  // The window's corners are inclusive: a width of 320 is stored as 319.
  base::AppendLe16(out, static_cast<uint16_t>(image.width - 1));
  base::AppendLe16(out, static_cast<uint16_t>(image.height - 1));
  base::AppendLe16(out, 72);  // horizontal resolution, dots per inch
  base::AppendLe16(out, 72);  // vertical resolution
  AppendZeros(out, 48);       // 16-colour palette, unused at 8 bits
  out.push_back(0);           // reserved
  out.push_back(1);           // planes
  base::AppendLe16(out, static_cast<uint16_t>(image.width));  // bytes per line
  base::AppendLe16(out, 1);                                   // palette type: colour
  base::AppendLe16(out, 0);                                   // screen size, unused
  base::AppendLe16(out, 0);
  // Pads the 74 bytes so far to 128; fields added above must not pass that size, or the unsigned
  // difference wraps.
  AppendZeros(out, kPcxHeaderBytes - out.size());

  for (int y = 0; y < image.height; ++y) {
    const std::vector<uint8_t> row =
        EncodePcxRow(image.pixels.data() + static_cast<size_t>(y) * image.width, image.width);
    out.insert(out.end(), row.begin(), row.end());
  }
  // Known only after coding, since indices of 192 and more can double the size of a row.
  const size_t data_bytes = out.size() - kPcxHeaderBytes;
  if (data_bytes > kLargestBlockBytes) {
    throw std::invalid_argument("PCX run-length data of " + std::to_string(data_bytes) +
                                " bytes is larger than one heap block");
  }

  out.push_back(kPaletteMarker);
  out.insert(out.end(), palette.begin(), palette.end());
  return out;
}

}  // namespace vurmat::pictures
