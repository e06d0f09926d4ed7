// PNG previews of the pictures as the VGA shows them, composed as the show lays them out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "show_pictures.h"

namespace vurmat::pictures {

// Writes into folder (which must exist): each picture, each overlay over the plain background,
// and text lines in the nine slide colours over both backgrounds. Throws std::runtime_error if
// a file cannot be written.
void WritePreviews(const std::string& folder, const std::vector<ShowPicture>& pictures,
                   const std::array<uint8_t, 768>& palette);

// Returns the picture's pixels as 8-bit red, green, blue straight from the palette entries.
std::vector<uint8_t> PaletteRgb(const IndexedImage& image, const std::array<uint8_t, 768>& palette);

}  // namespace vurmat::pictures
