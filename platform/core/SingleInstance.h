// Refuses a second instance: a lock file held for the process's life, plus a local socket over
// which a second instance asks the running one to come to the front.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace platform {
class SingleInstance {
 public:
  // name identifies the program; folder holds the lock and socket (default: the user's runtime folder).
  explicit SingleInstance(std::string name, std::string folder = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process is now the only instance.
  bool Acquire();
  // From a second instance: asks the running one to activate itself. True when it was reached.
  bool NotifyRunning();
  // In the running instance: called (on a listener thread) when a second instance knocks.
  void OnActivate(std::function<void()> handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
}  // namespace platform
