// A loaded 256-colour picture and the loader of the show's PCX files.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/heap.h"

namespace vurmat::gfx {

struct Picture {
  uint16_t width = 0;
  uint16_t height = 0;
  runtime::Block pixels;               // width x height palette indices, row by row (heap block)
  std::array<uint8_t, 768> palette{};  // red, green, blue 0..255 as stored in the file
};

// Fills picture from the PCX file name. A file that cannot be opened writes
// "FILE NOT FOUND!" and ends the program with exit code 69; a failed or short read is the
// runtime's I/O error stop.
void LoadPicture(std::string_view file_name, Picture& picture);

// Decodes run-length data front to back into pixels and returns the count of pixels stored.
// A byte of 192 or more is a run of (byte - 192) copies of the next byte; any other byte is one
// pixel. Storing stops when pixels is full, and the data left over is ignored; a run code that
// is the last byte of data has no value and stores nothing.
uint32_t DecodeRunLength(std::span<const uint8_t> data, std::span<uint8_t> pixels);

}  // namespace vurmat::gfx
