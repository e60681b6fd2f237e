/*
 * Decides by a non-blocking flock on a per-user file whether this process may run, then binds a
 * Unix socket and starts a thread that waits for knocks on it. A later process whose Acquire fails
 * calls NotifyRunning, which connects to the same socket path. Both build that path from name,
 * folder and user id, so they must be given the same name and folder.
 */
#include "platform/core/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform {

struct SingleInstance::Impl {
  std::string lockPath, socketPath;
  int lockFd = -1, listenFd = -1;
  std::thread listener;
  std::atomic<bool> stop{false};
  std::mutex handlerLock;
  std::function<void()> handler;

  void Listen() {
    while (!stop) {
      pollfd p{listenFd, POLLIN, 0};
      // The 100 ms timeout lets the loop look at stop again even when nobody connects.
      if (poll(&p, 1, 100) <= 0) continue;
      const int c = accept(listenFd, nullptr, nullptr);
      if (c < 0) continue;
      char buf[16];
      const ssize_t n = read(c, buf, sizeof(buf));
      close(c);
      // What was sent is not looked at: one byte is enough, while a connection closed without data
      // calls nothing.
      if (n > 0) {
        // Held during the call, so the handler must not call OnActivate itself, which takes the
        // same lock.
        std::lock_guard<std::mutex> g(handlerLock);
        if (handler) handler();
      }
    }
  }
};

namespace {
std::string DefaultFolder() {
  if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d) return d;
  return "/tmp";
}

bool FillAddress(sockaddr_un& addr, const std::string& path) {
  std::memset(&addr, 0, sizeof(addr));
  addr.sun_family = AF_UNIX;
  // The terminating zero must fit too: a 108-byte sun_path takes at most 107 characters.
  if (path.size() >= sizeof(addr.sun_path)) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}
}  // namespace

SingleInstance::SingleInstance(std::string name, std::string folder) : impl_(std::make_unique<Impl>()) {
  if (folder.empty()) folder = DefaultFolder();
  const std::string base = folder + "/" + name + "-" + std::to_string(getuid());
  impl_->lockPath = base + ".lock";
  impl_->socketPath = base + ".sock";
}

SingleInstance::~SingleInstance() {
  impl_->stop = true;
  // The listener still polls listenFd, so the thread ends before the descriptor is closed.
  if (impl_->listener.joinable()) impl_->listener.join();
  if (impl_->listenFd >= 0) {
    close(impl_->listenFd);
    unlink(impl_->socketPath.c_str());
  }
  if (impl_->lockFd >= 0) {
    unlink(impl_->lockPath.c_str());
    close(impl_->lockFd);
  }
}

bool SingleInstance::Acquire() {
  // A second open would conflict with the flock already held here.
  if (impl_->lockFd >= 0) return true;
  const int fd = open(impl_->lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // No lock possible: never refuse to start because of it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  impl_->lockFd = fd;
  // The lock is ours, so any socket left by a crashed instance is stale.
  unlink(impl_->socketPath.c_str());
  sockaddr_un addr;
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s >= 0 && FillAddress(addr, impl_->socketPath) &&
      bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && listen(s, 4) == 0) {
    // Set before the thread starts, because Listen reads it without a lock.
    impl_->listenFd = s;
    impl_->listener = std::thread([this] { impl_->Listen(); });
  } else if (s >= 0) {
    close(s);
  }
  return true;
}

bool SingleInstance::NotifyRunning() {
  sockaddr_un addr;
  if (!FillAddress(addr, impl_->socketPath)) return false;
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && write(s, "activate", 8) == 8;
  close(s);
  return ok;
}

void SingleInstance::OnActivate(std::function<void()> handler) {
  std::lock_guard<std::mutex> g(impl_->handlerLock);
  impl_->handler = std::move(handler);
}

}  // namespace platform
