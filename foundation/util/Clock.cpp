/*
 * Passes out straight to std::time, which also accepts null.
 */
#include "foundation/util/Clock.h"

std::time_t CurrentTime(std::time_t* out) { return std::time(out); }
