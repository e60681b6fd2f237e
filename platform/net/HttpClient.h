// The HTTP client kit the program's web-service requests are made with: a client class with a
// connect time-out, GET and POST (the body taken from a data source), the status code, the
// response body as lines of bytes, and a transfer-status callback that may abort. HTTP/1.0 on
// plain sockets; URLs are converted to the system code page.
#pragma once
#include <string>
#include <vector>

#include "platform/net/WinSock.h"

namespace platform::net {
// Results of the kit's operations: 0 is success.
enum KitResult {
  KitSuccess = 0,
  KitBadUrl,
  KitHostNotFound,
  KitConnectFailed,
  KitSendFailed,
  KitReceiveFailed,
  KitReceiveTimeout,
  KitBadResponse,
  KitResponseTooLarge,
  KitAborted,
  KitInvalidValue,
  KitDataSourceFailed,
};
}  // namespace platform::net

class CUT_DataSource {
 public:
  enum OpenMode { OpenRead, OpenWrite };
  virtual ~CUT_DataSource() = default;
  virtual int Open(OpenMode mode) = 0;  // 0 on success
  virtual int Close() = 0;
  virtual int Read(char* buffer, int size) = 0;  // bytes read, 0 at the end, -1 on failure
  virtual int Write(const char* data, int size) = 0;  // bytes written, -1 on failure
  virtual long Size() const = 0;
};

// A data source in memory. Without an outside buffer it owns capacity + 1 bytes; writes stop at
// the capacity.
class CUT_BufferDataSource : public CUT_DataSource {
 public:
  CUT_BufferDataSource(char* buffer, int capacity);
  ~CUT_BufferDataSource() override;
  CUT_BufferDataSource(const CUT_BufferDataSource&) = delete;
  CUT_BufferDataSource& operator=(const CUT_BufferDataSource&) = delete;
  int Open(OpenMode mode) override;
  int Close() override { return 0; }
  int Read(char* buffer, int size) override;
  int Write(const char* data, int size) override;
  long Size() const override { return length_; }
  const char* Data() const { return buffer_; }

 private:
  char* buffer_ = nullptr;
  bool owned_ = false;
  int capacity_ = 0;
  int length_ = 0;
  int position_ = 0;
};

class CUT_Socket {
 public:
  CUT_Socket() = default;
  CUT_Socket(const CUT_Socket&) = delete;
  CUT_Socket& operator=(const CUT_Socket&) = delete;
  virtual ~CUT_Socket() { CloseConnection(); }

 protected:
  int OpenConnection(const std::string& host, int port, int timeoutMs);
  bool SendBytes(const char* data, size_t length);
  // Bytes received, 0 when the peer closed, -1 on error, -2 on time-out.
  int ReceiveBytes(char* buffer, int size, int timeoutMs);
  void CloseConnection();

  SOCKET socket_ = INVALID_SOCKET;
};

class CUT_WSClient : public CUT_Socket {
 public:
  // Seconds; values below 1 are refused (KitInvalidValue) and the previous time-out stays.
  int SetConnectTimeout(int seconds);
  int GetConnectTimeout() const { return connectTimeout_; }
  int SetReceiveTimeout(int seconds);
  int GetReceiveTimeout() const { return receiveTimeout_; }
  // The whole exchange (connect, send, response) ends within this many seconds, however slowly
  // the server keeps sending; values below 1 are refused as above.
  int SetRequestDeadline(int seconds);
  int GetRequestDeadline() const { return requestDeadline_; }
  // Called after every block sent or received with the running byte count; 0 aborts.
  virtual int OnTransferStatus(long bytesTransferred) { return 1; }
  // Asked at least every kCancelPollMs while a response is awaited; true ends the exchange
  // (KitAborted), so that a client can be stopped from another thread however silent the server.
  virtual bool Cancelled() { return false; }
  static constexpr int kCancelPollMs = 100;

 protected:
  int connectTimeout_ = 5;
  int receiveTimeout_ = 30;
  int requestDeadline_ = 60;
};

class CUT_HTTPClient : public CUT_WSClient {
 public:
  // Both return 0 when a complete response was read; its status and body are then available. A
  // chunked body is decoded; a body in any other transfer coding, or with a Content-Length that
  // is no plain number, is a bad response.
  int Get(const wchar_t* url);
  int Post(const wchar_t* url, CUT_DataSource& body);
  int GetStatusCode() const { return status_; }
  int GetBodyLineCount() const { return static_cast<int>(lines_.size()); }
  // The line without its line end, or null past the last line.
  const char* GetBodyLine(int index) const;
  const std::string& GetBody() const { return body_; }
  // The value of a response header (names without regard to case), or empty.
  std::string GetHeader(const std::string& name) const;

  // Responses larger than this are refused.
  static constexpr size_t kMaxResponse = 16 * 1024 * 1024;

 private:
  int Exchange(const char* method, const wchar_t* url, CUT_DataSource* body);
  int ReadResponse(long long deadlineMs);

  int status_ = 0;
  std::string headers_;
  std::string body_;
  std::vector<std::string> lines_;
};

namespace platform::net {
struct UrlParts {
  std::string host;  // without the port
  int port = 80;
  std::string target;  // path and query, "/" at least
};
// Splits an http URL (the scheme may be left out); false for another scheme or a bad port.
bool SplitHttpUrl(const std::string& url, UrlParts* parts);
// The value of header `name` in a header block (lines after the status line), compared without
// regard to case; leading and trailing blanks removed. Empty when absent.
std::string HeaderValue(const std::string& headerBlock, const std::string& name);
// The data of a body in the chunked transfer coding; false when it is malformed or cut off
// before its last chunk.
bool DecodeChunked(const std::string& coded, std::string* data);
}  // namespace platform::net
