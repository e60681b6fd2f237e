// The user-interface thread of the worker tests: workers post calls here from their threads, the
// test thread runs them.
#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class UiQueue {
 public:
  void Post(std::function<void()> call) {
    std::lock_guard<std::mutex> g(lock_);
    calls_.push_back(std::move(call));
  }
  // Runs every call posted so far; the number run.
  int Drain() {
    std::deque<std::function<void()>> now;
    {
      std::lock_guard<std::mutex> g(lock_);
      now.swap(calls_);
    }
    for (auto& c : now) c();
    return static_cast<int>(now.size());
  }
  // Runs posted calls until done() holds or the time is up; done()'s last value.
  bool RunUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

 private:
  std::mutex lock_;
  std::deque<std::function<void()>> calls_;
};
