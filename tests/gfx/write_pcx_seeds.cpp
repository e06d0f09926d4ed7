// Writes the picture fuzzer's seed corpus: small files of every shape the loader tells apart.
// Run by hand after a change, then commit the files:
//   build/release/tests/gfx/write_pcx_seeds fuzz/corpus/pcx
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "pcx_files.h"

namespace {

using vurmat::gfx::testing::Bytes;
using vurmat::gfx::testing::EncodePcx;
using vurmat::gfx::testing::Image;
using vurmat::gfx::testing::Palette;
using vurmat::gfx::testing::RawPcx;

Palette Ramp() {
  Palette p{};
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 5);
  return p;
}

Image Stripes(uint16_t width, uint16_t height) {
  Image image{width, height, Bytes(size_t{width} * height), Ramp()};
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<uint8_t>((i / 7) % 3 == 0 ? 0xC5 : (i % width) / 9);
  return image;
}

std::vector<std::pair<std::string, Bytes>> Seeds() {
  std::vector<std::pair<std::string, Bytes>> seeds;
  seeds.emplace_back("stripes-24x10.pcx", EncodePcx(Stripes(24, 10)));
  seeds.emplace_back("window-at-100-50.pcx", EncodePcx(Stripes(9, 5), 100, 50));
  seeds.emplace_back("runs-over-63.pcx", EncodePcx(Image{150, 2, Bytes(300, 7), Ramp()}));
  // Data that ends in a run code, more data than pixels, an empty window, no data at all.
  seeds.emplace_back("final-run-code.pcx", RawPcx(0, 0, 3, 1, {1, 0xC9, 2, 0xC3}, Ramp()));
  seeds.emplace_back("surplus-data.pcx", RawPcx(0, 0, 1, 0, {1, 2, 3, 0xC4, 4, 5}, Ramp()));
  seeds.emplace_back("empty-window.pcx", RawPcx(5, 5, 4, 4, {0xC2, 1}, Ramp()));
  seeds.emplace_back("no-data.pcx", RawPcx(0, 0, 1, 1, {}, Ramp(), 0));
  // Pixels beyond one heap block; a header and nothing else.
  seeds.emplace_back("too-many-pixels.pcx", RawPcx(0, 0, 299, 299, {0xFF, 1}, Ramp()));
  Bytes header_only = EncodePcx(Stripes(4, 4));
  header_only.resize(128);
  seeds.emplace_back("header-only.pcx", header_only);
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const auto& [name, bytes] : Seeds()) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) return 1;
  }
  return 0;
}
