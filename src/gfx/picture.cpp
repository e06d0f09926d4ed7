#include "gfx/picture.h"

#include <algorithm>

#include "base/endian.h"
#include "runtime/console.h"
#include "runtime/exit.h"
#include "runtime/files.h"

namespace vurmat::gfx {

namespace {

// A 256-colour PCX file: a 128-byte header, the run-length data, a marker byte and the
// palette of 256 red, green, blue triples in its last 768 bytes.
constexpr uint32_t kHeaderBytes = 128;
constexpr uint32_t kMarkerBytes = 1;
constexpr uint32_t kPaletteBytes = 768;
constexpr uint32_t kFrameBytes = kHeaderBytes + kMarkerBytes + kPaletteBytes;  // 897
// The picture window in the header: xmin, ymin, xmax, ymax, little-endian words.
constexpr size_t kXminAt = 4;
constexpr size_t kYminAt = 6;
constexpr size_t kXmaxAt = 8;
constexpr size_t kYmaxAt = 10;
// A byte with its two top bits set is a run code; its low six bits are the count.
constexpr uint8_t kRunCode = 0xC0;

constexpr int kExitFileNotFound = 69;

[[noreturn]] void FileNotFound() {
  runtime::WriteText(std::string_view("FILE NOT FOUND!"));
  runtime::WriteLineEnd();
  runtime::ExitProgram(kExitFileNotFound);
}

}  // namespace

uint32_t DecodeRunLength(std::span<const uint8_t> data, std::span<uint8_t> pixels) {
  size_t in = 0;
  size_t out = 0;
  while (in < data.size() && out < pixels.size()) {
    const uint8_t b = data[in++];
    if (b < kRunCode) {
      pixels[out++] = b;
      continue;
    }
    if (in == data.size()) break;  // a run code without its value byte
    const uint8_t value = data[in++];
    const size_t count = std::min<size_t>(b - kRunCode, pixels.size() - out);
    std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(out), count, value);
    out += count;
  }
  return static_cast<uint32_t>(out);
}

void LoadPicture(std::string_view file_name, Picture& picture) {
  runtime::File file = runtime::OpenFileForRead(file_name);
  if (runtime::LastIoError() != 0) FileNotFound();

  std::array<uint8_t, kHeaderBytes> header{};
  runtime::ReadBlock(file, header, kHeaderBytes);
  const auto field = [&](size_t at) { return base::ReadLe16(header, at); };
  picture.width = static_cast<uint16_t>(field(kXmaxAt) - field(kXminAt) + 1);
  picture.height = static_cast<uint16_t>(field(kYmaxAt) - field(kYminAt) + 1);

  // An empty window gives a picture without pixels; more than one heap block is the heap's
  // error.
  const uint32_t pixel_bytes = uint32_t{picture.width} * picture.height;
  picture.pixels = pixel_bytes > 0 ? runtime::AllocBlock(pixel_bytes) : runtime::Block{};

  // A file too short to hold a header, a marker and a palette cannot be read as one.
  const uint32_t file_bytes = runtime::FileSizeOf(file);
  if (file_bytes < kFrameBytes) runtime::RunTimeError(runtime::kErrorDiskRead);
  const uint32_t data_bytes = file_bytes - kFrameBytes;
  if (data_bytes > 0) {
    runtime::Block data = runtime::AllocBlock(data_bytes);
    runtime::ReadBlock(file, data, data_bytes);
    DecodeRunLength(data, picture.pixels);
    runtime::FreeBlock(data, data_bytes);
  }

  runtime::SeekFile(file, runtime::FileSizeOf(file) - kPaletteBytes);
  runtime::ReadBlock(file, picture.palette, kPaletteBytes);
  runtime::CloseFile(file);
}

}  // namespace vurmat::gfx
