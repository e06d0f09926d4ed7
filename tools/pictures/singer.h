// The singer at her microphone ("vimpula on the mic!"), laid over the plain background.
#pragma once

#include "indexed_image.h"

namespace vurmat::pictures {

inline constexpr int kSingerX = 76;
inline constexpr int kSingerY = 15;

// Returns the singer: curly hair, closed eyes, open mouth, a microphone on a stand, notes.
IndexedImage DrawSinger();

}  // namespace vurmat::pictures
