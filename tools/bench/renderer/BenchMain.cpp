// The one main of the renderer benchmarks; the other files of this folder only add benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
