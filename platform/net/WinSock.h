// WinSock 1.1 over POSIX sockets: the names the program's socket code is written in. The
// ordinary calls (socket, connect, send, recv, select, htons) are the POSIX ones.
#pragma once
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstddef>
#include <string>

#include "platform/core/WinTypes.h"

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
};

constexpr WORD MAKEWORD(int low, int high) { return static_cast<WORD>((low & 0xFF) | ((high & 0xFF) << 8)); }

// Reports version 1.1 and, like WinSock, keeps a closed peer from killing the process (SIGPIPE).
int WSAStartup(WORD version, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
int closesocket(SOCKET s);

namespace platform::net {
// Resolves host (a name or dotted address) to its first IPv4 address; thread-safe, unlike
// gethostbyname. False when the name cannot be resolved.
bool ResolveIPv4(const std::string& host, in_addr* address);
// A connected TCP socket, or INVALID_SOCKET. timeoutMs <= 0 waits as long as the system does.
SOCKET ConnectTcp(const std::string& host, int port, int timeoutMs);
// Sends every byte; false on any error.
bool SendAll(SOCKET s, const char* data, size_t length);
// Waits until the socket is readable: 1 readable, 0 time-out, -1 error.
int WaitReadable(SOCKET s, int timeoutMs);
}  // namespace platform::net
