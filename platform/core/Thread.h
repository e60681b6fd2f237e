// A worker thread that is stopped cooperatively and joined, never killed.
#pragma once
#include <atomic>
#include <functional>
#include <thread>

namespace platform {
class Thread {
 public:
  using Body = std::function<void(const std::atomic<bool>& stop)>;
  Thread() = default;
  ~Thread() { StopAndJoin(); }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts body on a new thread; a running one is stopped and joined first.
  void Start(Body body);
  // Asks the body to stop (it polls the flag) and waits for it.
  void StopAndJoin();
  bool Running() const { return running_.load(); }
  bool Joinable() const { return thread_.joinable(); }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
};
}  // namespace platform
