#include "foundation/util/GaussianRandom.h"

#include <cmath>

#include "platform/core/Rand.h"

namespace {
struct NoiseState {
  bool haveSecond = false;
  double u1 = 0, u2 = 0, s = 0;
};
NoiseState g_noise;
}  // namespace

int GaussianRandom() {
  double v;
  if (g_noise.haveSecond) {
    v = g_noise.u2;
  } else {
    double u1, u2, s;
    do {
      u1 = platform::CrtRand() / 32767.0 * 2 - 1;
      u2 = platform::CrtRand() / 32767.0 * 2 - 1;
      s = u1 * u1 + u2 * u2;
    } while (!(s > 0 && s < 1));
    g_noise.u1 = u1;
    g_noise.u2 = u2;
    g_noise.s = s;
    v = u1;
  }
  g_noise.haveSecond = !g_noise.haveSecond;
  return static_cast<int>(v * std::sqrt(-2 * std::log(g_noise.s) / g_noise.s) * 5);
}
