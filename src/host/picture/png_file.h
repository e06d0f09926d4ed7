// PNG files of pictures: 8-bit RGB, or 8-bit indexed with a 256-colour palette.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/picture/frame_render.h"
#include "host/picture/rgb_image.h"

namespace vurmat::host::picture {

enum class Overwrite { kAllow, kNever };

// Writes image to path; false with a line in *error when the file cannot be made (with
// Overwrite::kNever also when it exists).
bool WritePng(const std::filesystem::path& path, const RgbImage& image, std::string* error,
              Overwrite overwrite = Overwrite::kAllow);
bool WriteIndexedPng(const std::filesystem::path& path, const IndexedImage& image,
                     std::string* error, Overwrite overwrite = Overwrite::kAllow);

// Returns the picture of a PNG file as 8-bit RGB (any PNG libpng reads), or nothing.
std::optional<RgbImage> ReadPng(const std::filesystem::path& path, std::string* error);

}  // namespace vurmat::host::picture
