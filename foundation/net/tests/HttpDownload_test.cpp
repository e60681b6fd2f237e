/*
 * Runs downloads against small local servers and checks both ends: the requests that arrived and
 * the files left in the test folder. FileServer serves a string by ranges and can be told to cut
 * its replies, swap its content or ignore the range, while HttpDownloadTest wraps the download
 * call with a target inside its own folder. A fresh download shows up as one size request followed
 * by a request for each part that has bytes to fetch, and many tests count or order requests on
 * that basis. The last tests call the header, URL and file helpers directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/net/HttpGet.h"
#include "foundation/storage/tests/StoreTestFolder.h"
#include "platform/core/CodePage.h"
#include "platform/net/tests/LocalServer.h"

namespace {

const char* kUserAgent = "User-Agent: Mozilla/4.0 \t\t(compatible; MSIE 5.0; Windows NT; DigExt; DTS Agent;)\r\n";

// Serves one file under any path ending in its name, honouring "Range: bytes=N-".
class FileServer {
 public:
  explicit FileServer(std::string content) : content_(std::move(content)) {}

  void Set(std::string content, std::string etag) {
    std::lock_guard<std::mutex> g(m_);
    content_ = std::move(content);
    etag_ = std::move(etag);
  }
  // Body bytes sent on range requests after the first before the connection is dropped.
  void CutAfter(int bytes) {
    std::lock_guard<std::mutex> g(m_);
    cutAfter_ = bytes;
  }
  void ReplyWithWholeFile(bool on) {
    std::lock_guard<std::mutex> g(m_);
    wholeFile_ = on;
  }
  std::string Url(const std::string& name = "pkg.zip") const { return server.base() + "/dl/" + name; }
  // One entry per request in order of arrival, -1 for a request without a range. 13 is the length
  // of "Range: bytes=", and stoi stops at the dash after the number.
  std::vector<int> RangeStarts() {
    std::vector<int> starts;
    for (const std::string& r : server.requests()) {
      const size_t at = r.find("Range: bytes=");
      starts.push_back(at == std::string::npos ? -1 : std::stoi(r.substr(at + 13)));
    }
    return starts;
  }

 private:
  // Holds the same lock as the setters, so a change of content or mode never falls into the middle
  // of a reply.
  void Serve(int fd, const std::string& request, int index) {
    std::lock_guard<std::mutex> g(m_);
    const size_t at = request.find("Range: bytes=");
    size_t first = at == std::string::npos ? 0 : std::stoul(request.substr(at + 13));
    // The blank after the name is the one before "HTTP/1.1", so the path has to end exactly there.
    if (request.find("/dl/pkg.zip ") == std::string::npos && request.find("/dl/new.zip ") == std::string::npos) {
      LocalServer::Send(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    std::string head;
    // Starting at 0 whatever was asked imitates a server that ignores ranges.
    if (wholeFile_) {
      first = 0;
      head = "HTTP/1.1 200 OK\r\n";
    } else {
      head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) + "-" +
             std::to_string(content_.size() - 1) + "/" + std::to_string(content_.size()) + "\r\n";
    }
    // A start equal to the size gives an empty body; one beyond it would make substr throw.
    std::string body = first <= content_.size() ? content_.substr(first) : std::string();
    head += "Content-Length: " + std::to_string(body.size()) + "\r\nLast-Modified: Sat, 01 Jan 2022 10:00:00 GMT\r\n" +
            "ETag: " + etag_ + "\r\n\r\n";
    // Content-Length was already written for the full body, so the shortened one looks to the
    // client like a connection lost on the way.
    if (cutAfter_ >= 0 && index > 0) body.resize(std::min<size_t>(body.size(), static_cast<size_t>(cutAfter_)));
    LocalServer::Send(fd, head + body);
  }

  std::mutex m_;
  std::string content_;
  std::string etag_ = "\"v1\"";
  int cutAfter_ = -1;
  bool wholeFile_ = false;

 public:
  // Declared last so that it is built after, and destroyed before, the members that Serve uses.
  LocalServer server{[this](int fd, const std::string& r, int i) { Serve(fd, r, i); }};
};

// The i / 13 term keeps the text from repeating every 26 bytes: position 0 is 'A' and position 26
// is 'C'. Bytes written at a wrong offset therefore show up in a comparison.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7 + i / 13) % 26);
  return s;
}

class HttpDownloadTest : public ::testing::Test {
 protected:
  // A missing file reads as empty text, so absence is tested with Exists instead.
  std::string Read(const std::string& name) {
    std::ifstream in(folder.path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(folder.path() / name); }
  // Downloads without a proxy: the empty host and port 0 stand for none. Failing calls pass
  // through here as well.
  bool Download(const std::string& url, const std::string& target, int parts, int* size = nullptr) {
    std::atomic<int>* counter = nullptr;
    int got = -1;
    const bool ok = HttpDownload(CString(platform::Utf8ToWide(url)), CString(folder.Program(target)), counter, got,
                                 CString(), 0, parts, 50);
    // The counter must be handed out on failure too, since this check runs whatever the result
    // was.
    EXPECT_EQ(counter, &g_receivedBytes);
    if (size) *size = got;
    return ok;
  }

  StoreTestFolder folder;
};

TEST_F(HttpDownloadTest, RangeRequestBytes) {
  FileServer files(Pattern(10));
  int size = 0;
  ASSERT_TRUE(Download(files.Url(), "pkg.zip", 1, &size));
  EXPECT_EQ(size, 10);
  const std::string host = "127.0.0.1:" + std::to_string(files.server.port());
  const std::string expected = "GET http://" + host + "/dl/pkg.zip HTTP/1.1\r\nHost: " + host +
                               "\r\nAccept: \r\nReferer: http://" + host + "/dl/\r\n" + kUserAgent +
                               "Range: bytes=0-\r\n\r\n";
  // The size request and the request for the only part both start at byte 0, which makes them
  // identical to the byte.
  ASSERT_EQ(files.server.requests().size(), 2u);
  EXPECT_EQ(files.server.requests()[0], expected);
  EXPECT_EQ(files.server.requests()[1], expected);
  EXPECT_EQ(Read("pkg.zip"), Pattern(10));
  // The part file and its notes must be gone once the target is complete.
  EXPECT_FALSE(Exists("pkg.zip_0"));
  EXPECT_FALSE(Exists("pkg.zip_0_cfg"));
}

TEST_F(HttpDownloadTest, TenBytesInThreeParts) {
  FileServer files(Pattern(10));
  ASSERT_TRUE(Download(files.Url(), "pkg.zip", 3));
  auto starts = files.RangeStarts();
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_EQ(starts[0], 0);
  // Parts may reach the server in any order, so only the size request has a fixed place and the
  // others are sorted.
  std::sort(starts.begin() + 1, starts.end());
  // 10 / 3 gives 3 bytes per part, so the parts start at 0, 3 and 6 and the last one takes the
  // remaining 4 bytes.
  EXPECT_EQ(std::vector<int>(starts.begin() + 1, starts.end()), (std::vector<int>{0, 3, 6}));
  EXPECT_EQ(Read("pkg.zip"), Pattern(10));
  for (const char* leftover : {"pkg.zip_0", "pkg.zip_1", "pkg.zip_2", "pkg.zip_2_cfg"}) EXPECT_FALSE(Exists(leftover));

  // More parts than bytes: empty parts are complete as they are.
  FileServer tiny("xy");
  ASSERT_TRUE(Download(tiny.Url(), "tiny.zip", 5));
  EXPECT_EQ(Read("tiny.zip"), "xy");
}

TEST_F(HttpDownloadTest, ResumesWithTheSameETagAndRestartsWithAChangedOne) {
  const std::string v1 = Pattern(8000);
  FileServer files(v1);
  // The server announces 8000 bytes and stops after 5000, which leaves a part to resume.
  files.CutAfter(5000);
  EXPECT_FALSE(Download(files.Url(), "pkg.zip", 1));
  EXPECT_FALSE(Exists("pkg.zip"));
  EXPECT_EQ(Read("pkg.zip_0"), v1.substr(0, 5000));
  // The notes beside the part keep the validators of the reply it came from, and the next run
  // compares them with the server's.
  EXPECT_EQ(Read("pkg.zip_0_cfg"), "Last-Modified: Sat, 01 Jan 2022 10:00:00 GMT\r\nETag: \"v1\"\r\n");

  files.CutAfter(-1);
  ASSERT_TRUE(Download(files.Url(), "pkg.zip", 1));
  // Two requests per run: size and part at 0, then size at 0 and the part continued at 5000, just
  // behind the bytes kept.
  EXPECT_EQ(files.RangeStarts(), (std::vector<int>{0, 0, 0, 5000}));
  EXPECT_EQ(Read("pkg.zip"), v1);

  // Interrupted again on a new file, then the server's file changes: the part starts over.
  std::filesystem::remove(folder.path() / "pkg.zip");
  files.CutAfter(3000);
  EXPECT_FALSE(Download(files.Url(), "pkg.zip", 1));
  // Again 8000 bytes but other content, and the server's Last-Modified stays the same, so only the
  // ETag gives the change away.
  const std::string v2 = Pattern(8100).substr(100);
  files.Set(v2, "\"v2\"");
  files.CutAfter(-1);
  ASSERT_TRUE(Download(files.Url(), "pkg.zip", 1));
  const auto starts = files.RangeStarts();
  // The part is asked for from 0 and not from 3000; continuing would have joined the start of the
  // old file to the end of the new one.
  EXPECT_EQ(std::vector<int>(starts.end() - 2, starts.end()), (std::vector<int>{0, 0}));
  EXPECT_EQ(Read("pkg.zip"), v2);
}

TEST_F(HttpDownloadTest, ExistingTargetIsKeptOnlyForTheSameFile) {
  FileServer files(Pattern(300));
  ASSERT_TRUE(Download(files.Url(), "pkg.zip", 2));
  // One size request and two parts.
  EXPECT_EQ(files.server.requests().size(), 3u);
  ASSERT_TRUE(Download(files.Url(), "pkg.zip", 2));
  EXPECT_EQ(files.server.requests().size(), 4u) << "only the size request";

  // Same size, new content: the validators tell them apart.
  std::string changed = Pattern(300);
  // One changed byte keeps the size at 300, so a check of the size alone would keep the old file.
  changed[0] = '#';
  files.Set(changed, "\"v9\"");
  ASSERT_TRUE(Download(files.Url(), "pkg.zip", 2));
  EXPECT_EQ(Read("pkg.zip"), changed);

  // A file of the right size that this downloader did not make is fetched again.
  std::filesystem::remove(folder.path() / "pkg.zip_cfg");
  // This file has the right size but no validators from the server, and as the server does send an
  // ETag, the size is not enough to keep it.
  std::ofstream(folder.path() / "pkg.zip", std::ios::binary) << std::string(300, 'z');
  ASSERT_TRUE(Download(files.Url(), "pkg.zip", 1));
  EXPECT_EQ(Read("pkg.zip"), changed);
}

TEST_F(HttpDownloadTest, FailuresTouchNoFiles) {
  FileServer files(Pattern(10));
  // The server answers this name with 404, a status that SendRequest refuses.
  EXPECT_FALSE(Download(files.server.base() + "/dl/missing.zip", "missing.zip", 1));
  EXPECT_FALSE(Download("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/dl/pkg.zip", "pkg.zip", 1));
  const size_t before = files.server.requests().size();
  // Part counts of 0 and 51 are turned down before any connection, so the request count must not
  // move.
  EXPECT_FALSE(Download(files.Url(), "pkg.zip", 0));
  EXPECT_FALSE(Download(files.Url(), "pkg.zip", 51));
  EXPECT_EQ(files.server.requests().size(), before);
  // Failed attempts leave neither a target nor an empty part file behind.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(HttpDownloadTest, AWholeFileAnswerToARangeIsNotAPart) {
  FileServer files(Pattern(20));
  files.ReplyWithWholeFile(true);
  // Part 0 may take a 200 reply (its range starts at 0); part 1 may not.
  EXPECT_FALSE(Download(files.Url(), "pkg.zip", 2));
  EXPECT_FALSE(Exists("pkg.zip"));
  // The 200 reply carries all 20 bytes, yet part 0 must store only its own 10.
  EXPECT_EQ(Read("pkg.zip_0"), Pattern(10));
  EXPECT_FALSE(Exists("pkg.zip_1_cfg"));
  files.ReplyWithWholeFile(false);
  // With ranges working again, the second run completes the download that the first one left half
  // done.
  ASSERT_TRUE(Download(files.Url(), "pkg.zip", 2));
  EXPECT_EQ(Read("pkg.zip"), Pattern(20));
}

TEST_F(HttpDownloadTest, APartialAnswerForAnotherRangeIsNotAPart) {
  // Every request gets the file from byte 0, announced as a 206 with the given range line.
  const std::string content = Pattern(20);
  // Part 0 can accept "bytes 0-19/20", but part 1 starts at 20 / 2 = 10 and needs "bytes 10-".
  // Without the line even a request from byte 0 fails, because SendRequest insists on "bytes 0-".
  const struct {
    const char* rangeLine;
    const char* target;
  } cases[] = {
      {"Content-Range: bytes 0-19/20\r\n", "wrong.zip"},  // part 1 asked for byte 10 on
      {"", "none.zip"},                                    // no range at all
  };
  // Each case uses its own target name, so parts left by the first cannot influence the second.
  for (const auto& c : cases) {
    LocalServer server([&](int fd, const std::string&, int) {
      LocalServer::Send(fd, std::string("HTTP/1.1 206 Partial Content\r\n") + c.rangeLine +
                                "Content-Length: 20\r\nETag: \"v1\"\r\n\r\n" + content);
    });
    EXPECT_FALSE(Download(server.base() + "/dl/" + c.target, c.target, 2)) << c.target;
    EXPECT_FALSE(Exists(c.target)) << c.target;
    EXPECT_FALSE(Exists(std::string(c.target) + "_1_cfg")) << c.target;
  }
}

TEST_F(HttpDownloadTest, FolderTargetsAndDownloadToFile) {
  FileServer files(Pattern(64));
  ASSERT_TRUE(Download(files.Url(), "", 1));  // the folder with its trailing backslash
  // The target named only a folder, so the file name came from the URL.
  EXPECT_EQ(Read("pkg.zip"), Pattern(64));

  // The folder "sub" does not exist yet and is created by DownloadToFile.
  const CString target(folder.Program("sub") + L"\\new.zip");
  EXPECT_EQ(DownloadToFile(CString(platform::Utf8ToWide(files.Url("new.zip"))), target, 1, 0), 1);
  EXPECT_EQ(Read("sub/new.zip"), Pattern(64));
  // Neither "a" nor "a\b" exists, so two levels would be needed and the call must fail.
  EXPECT_EQ(DownloadToFile(CString(platform::Utf8ToWide(files.Url("new.zip"))),
                           CString(folder.Program("a") + L"\\b\\new.zip"), 1, 50),
            0) << "only one folder level is created";
}

// The proxy answers each CONNECT and then relays a single request, which is enough because each
// request of the download opens a tunnel of its own.
TEST_F(HttpDownloadTest, ThroughATunnellingProxy) {
  FileServer files(Pattern(50));
  std::string tunnelled;
  LocalServer proxy([&](int fd, const std::string& request, int) {
    tunnelled = request;
    // find must return 0: the CONNECT line has to open the request and name the port explicitly.
    // Otherwise the proxy stays silent and the download fails.
    if (request.find("CONNECT 127.0.0.1:" + std::to_string(files.server.port()) + " HTTP/1.1\r\n") != 0) return;
    // An HTTP/1.0 reply to an HTTP/1.1 request must open the tunnel as well.
    LocalServer::Send(fd, "HTTP/1.0 200 Connection established\r\n\r\n");
    // Relay one request to the file server.
    const std::string inner = LocalServer::ReadRequest(fd);
    const SOCKET s = platform::net::ConnectTcp("127.0.0.1", files.server.port(), 1000);
    platform::net::SendAll(s, inner.data(), inner.size());
    char buf[4096];
    ssize_t n;
    while ((n = recv(s, buf, sizeof(buf), 0)) > 0) LocalServer::Send(fd, std::string(buf, static_cast<size_t>(n)));
    closesocket(s);
  });
  std::atomic<int>* counter = nullptr;
  int size = 0;
  ASSERT_TRUE(HttpDownload(CString(platform::Utf8ToWide(files.Url())), CString(folder.Program("pkg.zip")), counter,
                           size, L"127.0.0.1", proxy.port(), 1, 50));
  EXPECT_EQ(Read("pkg.zip"), Pattern(50));
  EXPECT_EQ(tunnelled.find("CONNECT "), 0u);
  // The tabs and blanks in this header are part of the expected bytes.
  EXPECT_NE(tunnelled.find("User-Agent:\t\t           MyApp/0.1\r\n\r\n"), std::string::npos);

  // Any status other than 200 must end the attempt, even though the proxy itself could be reached.
  LocalServer refusing([](int fd, const std::string&, int) {
    LocalServer::Send(fd, "HTTP/1.0 403 Forbidden\r\n\r\n");
  });
  EXPECT_FALSE(HttpDownload(CString(platform::Utf8ToWide(files.Url())), CString(folder.Program("other.zip")), counter,
                            size, L"127.0.0.1", refusing.port(), 1, 50));
}

TEST_F(HttpDownloadTest, RepliesWithoutAUsableLengthAreNoDownload) {
  const std::string body = "0123456789";
  const char* range = "Content-Range: bytes 0-9/10\r\n";
  // Several heads differ only in how the length is spoiled: "-10" would be read as 0 and "10x" as
  // 10, the true size, so just the check of the text refuses the latter. A 206 reply may go
  // without a length.
  const struct {
    std::string head;
    bool ok;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n", true},
      {"HTTP/1.1 200 OK\r\nETag: \"v\"\r\n", false},  // no length: the size is unknown
      {"HTTP/1.1 200 OK\r\nContent-Length: -10\r\n", false},
      {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", false},  // an empty file is no package
      {"HTTP/1.1 200 OK\r\ncontent-length: 0\r\n", false},
      {"HTTP/1.1 200 OK\r\nContent-Length: 10x\r\n", false},
      {std::string("HTTP/1.1 206 Partial Content\r\n") + range + "Content-Length: -1\r\n", false},
      {std::string("HTTP/1.1 206 Partial Content\r\n") + range, true},
      // The chunk framing would land in the file as data.
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n", false},
      {std::string("HTTP/1.1 206 Partial Content\r\n") + range + "transfer-encoding:  Chunked\r\n", false},
  };
  for (const auto& c : cases) {
    // Leaving out the first letter finds the header in both spellings used in the table.
    const bool chunked = c.head.find("ncoding") != std::string::npos;
    LocalServer server([&](int fd, const std::string&, int) {
      // The chunked form is one chunk of hexadecimal a, that is 10 bytes, followed by the closing
      // chunk of size 0.
      LocalServer::Send(fd, c.head + "\r\n" + (chunked ? "a\r\n" + body + "\r\n0\r\n\r\n" : body));
    });
    // A target left by an earlier case has the right size and could be kept, which would hide a
    // failure in this one.
    std::filesystem::remove(folder.path() / "pkg.zip");
    EXPECT_EQ(Download(server.base() + "/dl/pkg.zip", "pkg.zip", 1), c.ok) << c.head;
    if (c.ok) {
      EXPECT_EQ(Read("pkg.zip"), body) << c.head;
    }
    else EXPECT_FALSE(Exists("pkg.zip")) << c.head;
  }
}

TEST_F(HttpDownloadTest, AFileNameFromTheUrlStaysInTheTargetFolder) {
  FileServer files(Pattern(16));
  LocalServer any([&](int fd, const std::string&, int) {
    LocalServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nevil");
  });
  // Two levels exist so that "..\..\x" would have a real place to land, namely "x" in the test
  // folder, which is checked below.
  std::filesystem::create_directories(folder.path() / "a/b");
  // SplitUrl cuts at the last '/', so names with backslashes come through whole as the file name.
  // The empty name stands for a URL that ends in a slash.
  for (const char* name : {"..\\..\\x", "..", ".", "", "c\\x"}) {
    std::atomic<int>* counter = nullptr;
    int size = 0;
    EXPECT_FALSE(HttpDownload(CString(platform::Utf8ToWide(any.base() + "/dl/" + name)),
                              CString(folder.Program("a/b") + L"\\"), counter, size, CString(), 0, 1, 50))
        << name;
  }
  EXPECT_FALSE(Exists("x"));
  EXPECT_FALSE(Exists("a/b/c/x"));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "a/b"));
  // Such names are refused before anything is sent, so the server sees no request.
  EXPECT_TRUE(any.requests().empty());
}

TEST_F(HttpDownloadTest, ADrippingServerHoldsARequestOrAPartOnlyUntilItsDeadline) {
  const std::string body(2000, 'd');
  // One byte every 50 ms for at most six seconds.
  auto drip = [](int fd, const std::string& bytes) {
    // 120 bytes at 50 ms each make six seconds, which bounds the server thread if the client never
    // hangs up.
    for (size_t i = 0; i < bytes.size() && i < 120; ++i) {
      if (send(fd, bytes.data() + i, 1, MSG_NOSIGNAL) != 1) return;
      usleep(50000);
    }
  };
  const std::string head =
      "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-1999/2000\r\nContent-Length: 2000\r\n"
      "ETag: \"v1\"\r\n\r\n";
  // The first round drips the header, the second only the body, so that each of the two deadlines
  // has to act on its own.
  for (const bool header : {true, false}) {
    LocalServer server([&](int fd, const std::string&, int index) {
      // These 100 bytes would take about five seconds. Each byte restarts the 10-second silence
      // limit in ReceiveHeader, so only the request deadline can end the wait in time.
      if (header) return drip(fd, head);
      LocalServer::Send(fd, head);
      // Request 0 asks for the size and needs no body; the later one is for the part.
      if (index > 0) drip(fd, body);
    });
    CHttpGet get;
    get.requestDeadlineMs = 1000;
    get.partDeadlineMs = 1000;
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    int size = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(get.DownloadDirect(host, "http://" + host + "/dl/", "pkg.zip", CString(folder.Program("pkg.zip")), 1,
                                    size));
    // Allows for one second of deadline plus overhead, yet stays below the time the dripping alone
    // would take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << header;
    EXPECT_FALSE(Exists("pkg.zip"));
    if (!header) {
      // What arrived stays for the next attempt.
      const size_t kept = Read("pkg.zip_0").size();
      // More than nothing and less than everything shows that the part was stopped midway and its
      // bytes were written out.
      EXPECT_GT(kept, 0u);
      EXPECT_LT(kept, body.size());
      EXPECT_TRUE(Exists("pkg.zip_0_cfg"));
    }
  }
}

TEST_F(HttpDownloadTest, ATargetOfTheFilesSizeIsKeptUnlessItsValidatorsDiffer) {
  // A server that names no version: a target of the file's size is the file.
  const std::string body = Pattern(40);
  // Sends neither ETag nor Last-Modified, so the size is all a later run can compare.
  LocalServer plain([&](int fd, const std::string& request, int) {
    const size_t at = request.find("Range: bytes=");
    const size_t first = at == std::string::npos ? 0 : std::stoul(request.substr(at + 13));
    LocalServer::Send(fd, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) + "-39/40\r\n" +
                              "Content-Length: " + std::to_string(40 - first) + "\r\n\r\n" + body.substr(first));
  });
  ASSERT_TRUE(Download(plain.base() + "/dl/pkg.zip", "pkg.zip", 1));
  // One size request and one part; the second run may add just one more.
  ASSERT_EQ(plain.requests().size(), 2u);
  ASSERT_TRUE(Download(plain.base() + "/dl/pkg.zip", "pkg.zip", 1));
  EXPECT_EQ(plain.requests().size(), 3u) << "only the size request";
  EXPECT_EQ(Read("pkg.zip"), body);

  // A server that names its version: the same version is kept, and nothing lies beside the target.
  FileServer files(Pattern(300));
  ASSERT_TRUE(Download(files.Url("new.zip"), "new.zip", 1));
  ASSERT_TRUE(Download(files.Url("new.zip"), "new.zip", 1));
  EXPECT_EQ(files.server.requests().size(), 3u) << "only the size request";
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder.path())) names.push_back(e.path().filename().string());
  // A directory listing has no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  // pkg.zip comes from the first half of this test, and no part or notes file may remain next to
  // either target.
  EXPECT_EQ(names, (std::vector<std::string>{"new.zip", "pkg.zip"}));
}

TEST_F(HttpDownloadTest, APartThatMakesNoProgressGivesUpAndOneThatDoesNotGoesOn) {
  const std::string head =
      "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-5999/6000\r\nContent-Length: 6000\r\n"
      "ETag: \"v1\"\r\n\r\n";
  const std::string body = Pattern(6000);
  // With a stall limit of 600 ms, single bytes every 50 ms bring about 12 bytes per limit, too few
  // to count as progress. Blocks of 1500 every 150 ms finish 6000 bytes in four sends, with every
  // pause far below the limit.
  const struct {
    size_t bytes;   // sent at a time
    int pauseMs;    // between sends
    bool complete;
  } cases[] = {
      {1, 50, false},     // 20 bytes a second: no progress
      {1500, 150, true},  // slow, but every pause brings a block
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Removes what the failed case kept, so that the next one starts at byte 0, as the fixed
    // Content-Range of this server requires.
    std::filesystem::remove(folder.path() / "pkg.zip_0");
    std::filesystem::remove(folder.path() / "pkg.zip_0_cfg");
    LocalServer server([&](int fd, const std::string&, int index) {
      LocalServer::Send(fd, head);
      if (index == 0) return;
      // At most six seconds of sending.
      for (size_t at = 0; at < body.size() && at < 120 * c.bytes; at += c.bytes) {
        const std::string piece = body.substr(at, c.bytes);
        if (send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(piece.size())) return;
        usleep(static_cast<useconds_t>(c.pauseMs) * 1000);
      }
    });
    CHttpGet get;
    // Only the stall limit is shortened; the other deadlines keep their defaults.
    get.stallMs = 600;
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    int size = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(get.DownloadDirect(host, "http://" + host + "/dl/", "pkg.zip", CString(folder.Program("pkg.zip")), 1,
                                 size),
              c.complete);
    // The single bytes would keep coming for six seconds, so ending within three shows that the
    // client gave up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    if (c.complete) {
      EXPECT_EQ(Read("pkg.zip"), body);
    } else {
      // What arrived stays for the next attempt.
      EXPECT_GT(Read("pkg.zip_0").size(), 0u);
      EXPECT_TRUE(Exists("pkg.zip_0_cfg"));
      EXPECT_FALSE(Exists("pkg.zip"));
    }
  }
}

TEST_F(HttpDownloadTest, ACancelEndsADownloadSoonAndKeepsWhatArrived) {
  const std::string head =
      "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-99999/100000\r\nContent-Length: 100000\r\n"
      "ETag: \"v1\"\r\n\r\n";
  // Set by the server thread and read by the closer thread, hence atomic. It ties the cancel to a
  // body that is already flowing and not to a guessed delay.
  std::atomic<bool> bodyStarted{false};
  LocalServer server([&](int fd, const std::string&, int index) {
    LocalServer::Send(fd, head);
    if (index == 0) return;
    // 2 KB every 100 ms for at most eight seconds: steady progress, never done in time.
    for (int i = 0; i < 80; ++i) {
      // 100000 bytes at 2048 per send take 49 sends, or about 4.9 seconds, so an end within the
      // three seconds checked below can only come from the cancel.
      const std::string piece(2048, 'c');
      if (send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) != 2048) return;
      bodyStarted = true;
      usleep(100000);
    }
  });
  std::atomic<bool> cancel{false};
  std::thread closer([&] {
    while (!bodyStarted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Gives the client time to receive some blocks, since the test also checks that they are kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(DownloadToFile(CString(platform::Utf8ToWide(server.base() + "/dl/pkg.zip")),
                           CString(folder.Program("pkg.zip")), 1, 0, &cancel),
            0);
  const auto took = std::chrono::steady_clock::now() - start;
  // The thread refers to local variables and must be joined before they go away; destroying a
  // joinable std::thread would end the program.
  closer.join();
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_FALSE(Exists("pkg.zip"));
  // A cancel keeps the part and its notes just as a lost connection does, so a later run can
  // continue.
  EXPECT_GT(Read("pkg.zip_0").size(), 0u);
  EXPECT_TRUE(Exists("pkg.zip_0_cfg"));
}

TEST(RangeRequest, ParsesHeaderValues) {
  // The lower-case name tests matching without regard to case, and "ETag: fake" inside another
  // value, placed before the real ETag, tests that only line starts count.
  const char* header =
      "HTTP/1.1 206 Partial Content\r\ncontent-length: 1234\r\nLast-Modified: Sat, 01 Jan 2022\r\n"
      "X-Powered-By: ETag: fake\r\nETag: \"abc\"\r\nAccept-Ranges: bytes\r\nServer:srv\r\n\r\n";
  HttpReplyHeader parsed;
  CHttpGet::ParseHeader(header, parsed);
  EXPECT_EQ(parsed.status, 206);
  EXPECT_EQ(parsed.contentLength, 1234);
  EXPECT_EQ(parsed.lastModified, CString(L" Sat, 01 Jan 2022"));  // the blank stays
  EXPECT_EQ(parsed.eTag, CString(L" \"abc\""));
  EXPECT_EQ(parsed.xPoweredBy, CString(L" ETag: fake"));
  EXPECT_EQ(parsed.acceptRange, CString(L""));
  // Nothing is trimmed, so this value has no leading blank only because the header had none.
  EXPECT_EQ(parsed.server, CString(L"srv"));
  EXPECT_EQ(parsed.date, CString(L""));

  // Missing and unreadable lengths both give 0, while 99999999999 exceeds INT_MAX, 2147483647, and
  // gives -1.
  const struct {
    const char* header;
    int length;
  } lengths[] = {{"Content-Length:   42\r\n", 42}, {"Content-Length: x\r\n", 0}, {"Other: 1\r\n", 0},
                 {"Content-Length: 99999999999\r\n", -1}};
  for (const auto& c : lengths) EXPECT_EQ(CHttpGet::GetContentLength(c.header), c.length) << c.header;
}

TEST(RangeRequest, ReceiveHeaderTakesNoBodyByteAndRefusesLongOrCutHeaders) {
  // The padding alone is meant to fill the buffer before the blank line arrives.
  const std::string longHeader = "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(1100, 'p') + "\r\n\r\nbody";
  // 25 is 17 bytes of status line, 6 of "A: b" with its line end, and 2 for the blank line. The
  // last case closes the connection before a blank line has come.
  const struct {
    std::string reply;
    int result;
    const char* rest;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nA: b\r\n\r\nBODY", 25, "BODY"},
      {longHeader, -1, nullptr},
      {"HTTP/1.1 200 OK\r\nA: b\r\n", -1, nullptr},
  };
  for (const auto& c : cases) {
    LocalServer server([&](int fd, const std::string&, int) { LocalServer::Send(fd, c.reply); });
    const SOCKET s = platform::net::ConnectTcp("127.0.0.1", server.port(), 1000);
    ASSERT_NE(s, INVALID_SOCKET);
    // 18 is the length of the request text, 14 characters and two line ends.
    platform::net::SendAll(s, "GET / HTTP/1.1\r\n\r\n", 18);
    char buffer[CHttpGet::kHeaderBuffer];
    EXPECT_EQ(CHttpGet::ReceiveHeader(s, buffer), c.result);
    if (c.rest) {
      char rest[16] = {};
      // Waits for up to 15 bytes or the server's close, so "BODY" is complete even if it arrives
      // in pieces; the zeroed array terminates it. A header read one byte too far would show here
      // as "ODY".
      recv(s, rest, sizeof(rest) - 1, MSG_WAITALL);
      EXPECT_STREQ(rest, c.rest);
    }
    closesocket(s);
  }
}

TEST(RangeRequest, SplitsUrls) {
  // The cases cover blanks around the URL, a missing scheme, no slash at all, a port, which stays
  // with the host, and a URL whose only slashes belong to the scheme.
  const struct {
    const wchar_t *url, *host, *path, *file;
  } cases[] = {
      {L"  http://h.example/a/b/ZRWebTip.zip \t", L"h.example", L"http://h.example/a/b/", L"ZRWebTip.zip"},
      {L"h.example/dir/f.bin", L"h.example", L"h.example/dir/", L"f.bin"},
      {L"nofolder", L"", L"", L"nofolder"},
      {L"http://h:8080/f", L"h:8080", L"http://h:8080/", L"f"},
      {L"http://h", L"", L"http://", L"h"},
  };
  for (const auto& c : cases) {
    CString host, path, file;
    SplitUrl(c.url, host, path, file);
    EXPECT_EQ(host, CString(c.host)) << platform::WideToUtf8(c.url);
    EXPECT_EQ(path, CString(c.path)) << platform::WideToUtf8(c.url);
    EXPECT_EQ(file, CString(c.file)) << platform::WideToUtf8(c.url);
  }
}

TEST(MyFile, TestsSizesAndOpens) {
  StoreTestFolder folder;
  const CString path(folder.Program("f.bin"));
  EXPECT_FALSE(theMyFile.Exists(path));
  // Size 0 is also the answer for a file that does not exist.
  EXPECT_EQ(theMyFile.GetSize(path), 0);
  FILE* f = theMyFile.OpenReadWrite(path);
  ASSERT_NE(f, nullptr);
  std::fputs("12345", f);
  std::fclose(f);
  EXPECT_TRUE(theMyFile.Exists(path));
  EXPECT_EQ(theMyFile.GetSize(path), 5);
  // Opening must not shorten the file: the size is still 5 afterwards, though nothing was written.
  f = theMyFile.OpenReadWrite(path);  // an existing file keeps its bytes
  std::fclose(f);
  EXPECT_EQ(theMyFile.GetSize(path), 5);
  // The path is the folder itself, which exists on disk but does not count as a file.
  EXPECT_FALSE(theMyFile.Exists(CString(folder.Program(""))));
}

}  // namespace
