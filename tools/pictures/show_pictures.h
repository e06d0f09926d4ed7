// The six pictures of the show, in the order the intro loads them.
#pragma once

#include <string>
#include <vector>

#include "indexed_image.h"

namespace vurmat::pictures {

struct FontFiles {
  std::string slide;  // the slide font's pixel art
  std::string logo;   // the group logo
  std::string title;  // the title overlay
};

struct ShowPicture {
  std::string file_name;
  IndexedImage image;
  // Where the intro lays an overlay over the plain background; backgrounds and the font have none.
  bool is_overlay = false;
  int x = 0;
  int y = 0;
};

// Returns the six pictures: font, backdrop, plain background, logo, title, singer.
// Throws std::runtime_error if a font file cannot be read or is malformed, or an overlay leaves
// the screen.
std::vector<ShowPicture> DrawShowPictures(const FontFiles& fonts);

}  // namespace vurmat::pictures
