/*
 * Writes and reads PNG files through libpng's simplified interface, in which one png_image carries
 * the size, the format and the error text. The two writers differ only in the format and colour
 * map they set up; both end in Write, which reports success only when encoding and closing the
 * file have both worked. ReadPng has libpng convert the picture to 8-bit RGB.
 */
#include "host/picture/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vurmat::host::picture {

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File OpenForWriting(const std::filesystem::path& path, Overwrite overwrite, std::string* error) {
  // The x flag makes fopen itself fail on an existing file, so the check and the creation are one
  // step.
  File file(std::fopen(path.c_str(), overwrite == Overwrite::kNever ? "wbx" : "wb"));
  if (!file && error) *error = "cannot write " + path.string() + ": " + std::strerror(errno);
  return file;
}

bool Write(const std::filesystem::path& path, png_image& image, const void* pixels, int row_stride,
           const void* colormap, std::string* error, Overwrite overwrite) {
  File file = OpenForWriting(path, overwrite, error);
  if (!file) return false;
  const bool ok =
      png_image_write_to_stdio(&image, file.get(), 0, pixels, row_stride, colormap) != 0;
  // release() keeps the deleter from closing the file a second time. Closing flushes buffered
  // data, so a full disk may show up only here.
  const bool closed = std::fclose(file.release()) == 0;
  if (!ok || !closed) {
    if (error) *error = "cannot write " + path.string() + ": " + image.message;
    // A partial file is not left behind, and a failed removal is ignored so that the first error
    // stands. An older file at this path was already emptied by the open.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  png_image_free(&image);
  return ok && closed;
}

}  // namespace

bool WritePng(const std::filesystem::path& path, const RgbImage& image, std::string* error,
              Overwrite overwrite) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  return Write(path, png, image.rgb.data(), image.width * 3, nullptr, error, overwrite);
}

bool WriteIndexedPng(const std::filesystem::path& path, const IndexedImage& image,
                     std::string* error, Overwrite overwrite) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB_COLORMAP;
  png.colormap_entries = static_cast<png_uint_32>(image.palette.size());
  // The palette is handed over as packed 3-byte entries, so any padding in Rgb would shift the
  // colours.
  static_assert(sizeof(Rgb) == 3);
  return Write(path, png, image.indices.data(), image.width, image.palette.data(), error,
               overwrite);
}

std::optional<RgbImage> ReadPng(const std::filesystem::path& path, std::string* error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    if (error) *error = path.string() + ": " + png.message;
    return std::nullopt;
  }
  // Must be set between begin and finish: begin fills in the file's own format, and this one
  // matches the buffer's three bytes per pixel.
  png.format = PNG_FORMAT_RGB;
  RgbImage image(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), image.width * 3, nullptr)) {
    if (error) *error = path.string() + ": " + png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

}  // namespace vurmat::host::picture
