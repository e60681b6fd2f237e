// Normally distributed noise for photo effects, drawn from the runtime's rand().
#pragma once

// Normal noise of standard deviation 5 over the runtime's rand(); two calls share one pair.
// Process-wide state: user-interface thread only.
int GaussianRandom();
