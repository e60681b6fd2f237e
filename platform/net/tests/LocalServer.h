// A scripted HTTP server on 127.0.0.1 for tests: every connection is read up to the end of its
// request (header and announced body) on its own thread and handed to the handler, which writes
// the reply on the socket.
#pragma once
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalServer {
 public:
  using Handler = std::function<void(int fd, const std::string& request, int index)>;

  explicit LocalServer(Handler handler) : handler_(std::move(handler)) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(listen_, 64);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~LocalServer() {
    stop_ = true;
    acceptor_.join();
    close(listen_);
    // Joined without the lock: a connection thread may still need it to record its request.
    std::vector<std::thread> running;
    {
      std::lock_guard<std::mutex> guard(lock_);
      running.swap(connections_);
    }
    for (std::thread& t : running) t.join();
  }
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
  }

  static void Send(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }
  // Reads one request: the header and as many body bytes as Content-Length announces.
  static std::string ReadRequest(int fd) {
    std::string r;
    char c[4096];
    size_t need = std::string::npos;
    for (;;) {
      const size_t end = r.find("\r\n\r\n");
      if (end != std::string::npos && need == std::string::npos) {
        need = end + 4;
        const size_t cl = r.find("Content-Length: ");
        if (cl != std::string::npos && cl < end) need += std::stoul(r.substr(cl + 16));
      }
      if (need != std::string::npos && r.size() >= need) return r;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 5000) != 1) return r;
      const ssize_t n = recv(fd, c, sizeof(c), 0);
      if (n <= 0) return r;
      r.append(c, static_cast<size_t>(n));
    }
  }

 private:
  void AcceptLoop() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (poll(&p, 1, 20) != 1) continue;
      const int fd = accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard<std::mutex> guard(lock_);
      connections_.emplace_back([this, fd] {
        const std::string request = ReadRequest(fd);
        int index;
        {
          std::lock_guard<std::mutex> g(lock_);
          index = static_cast<int>(requests_.size());
          requests_.push_back(request);
        }
        handler_(fd, request, index);
        shutdown(fd, SHUT_RDWR);
        close(fd);
      });
    }
  }

  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex lock_;
  std::vector<std::thread> connections_;
  std::vector<std::string> requests_;
};

// A port on which nothing listens (bound, never listening).
inline int ClosedPort() {
  static int fd = -1;
  if (fd < 0) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  }
  sockaddr_in a{};
  socklen_t len = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}
