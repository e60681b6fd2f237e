// The resumable multi-part downloader and its socket layer: ranged HTTP/1.1 GETs on our own
// sockets, one worker thread per part, part files with "_cfg" side files holding the server's
// validators, resume and merge.
#pragma once
#include <atomic>
#include <cstdio>
#include <string>

#include "platform/core/CString.h"
#include "platform/net/WinSock.h"

// The values of one reply header. Values are the text after "Name:" up to the line end,
// unchanged (normally starting with a blank); names compare without regard to case.
struct HttpReplyHeader {
  int contentLength = 0;
  CString contentType;
  CString contentRange;
  CString lastModified;
  CString acceptRange;
  CString eTag;
  CString server;
  CString xPoweredBy;
  CString date;
  int status = 0;  // from the status line; 0 when there is none
};

// Starts the socket library for the whole run.
class CDealSocket {
 public:
  CDealSocket();
  ~CDealSocket();
  // A connected socket or INVALID_SOCKET. A host written "name:port" connects to that port.
  // timeoutMs <= 0 waits as long as the system does.
  SOCKET Connect(const std::string& host, int port, int timeoutMs = 0);
};

// The downloader's file tests over program paths.
class CMyFile {
 public:
  bool Exists(const CString& path) const;
  long long GetSize(const CString& path) const;
  // "r+b" when the file exists, "w+b" otherwise; null on failure.
  FILE* OpenReadWrite(const CString& path) const;
};

extern CDealSocket theDealSocket;
extern CMyFile theMyFile;

// host, path (up to and including the last "/", scheme and host included) and file name.
void SplitUrl(CString url, CString& host, CString& path, CString& fileName);

struct HttpPart {
  CString proxyHost;
  std::string host;  // UTF-8, may carry ":port"
  int proxyPort = 0;
  int port = 80;
  std::string path;      // UTF-8
  std::string fileName;  // UTF-8
  CString partFile;
  int start = 0;
  int end = 0;
  int viaProxy = 0;
};

class CHttpGet {
 public:
  static constexpr int kHeaderBuffer = 1025;
  static constexpr int kMaxParts = 50;
  static constexpr int kRequestDeadlineMs = 30000;
  static constexpr int kPartDeadlineMs = 300000;
  static constexpr int kStallMs = 30000;
  // Less than this in a stall time is no progress: a server dripping bytes holds no part.
  static constexpr int kProgressBytes = 1024;
  // How often a waiting download looks at its cancel flag.
  static constexpr int kCancelPollMs = 100;

  CHttpGet() = default;
  CHttpGet(const CHttpGet&) = delete;
  CHttpGet& operator=(const CHttpGet&) = delete;
  virtual ~CHttpGet();

  // Socket layer.
  SOCKET ConnectServer(const std::string& host, int port);
  SOCKET ConnectProxy(const CString& proxyHost, int proxyPort, const std::string& host);
  static bool SendText(SOCKET s, const std::string& bytes);
  // Reads the reply header one byte at a time, never taking a body byte. Returns the bytes read,
  // or -1 when no complete header (ending in an empty line) arrived within the buffer and the
  // deadline.
  static int ReceiveHeader(SOCKET s, char* buffer, int deadlineMs = kRequestDeadlineMs,
                           const std::atomic<bool>* cancel = nullptr);
  // Sends the range request from firstByte and reads the reply header into `header`. True only
  // for the status the request expects: 206 whose Content-Range starts at firstByte, or 200 when
  // firstByte is 0 and the reply says its length. A reply in a transfer coding, or with a
  // Content-Length that is no plain number, is refused: the downloader takes body bytes as they
  // come.
  bool SendRequest(SOCKET s, const std::string& host, const std::string& path, const std::string& fileName,
                   int firstByte, HttpReplyHeader& header);
  static void ParseHeader(const char* header, HttpReplyHeader& out);
  static int GetContentLength(const char* header);

  // Downloader.
  bool DownloadDirect(const std::string& host, const std::string& path, const std::string& fileName,
                      const CString& target, int partCount, int& size);
  bool DownloadViaProxy(const CString& proxyHost, int proxyPort, const std::string& host, const std::string& path,
                        const std::string& fileName, const CString& target, int partCount, int& size);
  bool SplitAndDownload(const CString& proxyHost, int proxyPort, const std::string& host, int port,
                        const std::string& path, const std::string& fileName, const CString& target, int partCount,
                        int viaProxy);
  // Copies the part's bytes into the open target; false when the part file is missing or short.
  bool MergePart(const HttpPart& part, FILE* target);

  int finished() const { return finishedParts_.load(); }
  const HttpReplyHeader& firstHeader() const { return header_; }

  int rate = 50;  // bytes per millisecond; 0 or less: not throttled
  int receiveTimeoutMs = 10000;
  // A server that sends a byte now and then holds no request, and no part, past these: connect
  // and reply header of one request, and the body of one part (a part stopped there resumes on
  // the next download).
  int requestDeadlineMs = kRequestDeadlineMs;
  int partDeadlineMs = kPartDeadlineMs;
  // A part that gains less than kProgressBytes in this time gives up (and resumes next time).
  int stallMs = kStallMs;
  // Set from another thread, it ends the download soon, as a failure; parts keep what arrived.
  const std::atomic<bool>* cancel = nullptr;
  bool Cancelled() const { return cancel && cancel->load(); }

 private:
  friend int DownloadPart(CHttpGet& get, const HttpPart& part);
  bool Download(const CString& proxyHost, int proxyPort, const std::string& host, const std::string& path,
                const std::string& fileName, const CString& target, int partCount, int& size, int viaProxy);

  HttpPart* parts_ = nullptr;
  std::atomic<int> finishedParts_{0};
  int totalSize_ = 0;
  HttpReplyHeader header_;
};

// Received bytes of every download of the run.
extern std::atomic<int> g_receivedBytes;

// One part worker: 0 when the part is complete on disk, 1 otherwise.
int DownloadPart(CHttpGet& get, const HttpPart& part);

// A target ending in a backslash is a folder and gets the URL's file name, which must then be a
// plain name (no separator, not "." or ".."). partCount 1..50.
bool HttpDownload(const CString& url, CString target, std::atomic<int>*& counter, int& size, const CString& proxyHost,
                  int proxyPort, int partCount, int rate, const std::atomic<bool>* cancel = nullptr);
// Creates the target's folder (one level) when missing, then downloads without proxy.
int DownloadToFile(const CString& url, const CString& localPath, int partCount, int rate,
                   const std::atomic<bool>* cancel = nullptr);
