/*
 * Builds 256-colour PCX files for the picture tests and can read them back through an external
 * converter for comparison. SyntheticShow computes images from formulas, EncodePcx compresses
 * their rows, and RawPcx joins header, data, marker and palette into the final bytes. WriteShow
 * stores the results in a ScratchDir under the names in kShowFiles, pairing names and images by
 * index. ReferenceRgb runs the converter on such a file.
 */
#include "pcx_files.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>

namespace vurmat::gfx::testing {

namespace {

// Low byte first, the PCX byte order: 689 (0x02B1) is stored as B1 02.
void PutLe16(Bytes& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

Bytes Header(uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax) {
  Bytes header(128, 0);
  header[0] = 10;  // manufacturer
  header[1] = 5;   // version 3.0 with a 256-colour palette
  header[2] = 1;   // run-length coded
  header[3] = 8;   // bits per pixel
  PutLe16(header, 4, xmin);
  PutLe16(header, 6, ymin);
  PutLe16(header, 8, xmax);
  PutLe16(header, 10, ymax);
  PutLe16(header, 12, 72);
  PutLe16(header, 14, 72);
  header[65] = 1;                                               // planes
  PutLe16(header, 66, static_cast<uint16_t>(xmax - xmin + 1));  // bytes per line
  PutLe16(header, 68, 1);                                       // colour palette
  return header;
}

}  // namespace

Bytes RawPcx(uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax, const Bytes& data,
             const Palette& palette, uint8_t marker) {
  const Bytes header = Header(xmin, ymin, xmax, ymax);
  // The parts fill the buffer exactly: 128 header bytes, the data, one marker, 768 palette bytes.
  // The data's length is not checked against the window, so tests can supply too little or too
  // much.
  Bytes file(header.size() + data.size() + 1 + palette.size());
  auto out = std::copy(header.begin(), header.end(), file.begin());
  out = std::copy(data.begin(), data.end(), out);
  *out++ = marker;
  std::copy(palette.begin(), palette.end(), out);
  return file;
}

Bytes EncodePcx(const Image& image, uint16_t xmin, uint16_t ymin) {
  Bytes data;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels.data() + static_cast<size_t>(y) * image.width;
    int x = 0;
    while (x < image.width) {
      int run = 1;
      while (x + run < image.width && run < 63 && row[x + run] == row[x]) ++run;
      // A byte with both top bits set is read as a run count, so a lone pixel of 0xC0 or more
      // needs a count of 1: 200 becomes C1 C8. The count has six bits, hence the limit of 63; 64
      // pixels of 9 become FF 09 09.
      if (run > 1 || row[x] >= 0xC0) data.push_back(static_cast<uint8_t>(0xC0 | run));
      data.push_back(row[x]);
      x += run;
    }
  }
  return RawPcx(xmin, ymin, static_cast<uint16_t>(xmin + image.width - 1),
                static_cast<uint16_t>(ymin + image.height - 1), data, image.palette);
}

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  // Process id and counter together keep folders apart between test processes running at once and
  // between fixtures of one process.
  path_ = std::filesystem::temp_directory_path() /
          ("vurmat-gfx-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload reports a file system failure without throwing, which matters in a
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const Bytes& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

const std::array<std::string, 6> kShowFiles = {"fontsih2.pcx", "tausta.pcx", "tyhja.pcx",
                                               "1brxlogo.pcx", "1vurma.pcx", "uusiakka.pcx"};

std::array<Image, 6> SyntheticShow() {
  std::array<Image, 6> show;
  const auto make = [](uint16_t w, uint16_t h, auto pixel, int palette_seed) {
    Image image{w, h, Bytes(static_cast<size_t>(w) * h), {}};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.pixels[static_cast<size_t>(y) * w + x] = pixel(x, y);
    for (int i = 0; i < 768; ++i)
      image.palette[i] = static_cast<uint8_t>(i * 7 + palette_seed * 31);
    return image;
  };
  // Glyph g: a frame around its cell's inside plus a pattern that differs from glyph to glyph.
  show[0] = make(
      690, 31,
      [](int x, int y) -> uint8_t {
        // Cells are 14 columns wide. Columns 0 and 13 and rows 0 to 2 and 28 to 30 stay empty, so
        // neighbouring glyphs never touch.
        const int g = x / 14, k = x % 14;
        const bool edge = (k == 1 || k == 12) && y >= 3 && y <= 27;
        const bool mark = ((k * 5 + y * 3 + g * 11) % 7) == 0 && k > 1 && k < 12 && y > 3 && y < 27;
        if (!edge && !mark) return 0;
        return static_cast<uint8_t>(1 + (x * 13 + y * 29) % 255);  // 1..255: any ink colour
      },
      0);
  show[1] = make(
      320, 200, [](int x, int y) { return static_cast<uint8_t>(1 + (x / 4 + y / 2) % 240); }, 1);
  // Values stay within 100 to 131, and those of picture 1 within 1 to 179, so text drawn in 244 to
  // 252 always differs from the background.
  show[2] = make(
      320, 200, [](int x, int y) { return static_cast<uint8_t>(100 + ((x / 8 ^ y / 8) & 31)); }, 2);
  const auto sprite = [](int x, int y) -> uint8_t {
    if ((x / 7 + y / 5) % 3 == 0) return 0;
    return static_cast<uint8_t>((x + y) % 17 == 0 ? 255 : 1 + (x * 3 + y) % 250);
  };
  show[3] = make(190, 60, sprite, 3);
  show[4] = make(240, 50, sprite, 4);
  show[5] = make(170, 170, sprite, 5);
  return show;
}

void WriteShow(const ScratchDir& dir, const std::array<Image, 6>& images, int skip) {
  for (int i = 0; i < 6; ++i)
    if (i != skip) dir.Write(kShowFiles[i], EncodePcx(images[i]));
}

std::string ReferenceDecoder() {
  return VURMAT_IMAGEMAGICK_CONVERT;
}

Bytes ReferenceRgb(const std::filesystem::path& file) {
  Bytes rgb;
  if (ReferenceDecoder().empty()) return rgb;
  const std::string command =
      "'" + ReferenceDecoder() + "' 'pcx:" + file.string() + "' -depth 8 rgb:- 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return rgb;
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    rgb.insert(rgb.end(), buffer, buffer + n);
  // A failed converter may have written part of the picture, so its output is dropped.
  if (::pclose(pipe) != 0) rgb.clear();
  return rgb;
}

}  // namespace vurmat::gfx::testing
