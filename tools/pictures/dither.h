// Ordered dithering, the 8x8 Bayer pattern.
#pragma once

namespace vurmat::pictures {

// Returns the threshold 0..1 (exclusive) of pixel (x, y) in the tiled 8x8 Bayer matrix.
double BayerThreshold(int x, int y);

}  // namespace vurmat::pictures
