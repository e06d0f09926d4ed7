#include "dither.h"

namespace vurmat::pictures {

double BayerThreshold(int x, int y) {
  // The matrix is built by bit interleaving: M(x, y) = reverse(interleave(x ^ y, y)).
  const int a = x & 7;
  const int b = (x ^ y) & 7;
  int value = 0;
  for (int bit = 0; bit < 3; ++bit) {
    value = (value << 1) | ((b >> bit) & 1);
    value = (value << 1) | ((a >> bit) & 1);
  }
  return (value + 0.5) / 64.0;
}

}  // namespace vurmat::pictures
