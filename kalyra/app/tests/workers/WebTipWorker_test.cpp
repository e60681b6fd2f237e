/*
 * Runs the update of the web tip pages against a small HTTP server on the local machine and checks
 * what it sends, stores and refuses. WebService answers a POST with the scripted reply and a GET
 * with the package; the fixture points the settings at it and at files in a temporary folder.
 * UpdateWebTips() reads the local edition from the database, posts it and, if the reply names
 * another edition on the same server, downloads the package. The worker tests run the same attempt
 * through WebTipWorker, and two of them stop it midway.
 */
#include "kalyra/app/WebTipWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/storage/Database.h"
#include "platform/core/CodePage.h"
#include "platform/core/testing/TempFolder.h"
#include "platform/net/tests/LocalServer.h"

namespace {

const std::string kPackage = "PK\x03\x04 web tip pages";

// The web service on 127.0.0.1: POSTs get the scripted reply, GET /dl/ZRWebTip.zip the package.
class WebService {
 public:
  void Reply(const std::string& xml) {
    std::lock_guard<std::mutex> g(lock_);
    reply_ = xml;
  }
  std::string Url(const std::string& path) const { return server.base() + path; }
  std::vector<std::string> Requests() { return server.requests(); }
  // rfind() from position 0 is a test for the start of the request, so callers pass the method
  // with its trailing space.
  int Count(const char* method) {
    int n = 0;
    for (const std::string& r : server.requests()) n += r.rfind(method, 0) == 0;
    return n;
  }
  int Downloads() { return Count("GET "); }

 private:
  // Takes the lock because Reply() changes the text from the test thread while the server answers
  // on its own. The POST path has to match the fixture's serviceUrl to the letter, or the update
  // gets a 404.
  void Serve(int fd, const std::string& request) {
    std::lock_guard<std::mutex> g(lock_);
    if (request.rfind("POST /index.php?m=cz&a=api ", 0) == 0) {
      LocalServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply_.size()) + "\r\n\r\n" +
                                reply_);
    } else if (request.rfind("GET ", 0) == 0 && request.find("/dl/ZRWebTip.zip ") < request.find("\r\n")) {
      // The path has to stand in the request line: when it is missing, find() gives npos, which is
      // not below the end of that line. The whole package is sent whichever range was asked for,
      // here bytes 0-17 of 18.
      const std::string size = std::to_string(kPackage.size());
      LocalServer::Send(fd, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-" +
                                std::to_string(kPackage.size() - 1) + "/" + size + "\r\nContent-Length: " + size +
                                "\r\nLast-Modified: Sat, 01 Jan 2022 10:00:00 GMT\r\nETag: \"1\"\r\n\r\n" + kPackage);
    } else {
      LocalServer::Send(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }
  }
  std::mutex lock_;
  std::string reply_;

 public:
  // Has to stay the last member: lock_ and reply_ then exist before the first request can call
  // Serve(), and the server is destroyed before them.
  LocalServer server{[this](int fd, const std::string& r, int) { Serve(fd, r); }};
};

class WebTips : public ::testing::Test {
 protected:
  WebTips() {
    settings.databasePath = folder.Program("RarEruver.db");
    settings.databaseKey = L"key of the test";
    settings.serviceUrl = platform::Utf8ToWide(service.Url("/index.php?m=cz&a=api"));
    settings.packagePath = folder.Program("ZRWebTip.zip");
    settings.editionPath = folder.Program("ZRWebTip.log");
  }
  std::string Read(const std::string& name) {
    const auto bytes = folder.Bytes(name);
    return std::string(bytes.begin(), bytes.end());
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(folder.path() / name); }
  std::string Reply(const std::string& ver, const std::string& url) {
    return "<?xml version=\"1.0\"?><root><ver>" + ver + "</ver><url>" + url + "</url></root>";
  }
  // Opens its own connection and returns the edition as stored, or an empty text if there is no
  // row. The checks are EXPECTs because ASSERT works only in functions that return void.
  CString LocalEdition() {
    SQLite::CADODatabase db;
    EXPECT_EQ(db.Open(settings.databasePath, L""), 0);
    EXPECT_EQ(db.SetKey(settings.databaseKey), 0);
    CString edition;
    SQLite::CADORecordSet rows = db.Query(L"select edition from advertise;");
    if (!rows.IsEof()) rows.GetStringField(0, edition, CString(L""));
    return edition;
  }

  TempFolder folder{"kalyra-webtip"};
  WebService service;
  WebTipSettings settings;
};

TEST_F(WebTips, RequestBodyCarriesTheLocalEdition) {
  // The body is spelled out here with its four indents of eight characters: 38 for the
  // declaration, 32 for the indents and 62 for the tags and their content make 132.
  const std::string tab = "\t\t\t\t\t   ";
  const std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + tab + "<Root>" + tab +
                           "<action>ad</action>" + tab + "<adver><![CDATA[1.1]]></adver>" + tab + "</Root>";
  EXPECT_EQ(body.size(), 131u + 3u - 2u);  // the template's 131 characters with "%s" replaced by "1.1"
  EXPECT_EQ(platform::WideToUtf8(WebTipRequestBody(L"1.1").str()), body);

  // A first run makes the table with edition 1.1 and sends exactly that body.
  service.Reply(Reply("1.1", service.Url("/dl/ZRWebTip.zip")));
  EXPECT_EQ(UpdateWebTips(settings), WebTipOutcome::Current);
  const auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const size_t header = requests[0].find("\r\n\r\n");
  ASSERT_NE(header, std::string::npos);
  EXPECT_EQ(requests[0].substr(header + 4), body);
  EXPECT_NE(requests[0].find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
  EXPECT_EQ(LocalEdition(), CString(L"1.1"));
}

TEST_F(WebTips, TheSameEditionDownloadsNothing) {
  service.Reply(Reply("1.1", service.Url("/dl/ZRWebTip.zip")));
  EXPECT_EQ(UpdateWebTips(settings), WebTipOutcome::Current);
  EXPECT_EQ(UpdateWebTips(settings), WebTipOutcome::Current);
  EXPECT_EQ(service.Downloads(), 0);
  EXPECT_FALSE(Exists("ZRWebTip.zip"));
  EXPECT_FALSE(Exists("ZRWebTip.log"));
}

TEST_F(WebTips, ANewEditionLeavesThePackageAndItsEditionFile) {
  // An ofstream does not make folders, so the folder has to exist first. The old text is longer
  // than the new one, so a rewrite that did not truncate the file would leave its tail behind.
  std::filesystem::create_directories(folder.path());
  { std::ofstream(folder.path() / "ZRWebTip.log") << "older edition, longer than the new one\r\n"; }
  service.Reply(Reply("2.0.15", service.Url("/dl/ZRWebTip.zip")));
  EXPECT_EQ(UpdateWebTips(settings), WebTipOutcome::Downloaded);
  EXPECT_EQ(Read("ZRWebTip.zip"), kPackage);
  EXPECT_EQ(Read("ZRWebTip.log"), "2.0.15\r\n");
  // The pop-up records the edition once it installed the pages.
  EXPECT_EQ(LocalEdition(), CString(L"1.1"));
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(WebTips, UntrustedRepliesAreRefusedBeforeAnyDownload) {
  const std::string package = service.Url("/dl/ZRWebTip.zip");
  const std::string port = std::to_string(service.server.port());
  const struct {
    std::string ver, url;
    WebTipOutcome outcome;
  } cases[] = {
      {"2.0a", package, WebTipOutcome::BadEdition},
      {"", package, WebTipOutcome::BadEdition},
      {"1.2.3.4.5.6.7.8.9", package, WebTipOutcome::BadEdition},  // 17 characters
      {"..\\..\\x", package, WebTipOutcome::BadEdition},
      {"2.0-beta", package, WebTipOutcome::BadEdition},
      {"2.0", "http://127.0.0.2:" + port + "/dl/ZRWebTip.zip", WebTipOutcome::ForeignHost},
      {"2.0", "http://127.0.0.1:" + port + "@127.0.0.2:" + port + "/dl/ZRWebTip.zip", WebTipOutcome::ForeignHost},
      {"2.0", "http://127.0.0.1:1/dl/ZRWebTip.zip", WebTipOutcome::ForeignHost},
      {"2.0", "ftp://127.0.0.1:" + port + "/dl/ZRWebTip.zip", WebTipOutcome::ForeignHost},
      {"2.0", "", WebTipOutcome::NoPackage},
      {"1.2.3.4.5.6.7.8", package, WebTipOutcome::Downloaded},  // 15 characters
  };
  for (const auto& c : cases) {
    // Each case starts without files, so what is found later comes from this case. The database
    // stays at 1.1, as UpdateWebTips() does not store the new edition.
    std::filesystem::remove(folder.path() / "ZRWebTip.zip");
    std::filesystem::remove(folder.path() / "ZRWebTip.log");
    const int before = service.Downloads();
    service.Reply(Reply(c.ver, c.url));
    EXPECT_EQ(UpdateWebTips(settings), c.outcome) << c.ver << " " << c.url;
    if (c.outcome == WebTipOutcome::Downloaded) continue;
    EXPECT_EQ(service.Downloads(), before) << c.ver << " " << c.url;
    EXPECT_FALSE(Exists("ZRWebTip.zip")) << c.ver << " " << c.url;
    EXPECT_FALSE(Exists("ZRWebTip.log")) << c.ver << " " << c.url;
  }
  // A reply without "ver" is no edition either.
  service.Reply("<?xml version=\"1.0\"?><root><url>" + package + "</url></root>");
  EXPECT_EQ(UpdateWebTips(settings), WebTipOutcome::BadEdition);
}

TEST_F(WebTips, FailuresEndTheAttemptQuietly) {
  // An empty reply counts as a failed request. This call also creates the database, which the
  // check with another key below needs.
  service.Reply("");
  EXPECT_EQ(UpdateWebTips(settings), WebTipOutcome::RequestFailed);
  WebTipSettings refused = settings;
  refused.serviceUrl = L"http://127.0.0.1:" + std::to_wstring(ClosedPort()) + L"/index.php?m=cz&a=api";
  EXPECT_EQ(UpdateWebTips(refused), WebTipOutcome::RequestFailed);
  // No database: no request at all.
  const size_t sent = service.Requests().size();
  WebTipSettings noDatabase = settings;
  noDatabase.databasePath = folder.Program("missing folder/RarEruver.db");
  EXPECT_EQ(UpdateWebTips(noDatabase), WebTipOutcome::DatabaseFailed);
  // Another key cannot read the database.
  WebTipSettings otherKey = settings;
  otherKey.databaseKey = L"another key";
  EXPECT_EQ(UpdateWebTips(otherKey), WebTipOutcome::DatabaseFailed);
  EXPECT_EQ(service.Requests().size(), sent);
}

TEST_F(WebTips, TheWorkerRunsOneAttemptWithItsOwnConnection) {
  service.Reply(Reply("3.1", service.Url("/dl/ZRWebTip.zip")));
  // The user-interface thread keeps its own connection open meanwhile.
  SQLite::CADODatabase ui;
  ASSERT_EQ(ui.Open(settings.databasePath, L""), 0);
  ASSERT_EQ(ui.SetKey(settings.databaseKey), 0);
  // Leaves an existing table without a row, so the worker has to cope with that as well as with a
  // second open connection.
  ui.Execute(L"Create  Table IF NOT EXISTS advertise ([edition] nvarchar(25));");
  {
    WebTipWorker worker;
    EXPECT_FALSE(worker.Started());
    worker.Start(settings);
    worker.Start(settings);  // at most one attempt
    EXPECT_TRUE(worker.Started());
    worker.Join();
  }
  EXPECT_EQ(Read("ZRWebTip.log"), "3.1\r\n");
  EXPECT_GE(service.Downloads(), 1);
  EXPECT_EQ(service.Count("POST "), 1);
}

// Closing the program stops the worker: a download in progress is cancelled, not waited for.
TEST_F(WebTips, StoppingTheWorkerCancelsARunningDownload) {
  std::atomic<bool> bodyStarted{false};
  std::string reply;
  // The handler captures reply by reference because its text needs the server's address, which is
  // known only once the server exists; it has to be filled before the worker starts.
  LocalServer slow([&](int fd, const std::string& request, int) {
    if (request.rfind("POST ", 0) == 0) {
      LocalServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply.size()) + "\r\n\r\n" + reply);
      return;
    }
    LocalServer::Send(fd, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-99999/100000\r\n"
                          "Content-Length: 100000\r\nETag: \"1\"\r\n\r\n");
    if (request.find("Range: bytes=0-") == std::string::npos) return;
    // 2 KB every 100 ms for at most eight seconds.
    for (int i = 0; i < 80; ++i) {
      const std::string piece(2048, 'z');
      // Once the client is gone, send() fails and ends the handler; MSG_NOSIGNAL keeps that from
      // raising SIGPIPE, which would end the test program.
      if (send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) != 2048) return;
      // Set after the second piece, a tenth of a second after the first, so the download is under
      // way when Stop() is called.
      if (i > 0) bodyStarted = true;
      usleep(100000);
    }
  });
  reply = Reply("4.0", slow.base() + "/dl/ZRWebTip.zip");
  settings.serviceUrl = platform::Utf8ToWide(slow.base() + "/index.php?m=cz&a=api");
  settings.downloadRate = 0;
  WebTipWorker worker;
  worker.Start(settings);
  while (!bodyStarted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto start = std::chrono::steady_clock::now();
  worker.Stop();
  // Left alone, the 100000 bytes would need 49 pieces of 2048, almost five seconds, so a Stop()
  // that waited for the end would go past the limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(Exists("ZRWebTip.zip"));
  EXPECT_FALSE(Exists("ZRWebTip.log"));
}

TEST_F(WebTips, StoppingTheWorkerEndsARequestTheServiceDoesNotAnswer) {
  std::atomic<bool> asked{false}, stopped{false};
  LocalServer silent([&](int, const std::string&, int) {
    asked = true;
    // No answer for up to eight seconds.
    for (int i = 0; i < 80 && !stopped; ++i) usleep(100000);
  });
  settings.serviceUrl = platform::Utf8ToWide(silent.base() + "/index.php?m=cz&a=api");
  WebTipWorker worker;
  worker.Start(settings);
  while (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto start = std::chrono::steady_clock::now();
  worker.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // Lets the handler leave its wait early instead of sitting out the eight seconds.
  stopped = true;
  EXPECT_FALSE(Exists("ZRWebTip.zip"));
}

}  // namespace
