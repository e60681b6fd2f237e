/*
 * Each thread steps its own 32-bit state modulo 2^32; seed 1 first gives 2745024 >> 16 = 41.
 */
#include "platform/core/Rand.h"

namespace platform {
namespace {
thread_local unsigned int t_state = 1;
}  // namespace

int CrtRand() {
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int>((t_state >> 16) & 0x7FFF);
}

void CrtSrand(unsigned int seed) { t_state = seed; }

unsigned int CrtRandState() { return t_state; }

}  // namespace platform
