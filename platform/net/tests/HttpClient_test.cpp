/*
 * Checks the HTTP client kit and the socket layer under it without an outside network. URL
 * splitting, header lookup, the memory data source and the time-out setters are called directly.
 * Whole exchanges run against a LocalServer whose handler writes a scripted reply, after which the
 * server closes the connection. They are judged by the result code of Get and, in several tests,
 * by the status and body the client holds afterwards; a failed exchange has to leave status 0.
 */
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "platform/core/CodePage.h"
#include "platform/net/tests/LocalServer.h"

namespace {

TEST(HttpClientKit, SplitsUrls) {
  const struct {
    const char* url;
    bool ok;
    const char* host;
    int port;
    const char* target;
  } cases[] = {
      {"http://example.org/index.php?m=cz&a=api", true, "example.org", 80, "/index.php?m=cz&a=api"},
      {"HTTP://Example.org:8080", true, "Example.org", 8080, "/"},
      {"example.org/a/b", true, "example.org", 80, "/a/b"},
      {"http://h?q=1", true, "h", 80, "/?q=1"},
      {"https://example.org/", false, "", 0, ""},
      {"http://h:99999/", false, "", 0, ""},
      {"http://h:/", false, "", 0, ""},
      {"http:///path", false, "", 0, ""},
  };
  for (const auto& c : cases) {
    platform::net::UrlParts parts;
    EXPECT_EQ(platform::net::SplitHttpUrl(c.url, &parts), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(parts.host, c.host) << c.url;
    EXPECT_EQ(parts.port, c.port) << c.url;
    EXPECT_EQ(parts.target, c.target) << c.url;
  }
}

// X-Note holds the text "Content-Type:" inside its value, where a plain substring search would
// find it first, so names have to match from the line start. "Accept-Range" must not match
// "Accept-Ranges" either.
TEST(HttpClientKit, HeaderValuesIgnoreCaseAndMatchWholeNames) {
  const std::string block =
      "content-LENGTH:  42 \r\nX-Note: Content-Type: fake\r\nContent-Type: text/xml\r\nAccept-Ranges: bytes\r\n";
  EXPECT_EQ(platform::net::HeaderValue(block, "Content-Length"), "42");
  EXPECT_EQ(platform::net::HeaderValue(block, "content-type"), "text/xml");
  EXPECT_EQ(platform::net::HeaderValue(block, "Accept-Range"), "");
  EXPECT_EQ(platform::net::HeaderValue(block, "ETag"), "");
}

TEST(HttpClientKit, BufferDataSourceStopsAtItsCapacity) {
  CUT_BufferDataSource source(nullptr, 5);
  EXPECT_EQ(source.Open(CUT_DataSource::OpenWrite), 0);
  EXPECT_EQ(source.Write("abc", 3), 3);
  // Three of the five bytes are used, so two of these four fit, and the short count is returned
  // instead of an error.
  EXPECT_EQ(source.Write("defg", 4), 2);
  EXPECT_EQ(source.Write(nullptr, 1), -1);
  EXPECT_EQ(source.Size(), 5);
  EXPECT_EQ(std::string(source.Data(), 5), "abcde");
  source.Open(CUT_DataSource::OpenWrite);
  EXPECT_EQ(source.Size(), 0);
}

TEST(HttpClientKit, ConnectTimeOutKeepsItsValueForNonPositiveSeconds) {
  CUT_HTTPClient client;
  EXPECT_EQ(client.GetConnectTimeout(), 5);
  EXPECT_NE(client.SetConnectTimeout(0), 0);
  EXPECT_NE(client.SetConnectTimeout(-3), 0);
  EXPECT_EQ(client.GetConnectTimeout(), 5);
  EXPECT_EQ(client.SetConnectTimeout(2), 0);
  EXPECT_EQ(client.GetConnectTimeout(), 2);
}

class AbortingClient : public CUT_HTTPClient {
 public:
  int OnTransferStatus(long bytes) override {
    calls++;
    return 0;
  }
  int calls = 0;
};

TEST(HttpClientKit, TransferStatusCanAbort) {
  LocalServer server([](int fd, const std::string&, int) {
    LocalServer::Send(fd, "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello");
  });
  CUT_HTTPClient plain;
  const std::wstring url = platform::Utf8ToWide(server.base() + "/x");
  ASSERT_EQ(plain.Get(url.c_str()), 0);
  EXPECT_EQ(plain.GetStatusCode(), 200);
  EXPECT_EQ(plain.GetBody(), "hello");
  EXPECT_EQ(plain.GetHeader("content-length"), "5");
  // The same URL and reply have just worked with the plain client, so the callback alone accounts
  // for KitAborted.
  AbortingClient aborting;
  EXPECT_EQ(aborting.Get(url.c_str()), platform::net::KitAborted);
  EXPECT_GE(aborting.calls, 1);
}

TEST(HttpClientKit, ReportsBadRepliesAndRefusedConnections) {
  LocalServer server([](int fd, const std::string& request, int) {
    // This reply has a blank line but no status line; the next has a status line, but the
    // connection closes before the blank line that ends a header.
    if (request.find("/garbage") != std::string::npos) LocalServer::Send(fd, "hello there\r\n\r\n");
    if (request.find("/noheader") != std::string::npos) LocalServer::Send(fd, "HTTP/1.0 200 OK\r\nX: y");
  });
  CUT_HTTPClient client;
  EXPECT_EQ(client.Get(platform::Utf8ToWide(server.base() + "/garbage").c_str()), platform::net::KitBadResponse);
  EXPECT_EQ(client.Get(platform::Utf8ToWide(server.base() + "/noheader").c_str()), platform::net::KitBadResponse);
  EXPECT_EQ(client.GetStatusCode(), 0);
  const std::wstring refused = L"http://127.0.0.1:" + std::to_wstring(ClosedPort()) + L"/";
  EXPECT_EQ(client.Get(refused.c_str()), platform::net::KitConnectFailed);
}

}  // namespace

namespace {
TEST(WinSockShim, StartsVersionOneOne) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
  in_addr a;
  EXPECT_TRUE(platform::net::ResolveIPv4("127.0.0.1", &a));
  EXPECT_EQ(ntohl(a.s_addr), 0x7F000001u);
  EXPECT_FALSE(platform::net::ResolveIPv4("", &a));
  // Port 0 is refused before a socket is made; the closed port below fails in the connect itself.
  EXPECT_EQ(platform::net::ConnectTcp("127.0.0.1", 0, 100), INVALID_SOCKET);
  EXPECT_EQ(platform::net::ConnectTcp("127.0.0.1", ClosedPort(), 100), INVALID_SOCKET);
}
}  // namespace

namespace {

// The first reply has a chunk extension and a trailer, both to be dropped. In the second, size A
// is hexadecimal for the ten bytes of "<r>\n</r>\r\n", and the chunked coding wins over
// Content-Length: 3. Then come bodies cut off inside and after a chunk, a size that is no hex
// number, one larger than the data, an additional coding, a negative length and a length above
// kMaxResponse.
TEST(HttpClientKit, ChunkedBodiesAreDecodedAndOtherCodingsRefused) {
  const struct {
    const char* reply;
    int code;
    const char* body;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;x=1\r\n world\r\n0\r\nT: v\r\n\r\n",
       platform::net::KitSuccess, "hello world"},
      {"HTTP/1.0 200 OK\r\ntransfer-encoding: CHUNKED\r\nContent-Length: 3\r\n\r\nA\r\n<r>\n</r>\r\n\r\n0\r\n\r\n",
       platform::net::KitSuccess, "<r>\n</r>\r\n"},
      {"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", platform::net::KitBadResponse, ""},
      {"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", platform::net::KitBadResponse, ""},
      {"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n", platform::net::KitBadResponse,
       ""},
      {"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n123456789\r\nx\r\n0\r\n\r\n",
       platform::net::KitBadResponse, ""},
      {"HTTP/1.0 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", platform::net::KitBadResponse,
       ""},
      {"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nhello", platform::net::KitBadResponse, ""},
      {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999\r\n\r\nhello", platform::net::KitResponseTooLarge, ""},
  };
  for (const auto& c : cases) {
    LocalServer server([&](int fd, const std::string&, int) { LocalServer::Send(fd, c.reply); });
    CUT_HTTPClient client;
    EXPECT_EQ(client.Get(platform::Utf8ToWide(server.base() + "/r").c_str()), c.code) << c.reply;
    EXPECT_EQ(client.GetBody(), c.body) << c.reply;
    EXPECT_EQ(client.GetStatusCode(), c.code == platform::net::KitSuccess ? 200 : 0) << c.reply;
  }
}

TEST(HttpClientKit, ADrippingServerHoldsARequestOnlyUntilItsDeadline) {
  CUT_HTTPClient client;
  EXPECT_EQ(client.GetRequestDeadline(), 60);
  EXPECT_NE(client.SetRequestDeadline(0), 0);
  ASSERT_EQ(client.SetRequestDeadline(1), 0);
  // One byte every 50 ms, well inside the receive time-out, for at most six seconds.
  const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'x');
  // The header has 40 bytes and the whole reply 140. The first pass drips from the start, 120
  // bytes at most; the second sends the header at once and drips the body. That would take about 6
  // and 5 seconds, so the 4-second bound holds only if the 1-second deadline works in both phases.
  for (const size_t promptly : {size_t{0}, reply.size() - 100}) {
    LocalServer server([&](int fd, const std::string&, int) {
      LocalServer::Send(fd, reply.substr(0, promptly));
      for (size_t i = promptly; i < reply.size() && i < promptly + 120; ++i) {
        // Once the client has gone, send fails and the handler ends, so the server's destructor
        // need not wait out the whole drip.
        if (send(fd, reply.data() + i, 1, MSG_NOSIGNAL) != 1) return;
        usleep(50000);
      }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Get(platform::Utf8ToWide(server.base() + "/slow").c_str()), platform::net::KitReceiveTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << promptly;
    EXPECT_EQ(client.GetStatusCode(), 0);
  }
}

}  // namespace
