// The C runtime's rand()/srand() as the program was designed on: a linear congruential generator
// with RAND_MAX 32767, one state per thread (seed 1 until seeded). The program's noise and random
// effects use these so that loops dividing by 32767 end as designed.
#pragma once

namespace platform {
constexpr int kCrtRandMax = 32767;
int CrtRand();
void CrtSrand(unsigned int seed);
// The generator's state; CrtSrand(CrtRandState()) leaves the sequence as it was. For loops that
// step the generator themselves.
unsigned int CrtRandState();
}  // namespace platform
