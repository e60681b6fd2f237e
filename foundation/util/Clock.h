// The wall clock, in whole seconds since the epoch.
#pragma once
#include <ctime>

// The current time, also stored in *out when given.
std::time_t CurrentTime(std::time_t* out = nullptr);
