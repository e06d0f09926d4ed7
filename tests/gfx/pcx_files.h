// Test-side PCX files: an encoder of our own (independent of the loader), raw file assembly
// for decoder cases, a scratch folder, and a synthetic set of the show's six pictures.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vurmat::gfx::testing {

using Bytes = std::vector<uint8_t>;
using Palette = std::array<uint8_t, 768>;

struct Image {
  uint16_t width = 0;
  uint16_t height = 0;
  Bytes pixels;  // width x height, row by row
  Palette palette{};
};

// A whole 256-colour PCX file: header (window xmin, ymin to xmin + width - 1, ymin + height
// - 1), data run-length coded row by row, marker 0x0C, palette.
Bytes EncodePcx(const Image& image, uint16_t xmin = 0, uint16_t ymin = 0);
// A file with this window and these data bytes taken as they stand.
Bytes RawPcx(uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax, const Bytes& data,
             const Palette& palette, uint8_t marker = 0x0C);

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, const Bytes& bytes) const;

 private:
  std::filesystem::path path_;
};

// The show's six file names, by picture index.
extern const std::array<std::string, 6> kShowFiles;

// Six pictures of the sizes and kinds the show expects: a 690 x 31 font whose ink uses many
// colour indices (255 among them), two 320 x 200 backgrounds without colours 244..252, and
// three overlays with transparent holes and some 255 pixels. Each file's data fits one heap
// block, as the loader needs.
std::array<Image, 6> SyntheticShow();
// Writes images as the show's files into dir, skipping the file of index skip (-1: none).
void WriteShow(const ScratchDir& dir, const std::array<Image, 6>& images, int skip = -1);

// The pixels and palette of a picture file as the reference decoder reads them, mapped to
// red, green, blue triples; empty when the decoder fails.
Bytes ReferenceRgb(const std::filesystem::path& file);
// The path of the reference decoder, or empty when it is not installed.
std::string ReferenceDecoder();

}  // namespace vurmat::gfx::testing
