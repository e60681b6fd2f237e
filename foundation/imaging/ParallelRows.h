// Shared by the toolkit's hot loops: splitting rows over threads, and the vector types and
// clone attribute that let one loop body run on the widest vector unit the processor has.
// Every lane does the same double operations in the same order as the scalar formula, so the
// results are identical whichever clone runs.
#pragma once
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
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

// Helpers that take or give vectors are always inlined, also in unoptimised builds: called
// from a clone for a wider processor, an out-of-line copy built for the baseline would receive
// its vector arguments by another convention.
#define IMAGING_INLINE inline __attribute__((always_inline))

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

// Threads kept for the toolkit's loops, so that a call does not pay for starting threads. One
// caller at a time: a second caller meanwhile works alone on its own thread.
class WorkerPool {
 public:
  static WorkerPool& Instance() {
    // Never destroyed: its threads wait for work until the process ends.
    static WorkerPool* pool = new WorkerPool(UsableProcessors() - 1);
    return *pool;
  }

  // Runs work on the calling thread and on up to `helpers` pool threads at once; returns when
  // all have finished, or false at once when another caller holds the pool.
  bool Run(int helpers, const std::function<void()>& work) {
    std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &work;
      wanted_ = std::min(helpers, static_cast<int>(threads_.size()));
      running_ = wanted_;
      ++generation_;
    }
    wake_.notify_all();
    work();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
    return true;
  }

 private:
  explicit WorkerPool(int threads) {
    for (int i = 0; i < threads; ++i) {
      try {
        threads_.emplace_back([this, i] { Loop(i); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }

  void Loop(int index) {
    unsigned long seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return generation_ != seen; });
      seen = generation_;
      if (index >= wanted_) continue;
      const std::function<void()>* job = job_;
      lock.unlock();
      (*job)();
      lock.lock();
      if (--running_ == 0) done_.notify_all();
    }
  }

  std::mutex busy_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void()>* job_ = nullptr;
  unsigned long generation_ = 0;
  int wanted_ = 0;
  int running_ = 0;
  std::vector<std::thread> threads_;
};

// Calls fn(begin, end) over contiguous bands of [0, count). Work below about a quarter of a
// million steps runs on the calling thread; larger work is shared with the pool, each thread
// taking the next band as it finishes one, so a busy processor does not hold up the rest.
template <class F>
void ParallelRows(int count, double stepsPerRow, F&& fn) {
  if (count <= 0) return;
  const double total = stepsPerRow * count;
  int threads = std::min(static_cast<int>(total / 250000.0) + 1, count);
  // Small work never asks how many processors there are (a system call each time).
  if (threads > 1) threads = std::min(threads, UsableProcessors());
  if (threads <= 1) {
    fn(0, count);
    return;
  }
  const int bands = std::min(count, threads * 4);
  const int band = (count + bands - 1) / bands;
  std::atomic<int> next{0};
  const std::function<void()> work = [&] {
    for (int b; (b = next.fetch_add(1)) * band < count;) fn(b * band, std::min(count, (b + 1) * band));
  };
  if (!WorkerPool::Instance().Run(threads - 1, work)) work();
}

}  // namespace imaging
