// One HTTP GET or POST to the web service through the client kit; the response body comes back
// as text and the result is 1 only for status 200.
#pragma once
#include <atomic>

#include "platform/core/CString.h"
#include "platform/net/HttpClient.h"

// The program's client: it never aborts a transfer from its side, only when the program stops
// the thread it runs on (cancel set).
class CMarventoOrlenzaUltTcpIp : public CUT_HTTPClient {
 public:
  ~CMarventoOrlenzaUltTcpIp() override = default;
  int OnTransferStatus(long bytesTransferred) override { return 1; }
  bool Cancelled() override { return cancel && cancel->load(); }

  const std::atomic<bool>* cancel = nullptr;
};

// The URL of every web-service request.
extern const CString ServerApiUrl;

// method "GET" or "POST" (exact); body is sent in the system code page; timeout in seconds for
// the connection (values below 1 keep the kit's 5 seconds). On a failed exchange the response is
// left as it was.
// A set cancel flag ends the exchange soon, as a failure.
int HttpRequest(const wchar_t* url, CString& response, const wchar_t* method, const wchar_t* body, int timeout,
                const std::atomic<bool>* cancel = nullptr);
