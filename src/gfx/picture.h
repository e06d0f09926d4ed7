// A loaded 256-colour picture and the loader of the show's PCX files.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/heap.h"

namespace vurmat::gfx {

struct Picture {
  uint16_t width = 0;
  uint16_t height = 0;
  runtime::Block pixels;              // width x height palette indices, row by row (heap block)
  std::array<uint8_t, 768> palette{};  // red, green, blue 0..255 as stored in the file
};

// Fills picture from the PCX file name. A file that cannot be opened writes
// "FILE NOT FOUND!" and ends the program with exit code 69; a failed or short read is the
// runtime's I/O error stop.
void LoadPicture(std::string_view file_name, Picture& picture);

}  // namespace vurmat::gfx
