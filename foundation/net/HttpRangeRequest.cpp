// The downloader's socket layer: connecting, the range request, the proxy tunnel, reply headers
// and URL splitting.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "foundation/net/HttpGet.h"
#include "foundation/util/TextConversions.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/core/Time.h"

// Serves CHttpGet for connections made directly and through a proxy, so the socket library's
// start-up and clean-up are tied to this one object's lifetime.
CDealSocket theDealSocket;
CMyFile theMyFile;

namespace {
constexpr int kDefaultPort = 80;

// "name:port" -> name and port; anything else keeps the default port.
void SplitHostPort(const std::string& host, std::string& name, int& port) {
  // The whole text is the name until a port is proven, so each early return leaves a usable name
  // and the caller's port.
  name = host;
  const size_t colon = host.rfind(':');
  // At most five characters may follow the colon, which keeps std::stoi in range: "h:65535" is
  // split, while "h:123456" stays whole as the name. A colon at the very end is no port either.
  if (colon == std::string::npos || colon + 1 >= host.size() || host.size() - colon > 6) return;
  for (size_t i = colon + 1; i < host.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(host[i]))) return;
  name = host.substr(0, colon);
  port = std::stoi(host.substr(colon + 1));
}

// A line shorter than the name stops at its own terminating zero, which differs from every
// character of the name, so nothing past the end is read.
bool LineStartsWithNoCase(const char* line, const char* name) {
  for (; *name; ++line, ++name)
    if (std::tolower(static_cast<unsigned char>(*line)) != std::tolower(static_cast<unsigned char>(*name)))
      return false;
  return true;
}

// The text after "name" (colon included) at the start of a header line, up to CR LF, unchanged.
std::string RawHeaderValue(const char* header, const char* nameWithColon) {
  const char* line = header;
  while (*line) {
    // Only the start of a line is compared, so a header name inside another header's value is not
    // taken for the header. The first matching line wins.
    if (LineStartsWithNoCase(line, nameWithColon)) {
      const char* value = line + std::strlen(nameWithColon);
      const char* end = std::strstr(value, "\r\n");
      return end ? std::string(value, static_cast<size_t>(end - value)) : std::string(value);
    }
    const char* next = std::strstr(line, "\r\n");
    if (!next) break;
    // Skips CR LF; after the last line this lands on the terminating zero and ends the loop.
    line = next + 2;
  }
  return std::string();
}

// The three digits after the first blank, or 0 when the text is no status line: "HTTP/1.1 206
// Partial Content" gives 2 * 100 + 0 * 10 + 6 = 206.
int StatusOf(const char* header) {
  if (std::strncmp(header, "HTTP/", 5) != 0) return 0;
  const char* space = std::strchr(header, ' ');
  if (!space || !std::isdigit(static_cast<unsigned char>(space[1])) ||
      !std::isdigit(static_cast<unsigned char>(space[2])) || !std::isdigit(static_cast<unsigned char>(space[3])))
    return 0;
  return (space[1] - '0') * 100 + (space[2] - '0') * 10 + (space[3] - '0');
}

CString Ansi(const std::string& bytes) { return CString(bytes.c_str()); }

std::string Trimmed(const std::string& value) {
  size_t a = 0, b = value.size();
  while (a < b && (value[a] == ' ' || value[a] == '\t')) ++a;
  while (b > a && (value[b - 1] == ' ' || value[b - 1] == '\t')) --b;
  return value.substr(a, b - a);
}
}  // namespace

// ---- global objects ----

CDealSocket::CDealSocket() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0 || data.wVersion != MAKEWORD(1, 1)) WSACleanup();
}

CDealSocket::~CDealSocket() { WSACleanup(); }

SOCKET CDealSocket::Connect(const std::string& host, int port, int timeoutMs) {
  std::string name;
  SplitHostPort(host, name, port);
  return platform::net::ConnectTcp(name, port, timeoutMs);
}

bool CMyFile::Exists(const CString& path) const {
  struct stat st;
  return stat(platform::NativePath(path.str()).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A missing file and an empty one both give 0; Exists tells them apart.
long long CMyFile::GetSize(const CString& path) const {
  struct stat st;
  if (stat(platform::NativePath(path.str()).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return static_cast<long long>(st.st_size);
}

FILE* CMyFile::OpenReadWrite(const CString& path) const {
  const std::string native = platform::NativePath(path.str());
  // "r+b" keeps the bytes of an existing file but cannot create one, and "w+b" creates but would
  // empty an existing one, hence the choice. The caller closes the returned file.
  return std::fopen(native.c_str(), Exists(path) ? "r+b" : "w+b");
}

void SplitUrl(CString url, CString& host, CString& path, CString& fileName) {
  url.Trim();
  const int slash = url.ReverseFind(L'/');
  path = slash >= 0 ? url.Left(slash + 1) : CString();
  // Without a slash the index is -1, so Mid(0) takes the whole text as the file name.
  fileName = url.Mid(slash + 1);
  int hostStart = url.Find(L"http://");
  hostStart = hostStart >= 0 ? hostStart + 7 : 0;
  const int hostEnd = url.Find(L'/', hostStart);
  host = hostEnd >= 0 ? url.Mid(hostStart, hostEnd - hostStart) : CString();
}

// ---- requests ----

CHttpGet::~CHttpGet() { delete[] parts_; }

SOCKET CHttpGet::ConnectServer(const std::string& host, int port) {
  return theDealSocket.Connect(host, port, requestDeadlineMs);
}

// Once the proxy has accepted, the returned socket talks to the target host, and requests go over
// it as on a direct connection. The caller owns it.
SOCKET CHttpGet::ConnectProxy(const CString& proxyHost, int proxyPort, const std::string& host) {
  const SOCKET s = theDealSocket.Connect(platform::WideToGbk(proxyHost.str()), proxyPort, requestDeadlineMs);
  if (s == INVALID_SOCKET) return INVALID_SOCKET;
  std::string name;
  int port = kDefaultPort;
  SplitHostPort(host, name, port);
  // CONNECT must name a port, so a host without one gets the default: "h.example" is asked for as
  // "h.example:80".
  const std::string request =
      "CONNECT " + name + ":" + std::to_string(port) + " HTTP/1.1\r\nUser-Agent:\t\t           MyApp/0.1\r\n\r\n";
  char reply[kHeaderBuffer];
  // Either HTTP version of "200 Connection established" opens the tunnel.
  if (!SendText(s, request) || ReceiveHeader(s, reply, requestDeadlineMs, cancel) < 0 || StatusOf(reply) != 200 ||
      !std::strstr(reply, " 200 Connection established")) {
    // The socket is closed here, so a caller that gets INVALID_SOCKET has nothing left to close.
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// The caller closes the socket on failure, once.
bool CHttpGet::SendText(SOCKET s, const std::string& bytes) {
  return platform::net::SendAll(s, bytes.data(), bytes.size());
}

// Reads byte by byte so that the first body byte stays in the socket for whoever reads the body.
// The result is the header's length with its blank line, or -1; buffer must hold kHeaderBuffer
// bytes.
int CHttpGet::ReceiveHeader(SOCKET s, char* buffer, int deadlineMs, const std::atomic<bool>* cancel) {
  int n = 0;
  buffer[0] = 0;
  const DWORD start = GetTickCount();
  DWORD lastByte = start;
  while (n < kHeaderBuffer - 1) {
    if (cancel && cancel->load()) break;
    const DWORD now = GetTickCount();
    // Two limits apply: deadlineMs for the whole header and 10 seconds of silence. With a deadline
    // of 30000, 12 s gone and the last byte 9 s ago, min(18000, 1000) leaves 1000 ms.
    const int left = std::min(deadlineMs - static_cast<int>(now - start), 10000 - static_cast<int>(now - lastByte));
    if (left <= 0) break;
    // The wait is cut into slices of kCancelPollMs so that a cancel is noticed while the server is
    // silent; a slice that runs out just goes round the loop.
    const int ready = platform::net::WaitReadable(s, std::min(left, kCancelPollMs));
    if (ready == 0) continue;
    if (ready != 1) break;
    char c;
    if (recv(s, &c, 1, 0) != 1) break;
    lastByte = GetTickCount();
    buffer[n++] = c;
    buffer[n] = 0;
    if (n >= 4 && std::memcmp(buffer + n - 4, "\r\n\r\n", 4) == 0) return n;
  }
  // A header cut off by the connection or longer than the buffer is no header.
  return -1;
}

// Values are stored as sent, with any blank after the colon, and a header that is absent gives
// empty text.
void CHttpGet::ParseHeader(const char* header, HttpReplyHeader& out) {
  out.contentLength = GetContentLength(header);
  out.contentType = Ansi(RawHeaderValue(header, "Content-Type:"));
  out.contentRange = Ansi(RawHeaderValue(header, "Content-Range:"));
  out.lastModified = Ansi(RawHeaderValue(header, "Last-Modified:"));
  out.acceptRange = Ansi(RawHeaderValue(header, "Accept-Range:"));
  out.eTag = Ansi(RawHeaderValue(header, "ETag:"));
  out.server = Ansi(RawHeaderValue(header, "Server:"));
  out.xPoweredBy = Ansi(RawHeaderValue(header, "X-Powered-By:"));
  out.date = Ansi(RawHeaderValue(header, "Date:"));
  out.status = StatusOf(header);
}

// Returns 0 when the header is missing or has no digits, and stops at the first other character,
// so "10x" gives 10. SendRequest therefore also checks the text itself.
int CHttpGet::GetContentLength(const char* header) {
  const std::string value = RawHeaderValue(header, "Content-Length:");
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  long long length = 0;
  for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
    length = length * 10 + (value[i] - '0');
    // Testing after each digit keeps length small enough that the next multiplication cannot
    // overflow.
    if (length > INT_MAX) return -1;  // too large for this downloader
  }
  return static_cast<int>(length);
}

// True means the body waiting in the socket starts at firstByte of the file. The socket stays open
// either way.
bool CHttpGet::SendRequest(SOCKET s, const std::string& host, const std::string& path, const std::string& fileName,
                           int firstByte, HttpReplyHeader& header) {
  const std::string lines[] = {
      "GET " + path + fileName + " HTTP/1.1\r\n",
      "Host: " + host + "\r\n",
      "Accept: \r\n",
      "Referer: " + path + "\r\n",
      "User-Agent: Mozilla/4.0 \t\t(compatible; MSIE 5.0; Windows NT; DigExt; DTS Agent;)\r\n",
      "Range: bytes=" + std::to_string(firstByte) + "-\r\n",
      "\r\n",
  };
  for (const std::string& line : lines)
    if (!SendText(s, line)) return false;
  char buffer[kHeaderBuffer];
  if (ReceiveHeader(s, buffer, requestDeadlineMs, cancel) < 0) {
    // Clears values that an earlier request may have left in the caller's header.
    header = HttpReplyHeader();
    return false;
  }
  ParseHeader(buffer, header);
  if (header.contentLength < 0) return false;
  if (!Trimmed(RawHeaderValue(buffer, "Transfer-Encoding:")).empty()) return false;
  // Catches "10x" and "-10", which GetContentLength reads as 10 and 0. Empty text passes, so a 206
  // reply may omit its length.
  const std::string length = Trimmed(RawHeaderValue(buffer, "Content-Length:"));
  if (!std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  // Without its length a whole-file reply gives no size to split, and an empty file would pass.
  if (header.status == 200) return firstByte == 0 && !length.empty();
  if (header.status != 206) return false;
  const std::string range = platform::WideToGbk(header.contentRange.str());
  size_t i = 0;
  while (i < range.size() && range[i] == ' ') ++i;
  const std::string expected = "bytes " + std::to_string(firstByte) + "-";
  // The dash belongs to the comparison: a request from byte 10 accepts "bytes 10-19/20" but not
  // "bytes 100-199/200". A missing Content-Range fails too.
  return range.compare(i, expected.size(), expected) == 0;
}
