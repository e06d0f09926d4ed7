// The two full-screen backgrounds (320 x 200).
#pragma once

#include "indexed_image.h"

namespace vurmat::pictures {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;

// The backdrop behind most slides: a dark, calm sea-green plasma between copper bars, a worm
// crawling along the top bar and grass along the bottom.
IndexedImage DrawBackdrop();

// The plain background behind the first slides, the title slides and the overlays: green-black
// with a soft glow in the upper middle, every dither step a colour of its own on the DAC.
IndexedImage DrawPlainBackground();

}  // namespace vurmat::pictures
