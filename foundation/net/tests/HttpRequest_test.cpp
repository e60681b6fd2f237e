/*
 * Checks HttpRequest against small local servers that record what they receive and reply with
 * fixed bytes. Each server case hands the call a URL, a method, a body and a CString for the
 * reply, then compares the result code, the reply text and, in some cases, the exact request
 * bytes. The request comparisons pin header order and spelling, so a change to either fails here.
 * The non-ASCII case holds only where the system code page is GBK.
 */
#include "foundation/net/HttpRequest.h"

#include <gtest/gtest.h>

#include "platform/core/CodePage.h"
#include "platform/net/tests/LocalServer.h"

namespace {

std::wstring Url(const LocalServer& server, const std::string& target) {
  return platform::Utf8ToWide(server.base() + target);
}

TEST(HttpRequest, GetSendsTheRequestAndJoinsTheBodyLines) {
  LocalServer server([](int fd, const std::string&, int) {
    // The reply mixes CRLF and bare LF, and both kinds of line end must vanish: "a", "b" and "c"
    // arrive as "abc". Without a Content-Length the body runs until the connection closes.
    LocalServer::Send(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\na\r\nb\nc\r\n");
  });
  CString response;
  EXPECT_EQ(HttpRequest(Url(server, "/index.php?m=cz&a=api").c_str(), response, L"GET", L"", 3), 1);
  EXPECT_EQ(response, CString(L"abc"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0], "GET /index.php?m=cz&a=api HTTP/1.0\r\nHost: 127.0.0.1:" +
                                      std::to_string(server.port()) + "\r\nUser-Agent: Kalyra/1.0\r\n\r\n");
}

TEST(HttpRequest, PostSendsTheBodyInTheSystemCodePage) {
  LocalServer server([](int fd, const std::string&, int) {
    // The reply body in the system code page: "好" is C3 C3 in GBK.
    LocalServer::Send(fd, "HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\n<r>\xBA\xC3</r>");
  });
  CString response;
  const wchar_t* body = L"<xml><ver>彩妆1.0</ver></xml>";
  EXPECT_EQ(HttpRequest(Url(server, "/api").c_str(), response, L"POST", body, 3), 1);
  EXPECT_EQ(response, CString(L"<r>好</r>"));
  // The literal is split after \xB1 because a hex escape takes in every hex digit that follows, so
  // the "1" of "1.0" would become part of it.
  const std::string bytes = "<xml><ver>\xB2\xCA\xD7\xB1" "1.0</ver></xml>";
  ASSERT_EQ(server.requests().size(), 1u);
  // Content-Length counts converted bytes, not wide characters: the body has 27 characters, but
  // its two Chinese ones take two bytes each, which makes 29.
  EXPECT_EQ(server.requests()[0], "POST /api HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                                      "\r\nUser-Agent: Kalyra/1.0\r\nContent-Length: " +
                                      std::to_string(bytes.size()) +
                                      "\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n" + bytes);
}

TEST(HttpRequest, OnlyStatus200Succeeds) {
  const struct {
    int status;
    int result;
  } cases[] = {{200, 1}, {201, 0}, {206, 0}, {404, 0}, {500, 0}};
  for (const auto& c : cases) {
    LocalServer server([&](int fd, const std::string&, int) {
      LocalServer::Send(fd, "HTTP/1.1 " + std::to_string(c.status) + " X\r\nContent-Length: 4\r\n\r\nbody");
    });
    CString response(L"before");
    EXPECT_EQ(HttpRequest(Url(server, "/").c_str(), response, L"POST", L"x", 3), c.result) << c.status;
    // The body replaces the old text for a refused status too, so callers must go by the result
    // and not by whether the response changed.
    EXPECT_EQ(response, CString(L"body")) << c.status;
  }
}

TEST(HttpRequest, FailedExchangesLeaveTheResponse) {
  // Promises 100 bytes and delivers 9, so the body is cut short even though the status is 200.
  LocalServer early([](int fd, const std::string&, int) {
    LocalServer::Send(fd, "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
  });
  LocalServer silent([](int fd, const std::string&, int) {});
  const std::wstring refused = L"http://127.0.0.1:" + std::to_wstring(ClosedPort()) + L"/";
  // The "get" case shows that methods are matched by case. Of the four calls to the early server
  // only GET and POST reach it, hence the two recorded requests at the end.
  const struct {
    std::wstring url;
    const wchar_t* method;
  } cases[] = {
      {Url(early, "/"), L"GET"},   {Url(early, "/"), L"POST"}, {Url(silent, "/"), L"GET"},
      {refused, L"POST"},          {Url(early, "/"), L"get"},  {Url(early, "/"), L"PUT"},
      {L"ftp://127.0.0.1/", L"GET"},
  };
  for (const auto& c : cases) {
    CString response(L"kept");
    EXPECT_EQ(HttpRequest(c.url.c_str(), response, c.method, L"", 1), 0) << platform::WideToUtf8(c.method);
    EXPECT_EQ(response, CString(L"kept"));
  }
  // Unknown methods send nothing.
  EXPECT_EQ(early.requests().size(), 2u);
}

TEST(HttpRequest, ServerApiUrlEndsWithTheServicePath) {
  const std::wstring url = ServerApiUrl.str();
  EXPECT_EQ(url.rfind(L"http://", 0), 0u);
  // The path is 21 characters long, so the number has to change together with the text.
  EXPECT_EQ(url.substr(url.size() - 21), L"/index.php?m=cz&a=api");
}

}  // namespace
