#include "platform/core/Thread.h"

namespace platform {

void Thread::Start(Body body) {
  StopAndJoin();
  stop_ = false;
  running_ = true;
  thread_ = std::thread([this, body = std::move(body)] {
    body(stop_);
    running_ = false;
  });
}

void Thread::StopAndJoin() {
  stop_ = true;
  if (thread_.joinable()) {
    // A body that stops itself from inside must not join itself.
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
  running_ = false;
}

}  // namespace platform
