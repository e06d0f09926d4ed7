// PNG output of previews.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vurmat::pictures {

// Writes an 8-bit RGB image (3 bytes per pixel, rows from the top) to path.
// Throws std::runtime_error if the file cannot be written.
void WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace vurmat::pictures
