// One HTTP GET or POST to the web service through the client kit; the response body comes back
// as text and the result is 1 only for status 200.
#pragma once
#include "platform/core/CString.h"
#include "platform/net/HttpClient.h"

// The program's client: it never aborts a transfer from its side.
class CMarventoOrlenzaUltTcpIp : public CUT_HTTPClient {
 public:
  ~CMarventoOrlenzaUltTcpIp() override = default;
  int OnTransferStatus(long bytesTransferred) override { return 1; }
};

// The URL of every web-service request.
extern const CString ServerApiUrl;

// method "GET" or "POST" (exact); body is sent in the system code page; timeout in seconds for
// the connection (values below 1 keep the kit's 5 seconds). On a failed exchange the response is
// left as it was.
int HttpRequest(const wchar_t* url, CString& response, const wchar_t* method, const wchar_t* body, int timeout);
