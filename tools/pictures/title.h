// The title "vurmat ilkat" with its worm, laid over the plain background.
#pragma once

#include "indexed_image.h"
#include "outline_font.h"

namespace vurmat::pictures {

inline constexpr int kTitleX = 40;
inline constexpr int kTitleY = 75;

// Returns the title: rounded lime letters and a segmented worm crawling along under them.
IndexedImage DrawTitle(const OutlineFont& font);

}  // namespace vurmat::pictures
