/*
 * Sends one GET or POST through the client kit and reduces the outcome to 1 or 0. A POST body is
 * first converted to ANSI bytes and written to a buffer source, which the client then posts. The
 * response is filled before the status is judged, so after a successful exchange with status 404
 * the caller gets the body text and a result of 0.
 */
#include "foundation/net/HttpRequest.h"

#include <cstring>
#include <memory>

#include "foundation/util/TextConversions.h"

const CString ServerApiUrl(L"http://webtip.kalyra.example/index.php?m=cz&a=api");

namespace {
CString BodyText(const CUT_HTTPClient& client) {
  CString text;
  for (int i = 0; i < client.GetBodyLineCount(); ++i) text += CString(client.GetBodyLine(i));
  return text;
}
}  // namespace

int HttpRequest(const wchar_t* url, CString& response, const wchar_t* method, const wchar_t* body, int timeout,
                const std::atomic<bool>* cancel) {
  CMarventoOrlenzaUltTcpIp client;
  client.cancel = cancel;
  const CString bodyText(body ? body : L"");
  std::unique_ptr<char[]> ansi(CStringToAnsiAlloc(bodyText));
  const int bodyBytes = static_cast<int>(std::strlen(ansi.get()));
  CUT_BufferDataSource source(nullptr, bodyBytes + 1);
  client.SetConnectTimeout(timeout);

  int status = 0;
  const CString verb(method ? method : L"");
  if (verb == L"GET") {
    if (client.Get(url) == platform::net::KitSuccess) {
      response = BodyText(client);
      status = client.GetStatusCode();
    }
  } else if (verb == L"POST") {
    if (source.Open(CUT_DataSource::OpenWrite) != 0) {
      response = L"打开POST缓冲区失败。";
      return 0;
    }
    if (source.Write(ansi.get(), bodyBytes) == -1) {
      response = L"写入POST缓冲区失败。";
      source.Close();
      return 0;
    }
    if (client.Post(url, source) == platform::net::KitSuccess) {
      response = BodyText(client);
      status = client.GetStatusCode();
    }
    source.Close();
  }
  // A method other than the two exact names sends nothing and arrives here with status 0.
  return status == 200 ? 1 : 0;
}
