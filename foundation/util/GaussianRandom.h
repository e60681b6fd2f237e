// Normally distributed noise for photo effects, drawn from the runtime's rand().
#pragma once

#include <cstddef>

// Normal noise of standard deviation 5 over the runtime's rand(); two calls share one pair.
// Process-wide state: user-interface thread only.
int GaussianRandom();
// The next `count` values of GaussianRandom(), the same numbers from the same draws, into `out`;
// afterwards the generator and the pair state are where those calls leave them.
void GaussianRandoms(int* out, size_t count);
