/*
 * Maps the WinSock calls onto POSIX ones and adds IPv4 helpers that report plain success or
 * failure. ConnectTcp looks the host up through ResolveIPv4 and gives a connected socket, which
 * its caller owns and must close; SendAll and WaitReadable then work on that socket. Nothing is
 * remembered between calls except the process-wide SIGPIPE setting that WSAStartup makes.
 */
#include "platform/net/WinSock.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

int WSAStartup(WORD version, WSADATA* data) {
  std::signal(SIGPIPE, SIG_IGN);
  if (data) {
    std::memset(data, 0, sizeof(*data));
    data->wVersion = MAKEWORD(1, 1);
    data->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(data->szDescription, "POSIX sockets");
    std::strcpy(data->szSystemStatus, "Running");
  }
  return version == 0 ? SOCKET_ERROR : 0;
}

int WSACleanup() { return 0; }

int WSAGetLastError() { return errno; }

int closesocket(SOCKET s) { return s == INVALID_SOCKET ? SOCKET_ERROR : close(s); }

namespace platform::net {

bool ResolveIPv4(const std::string& host, in_addr* address) {
  if (host.empty()) return false;
  // A dotted address is taken as it stands, so it needs no name lookup.
  if (inet_pton(AF_INET, host.c_str(), address) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

SOCKET ConnectTcp(const std::string& host, int port, int timeoutMs) {
  if (port <= 0 || port > 65535) return INVALID_SOCKET;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  if (!ResolveIPv4(host, &to.sin_addr)) return INVALID_SOCKET;
  const SOCKET s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return INVALID_SOCKET;
  if (timeoutMs <= 0) {
    if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0) return s;
    close(s);
    return INVALID_SOCKET;
  }
  const int flags = fcntl(s, F_GETFL, 0);
  // Non-blocking, so that connect returns at once with EINPROGRESS and poll can limit the wait to
  // timeoutMs.
  fcntl(s, F_SETFL, flags | O_NONBLOCK);
  int rc = connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  if (rc != 0 && errno == EINPROGRESS) {
    pollfd p{s, POLLOUT, 0};
    rc = poll(&p, 1, timeoutMs) == 1 ? 0 : -1;
    int error = 0;
    socklen_t length = sizeof(error);
    // A failed attempt makes the socket writable too; only SO_ERROR tells a refusal from a
    // connection.
    if (rc == 0 && (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)) rc = -1;
  }
  if (rc != 0) {
    close(s);
    return INVALID_SOCKET;
  }
  // The saved flags bring back blocking mode, which SendAll relies on: it takes a send that would
  // block for an error.
  fcntl(s, F_SETFL, flags);
  return s;
}

bool SendAll(SOCKET s, const char* data, size_t length) {
  while (length > 0) {
    // send may take fewer bytes than asked, so the loop goes on from the first unsent one.
    const ssize_t n = send(s, data, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

int WaitReadable(SOCKET s, int timeoutMs) {
  pollfd p{s, POLLIN, 0};
  for (;;) {
    const int rc = poll(&p, 1, timeoutMs);
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return -1;
    return rc == 0 ? 0 : 1;
  }
}

}  // namespace platform::net
