// The group logo "Brx.", laid over the plain background.
#pragma once

#include "indexed_image.h"
#include "outline_font.h"

namespace vurmat::pictures {

inline constexpr int kLogoX = 66;
inline constexpr int kLogoY = 15;

// Returns the logo: bevelled chrome-green letters with a dark outline and a drop shadow.
IndexedImage DrawLogo(const OutlineFont& font);

}  // namespace vurmat::pictures
