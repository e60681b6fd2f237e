// Conversions the engine uses everywhere: truncation toward zero that never overflows.
#pragma once
#include <cmath>

namespace lankor {

// Truncates toward zero; NaN gives 0 and values beyond +-2^30 are held there, so that no
// degenerate input turns a conversion into undefined behaviour.
inline int Trunc(double v) {
  if (!(v == v)) return 0;
  constexpr double kLimit = 1073741824.0;
  if (v > kLimit) return static_cast<int>(kLimit);
  if (v < -kLimit) return -static_cast<int>(kLimit);
  return static_cast<int>(v);
}

// Clamp that tolerates an empty range (hi < lo gives lo), as shapes on tiny images need.
template <class T>
inline T ClampTo(T v, T lo, T hi) {
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return v;
}

}  // namespace lankor
