/*
 * Fetches http URLs over a TCP socket and keeps the reply's status, headers, body and body lines
 * in the client object. Get and Post both go through Exchange, which clears the last result,
 * splits the URL, loads any body from its data source, sends an HTTP/1.0 request and lets
 * ReadResponse collect the reply. The request deadline is fixed before connecting, so time spent
 * there is missing from the receive loop. Exchange closes the socket after ReadResponse, which can
 * therefore return early without cleaning up. A failed exchange leaves status 0 and empty results.
 */
#include "platform/net/HttpClient.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "platform/core/CodePage.h"

using namespace platform::net;

namespace {
long long NowMs() {
  // The steady clock keeps timeouts correct when the system time is changed.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool StartsWithNoCase(const std::string& s, size_t at, const std::string& prefix) {
  // Needs at <= s.size(), otherwise the unsigned subtraction wraps. The casts to unsigned char
  // keep tolower defined for bytes above 127.
  if (s.size() - at < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[at + i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}
}  // namespace

namespace platform::net {

bool SplitHttpUrl(const std::string& url, UrlParts* parts) {
  size_t start = 0;
  const size_t scheme = url.find("://");
  if (scheme != std::string::npos) {
    if (!StartsWithNoCase(url, 0, "http://")) return false;
    start = scheme + 3;
  }
  const size_t slash = url.find_first_of("/?", start);
  std::string authority = url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
  parts->target = slash == std::string::npos ? "/" : url.substr(slash);
  if (parts->target[0] == '?') parts->target.insert(0, "/");
  parts->port = 80;
  const size_t colon = authority.rfind(':');
  if (colon != std::string::npos) {
    const std::string port = authority.substr(colon + 1);
    // The limit of five digits keeps stoi from overflowing; the range check below then rejects
    // values such as 99999. "host:" with nothing after the colon is refused.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), ::isdigit)) return false;
    parts->port = std::stoi(port);
    if (parts->port < 1 || parts->port > 65535) return false;
    authority.resize(colon);
  }
  parts->host = authority;
  return !parts->host.empty();
}

// Returns the first match with blanks trimmed at both ends. An absent header and an empty one both
// give an empty string.
std::string HeaderValue(const std::string& headerBlock, const std::string& name) {
  size_t line = 0;
  while (line < headerBlock.size()) {
    size_t end = headerBlock.find('\n', line);
    if (end == std::string::npos) end = headerBlock.size();
    // The colon must follow the name directly, so asking for "Content" does not match
    // "Content-Length".
    if (StartsWithNoCase(headerBlock, line, name) && line + name.size() < end &&
        headerBlock[line + name.size()] == ':') {
      size_t a = line + name.size() + 1, b = end;
      while (a < b && (headerBlock[a] == ' ' || headerBlock[a] == '\t')) ++a;
      while (b > a && (headerBlock[b - 1] == '\r' || headerBlock[b - 1] == ' ' || headerBlock[b - 1] == '\t')) --b;
      return headerBlock.substr(a, b - a);
    }
    line = end + 1;
  }
  return std::string();
}

// Takes a complete coded body: "4\r\nWiki\r\n0\r\n\r\n" reads size 4, copies "Wiki", steps over
// the line break and stops at size 0. On false, data may hold the chunks decoded so far.
bool DecodeChunked(const std::string& coded, std::string* data) {
  data->clear();
  size_t at = 0;
  for (;;) {
    const size_t lineEnd = coded.find('\n', at);
    if (lineEnd == std::string::npos) return false;
    // Hex size, then optional extensions after ';'.
    size_t size = 0, digits = 0;
    for (; at < lineEnd && std::isxdigit(static_cast<unsigned char>(coded[at])); ++at, ++digits) {
      // Fails on a ninth digit, leading zeros included, so the size stays within 32 bits.
      if (digits == 8) return false;  // beyond any response this kit takes
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(coded[at])));
      // For "1a" this gives 1, then 1 * 16 + 10 = 26.
      size = size * 16 + static_cast<size_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    while (at < lineEnd && (coded[at] == ' ' || coded[at] == '\t')) ++at;
    if (digits == 0 || (at < lineEnd && coded[at] != ';' && coded[at] != '\r')) return false;
    at = lineEnd + 1;
    if (size == 0) return true;  // trailers, if any, are not needed
    // Comparing with the bytes left avoids an overflow that at + size could have.
    if (coded.size() - at < size) return false;
    data->append(coded, at, size);
    at += size;
    if (coded.compare(at, 2, "\r\n") == 0) at += 2;
    else if (coded.compare(at, 1, "\n") == 0) at += 1;
    else return false;
  }
}

}  // namespace platform::net

// ---- data source ----

CUT_BufferDataSource::CUT_BufferDataSource(char* buffer, int capacity) : capacity_(std::max(capacity, 0)) {
  if (buffer) {
    buffer_ = buffer;
  } else {
    // The extra zeroed byte also makes a capacity of 0 valid. A buffer passed in stays the
    // caller's to free.
    buffer_ = new char[static_cast<size_t>(capacity_) + 1]();
    owned_ = true;
  }
}

CUT_BufferDataSource::~CUT_BufferDataSource() {
  if (owned_) delete[] buffer_;
}

int CUT_BufferDataSource::Open(OpenMode mode) {
  // Opening for writing drops the old content; opening for reading just rewinds, so what was
  // written can be read back.
  if (mode == OpenWrite) length_ = 0;
  position_ = 0;
  return 0;
}

int CUT_BufferDataSource::Read(char* buffer, int size) {
  if (!buffer || size < 0) return -1;
  // Short reads are normal, and 0 means the end of the data.
  const int n = std::min(size, length_ - position_);
  std::memcpy(buffer, buffer_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int CUT_BufferDataSource::Write(const char* data, int size) {
  if (!data || size < 0) return -1;
  // Appends at length_, independent of the read position. With capacity 10 and length 8, writing 5
  // bytes stores 2 and returns 2, so callers must check the count.
  const int n = std::min(size, capacity_ - length_);
  std::memcpy(buffer_ + length_, data, static_cast<size_t>(n));
  length_ += n;
  return n;
}

// ---- sockets ----

int CUT_Socket::OpenConnection(const std::string& host, int port, int timeoutMs) {
  CloseConnection();
  in_addr address;
  // Resolved separately so that an unknown host is reported differently from a failed connection.
  if (!ResolveIPv4(host, &address)) return KitHostNotFound;
  socket_ = ConnectTcp(host, port, timeoutMs);
  return socket_ == INVALID_SOCKET ? KitConnectFailed : KitSuccess;
}

bool CUT_Socket::SendBytes(const char* data, size_t length) { return SendAll(socket_, data, length); }

// Returns the byte count, 0 when the peer has closed, -1 on failure and -2 when nothing arrived in
// time. ReadResponse relies on -2 being distinct, as it simply polls again.
int CUT_Socket::ReceiveBytes(char* buffer, int size, int timeoutMs) {
  const int ready = WaitReadable(socket_, timeoutMs);
  if (ready == 0) return -2;
  if (ready < 0) return -1;
  const ssize_t n = recv(socket_, buffer, static_cast<size_t>(size), 0);
  return n < 0 ? -1 : static_cast<int>(n);
}

void CUT_Socket::CloseConnection() {
  if (socket_ != INVALID_SOCKET) close(socket_);
  // Resetting the handle makes repeated calls harmless; OpenConnection calls this first on every
  // use.
  socket_ = INVALID_SOCKET;
}

int CUT_WSClient::SetConnectTimeout(int seconds) {
  // A refused value leaves the earlier setting in place.
  if (seconds < 1) return KitInvalidValue;
  connectTimeout_ = seconds;
  return KitSuccess;
}

int CUT_WSClient::SetReceiveTimeout(int seconds) {
  if (seconds < 1) return KitInvalidValue;
  receiveTimeout_ = seconds;
  return KitSuccess;
}

int CUT_WSClient::SetRequestDeadline(int seconds) {
  if (seconds < 1) return KitInvalidValue;
  requestDeadline_ = seconds;
  return KitSuccess;
}

// ---- HTTP ----

int CUT_HTTPClient::Get(const wchar_t* url) { return Exchange("GET", url, nullptr); }

int CUT_HTTPClient::Post(const wchar_t* url, CUT_DataSource& body) { return Exchange("POST", url, &body); }

// The pointer belongs to lines_ and is valid until the next Get or Post clears it.
const char* CUT_HTTPClient::GetBodyLine(int index) const {
  if (index < 0 || index >= static_cast<int>(lines_.size())) return nullptr;
  return lines_[static_cast<size_t>(index)].c_str();
}

std::string CUT_HTTPClient::GetHeader(const std::string& name) const { return HeaderValue(headers_, name); }

int CUT_HTTPClient::Exchange(const char* method, const wchar_t* url, CUT_DataSource* body) {
  status_ = 0;
  headers_.clear();
  body_.clear();
  lines_.clear();
  UrlParts parts;
  if (!url || !SplitHttpUrl(platform::WideToGbk(url), &parts)) return KitBadUrl;

  std::string content;
  if (body) {
    if (body->Open(CUT_DataSource::OpenRead) != 0) return KitDataSourceFailed;
    content.resize(static_cast<size_t>(std::max(body->Size(), 0L)));
    const int n = content.empty() ? 0 : body->Read(content.data(), static_cast<int>(content.size()));
    if (n < 0) return KitDataSourceFailed;
    // The source may deliver less than Size announced; shrinking here keeps Content-Length equal
    // to what is sent.
    content.resize(static_cast<size_t>(n));
  }

  std::string request = std::string(method) + " " + parts.target + " HTTP/1.0\r\nHost: " + parts.host;
  if (parts.port != 80) request += ":" + std::to_string(parts.port);
  request += "\r\nUser-Agent: Kalyra/1.0\r\n";
  if (body) {
    request += "Content-Length: " + std::to_string(content.size()) + "\r\n";
    request += "Content-Type: application/x-www-form-urlencoded\r\n";
  }
  request += "\r\n";

  const long long deadline = NowMs() + requestDeadline_ * 1000LL;
  // The connect wait is capped by the request deadline, so a long connect timeout cannot outlast
  // it.
  int rc = OpenConnection(parts.host, parts.port, std::min(connectTimeout_, requestDeadline_) * 1000);
  if (rc != KitSuccess) return rc;
  if (!SendBytes(request.data(), request.size()) || !SendBytes(content.data(), content.size())) {
    CloseConnection();
    return KitSendFailed;
  }
  // Reported once, after the whole body has gone out; a return of 0 aborts before the reply is
  // read.
  if (body && !content.empty() && OnTransferStatus(static_cast<long>(content.size())) == 0) {
    CloseConnection();
    return KitAborted;
  }
  rc = ReadResponse(deadline);
  CloseConnection();
  return rc;
}

int CUT_HTTPClient::ReadResponse(long long deadlineMs) {
  std::string raw;
  char block[4096];
  size_t headerEnd = std::string::npos;
  long expected = -1;  // body bytes announced by Content-Length
  bool chunked = false;
  long long lastData = NowMs();
  for (;;) {
    if (Cancelled()) return KitAborted;
    const long long now = NowMs();
    // The wait ends at the nearer of two limits. With 10 s to the deadline, a 5 s receive timeout
    // and the last data 2 s ago, 3000 ms are left.
    const long long left = std::min(deadlineMs - now, receiveTimeout_ * 1000LL - (now - lastData));
    if (left <= 0) return KitReceiveTimeout;
    // Waiting in slices of at most kCancelPollMs lets Cancelled be checked even while the server
    // is silent.
    const int n = ReceiveBytes(block, sizeof(block), static_cast<int>(std::min<long long>(left, kCancelPollMs)));
    if (n == -2) continue;
    if (n < 0) return KitReceiveFailed;
    // A close is a normal end here, since a reply without Content-Length has no other mark; short
    // bodies are caught after the loop.
    if (n == 0) break;
    lastData = NowMs();
    raw.append(block, static_cast<size_t>(n));
    if (raw.size() > kMaxResponse) return KitResponseTooLarge;
    if (headerEnd == std::string::npos) {
      // Searches all of raw, because the blank line may be split between two reads.
      headerEnd = raw.find("\r\n\r\n");
      if (headerEnd != std::string::npos) {
        headerEnd += 4;
        const std::string head = raw.substr(0, headerEnd);
        const std::string coding = HeaderValue(head, "Transfer-Encoding");
        // A chunked body runs to its last chunk, whatever a Content-Length says.
        chunked = StartsWithNoCase(coding, 0, "chunked") && coding.size() == 7;
        if (!coding.empty() && !chunked) return KitBadResponse;
        const std::string length = HeaderValue(head, "Content-Length");
        if (!chunked && !length.empty()) {
          if (!std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return KitBadResponse;
          // Nine digits at most keep stoul and stol in range even where long has 32 bits.
          if (length.size() > 9 || std::stoul(length) > kMaxResponse) return KitResponseTooLarge;
          expected = std::stol(length);
        }
      }
    }
    // Counts raw body bytes, so chunk sizes and separators are included for a chunked reply. It is
    // 0 until the header is complete.
    if (OnTransferStatus(static_cast<long>(headerEnd == std::string::npos ? 0 : raw.size() - headerEnd)) == 0)
      return KitAborted;
    if (expected >= 0 && raw.size() - headerEnd >= static_cast<size_t>(expected)) break;
  }
  if (headerEnd == std::string::npos) return KitBadResponse;
  // Status line: HTTP/x.y NNN
  const size_t space = raw.find(' ');
  if (raw.compare(0, 5, "HTTP/") != 0 || space == std::string::npos || space + 4 > raw.size() ||
      !std::isdigit(static_cast<unsigned char>(raw[space + 1])) ||
      !std::isdigit(static_cast<unsigned char>(raw[space + 2])) ||
      !std::isdigit(static_cast<unsigned char>(raw[space + 3])))
    return KitBadResponse;
  // A body shorter than announced means the server closed early.
  if (expected >= 0 && raw.size() - headerEnd < static_cast<size_t>(expected)) return KitReceiveFailed;
  status_ = std::stoi(raw.substr(space + 1, 3));
  const size_t firstLineEnd = raw.find("\r\n");
  // Skips the status line but keeps the line break that ends the last header.
  headers_ = raw.substr(firstLineEnd + 2, headerEnd - firstLineEnd - 2);
  // Cuts off bytes received beyond the announced length.
  body_ = raw.substr(headerEnd, expected >= 0 ? static_cast<size_t>(expected) : std::string::npos);
  if (chunked) {
    std::string data;
    if (!DecodeChunked(body_, &data)) {
      // The fields were already filled, so they are reset to match the other failures.
      status_ = 0;
      headers_.clear();
      body_.clear();
      return KitBadResponse;
    }
    body_ = std::move(data);
  }
  size_t line = 0;
  // "a\r\n\r\nb\n" gives "a", "" and "b"; a final line break adds no empty line, and an empty body
  // gives no lines.
  while (line < body_.size()) {
    size_t end = body_.find('\n', line);
    const bool last = end == std::string::npos;
    if (last) end = body_.size();
    size_t stop = end;
    if (stop > line && body_[stop - 1] == '\r') --stop;
    lines_.push_back(body_.substr(line, stop - line));
    line = end + 1;
  }
  return KitSuccess;
}
