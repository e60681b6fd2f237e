// Shared by the toolkit's hot loops: splitting rows over threads, and the vector types and
// clone attribute that let one loop body run on the widest vector unit the processor has.
// Every lane does the same double operations in the same order as the scalar formula, so the
// results are identical whichever clone runs.
#pragma once
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

// Vector helpers are inlined within one file; the warning about their calling convention
// across files does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace imaging {

using v4d = double __attribute__((vector_size(32)));
using v8i = int __attribute__((vector_size(32)));
using v16u = unsigned __attribute__((vector_size(64)));

#if defined(__x86_64__) && !defined(__clang__)
#define IMAGING_CLONES \
  __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define IMAGING_CLONES
#endif

// The processors this process may run on (its affinity), at most eight.
inline int UsableProcessors() {
  cpu_set_t set;
  int n = 0;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) n = CPU_COUNT(&set);
  if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(n, 1, 8);
}

// Calls fn(begin, end) over contiguous bands of [0, count). Work below about a quarter of a
// million steps runs on the calling thread; larger work is spread over the usable processors,
// each taking the next band as it finishes one, so a busy processor does not hold up the rest.
// A thread that cannot be started leaves its share to the others.
template <class F>
void ParallelRows(int count, double stepsPerRow, F&& fn) {
  if (count <= 0) return;
  int threads = UsableProcessors();
  const double total = stepsPerRow * count;
  threads = std::min(threads, static_cast<int>(total / 250000.0) + 1);
  threads = std::min(threads, count);
  if (threads <= 1) {
    fn(0, count);
    return;
  }
  const int bands = std::min(count, threads * 4);
  const int band = (count + bands - 1) / bands;
  std::atomic<int> next{0};
  auto work = [&] {
    for (int b; (b = next.fetch_add(1)) * band < count;) fn(b * band, std::min(count, (b + 1) * band));
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (int t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (auto& th : pool) th.join();
}

}  // namespace imaging
