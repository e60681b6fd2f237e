#include "kalyra/effects/WebTipInstall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/storage/Database.h"
#include "foundation/storage/tests/ZipTestArchive.h"
#include "platform/core/testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using R = WebTipInstallResult;

class WebTipInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db.Open(folder.Program("RarEruver.db").c_str(), L""), 0);
    dir = folder.Program("");
    dir.pop_back();
  }
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((folder.path() / name).parent_path());
    std::ofstream(folder.path() / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) {
    auto b = folder.Bytes(name);
    return std::string(b.begin(), b.end());
  }
  bool Exists(const std::string& name) { return fs::exists(folder.path() / name); }
  void Package(const std::vector<ziptest::EntrySpec>& entries) {
    ziptest::WriteZip((folder.path() / "ZRWebTip.zip").string(), entries);
  }
  std::vector<std::string> Editions() {
    std::vector<std::string> out;
    SQLite::CADORecordSet rows = db.Query(L"select edition from advertise;");
    for (; !rows.IsEof(); rows.NextRow()) {
      CString v;
      rows.GetStringField(0, v, CString(L""));
      out.push_back(platform::WideToUtf8(v.str()));
    }
    return out;
  }
  WebTipInstallReport Install() { return InstallPendingWebTip(CString(dir), db); }

  TempFolder folder{"kalyra-webtip"};
  SQLite::CADODatabase db;
  std::wstring dir;
};

TEST_F(WebTipInstall, EditionAndPackageInstallOnceAndRecordTheEdition) {
  db.Execute(L"Create table advertise ([edition] nvarchar(25));");
  db.Execute(L"Insert into advertise values ('1.1');");
  db.Execute(L"Insert into advertise values ('1.2');");
  Write("ZRWebTip/old.html", "old");
  Package({{"ZRWebTip/old.html", "new"}, {"ZRWebTip/tip.html", "<p>tip</p>"}});
  Write("ZRWebTip.log", "1.3\r\n");
  const WebTipInstallReport r = Install();
  EXPECT_EQ(r.result, R::Installed);
  EXPECT_EQ(Read("ZRWebTip/old.html"), "new");  // overwritten without asking
  EXPECT_EQ(Read("ZRWebTip/tip.html"), "<p>tip</p>");
  EXPECT_EQ(Editions(), (std::vector<std::string>{"1.3", "1.3"}));
  EXPECT_FALSE(Exists("ZRWebTip.zip"));
  EXPECT_FALSE(Exists("ZRWebTip.log"));
  EXPECT_FALSE(Exists("ZRWebTip_bak"));
  EXPECT_EQ(Install().result, R::NoEditionFile);  // a second opening finds nothing to do
}

TEST_F(WebTipInstall, AnEmptyOrMissingTableGetsItsRow) {
  Package({{"a.txt", "a"}});
  Write("ZRWebTip.log", "2.0\r\n");
  EXPECT_EQ(Install().result, R::Installed);
  EXPECT_EQ(Editions(), (std::vector<std::string>{"2.0"}));

  db.Execute(L"Delete from advertise;");
  RecordWebTipEdition(db, CString(L"2.1"));
  EXPECT_EQ(Editions(), (std::vector<std::string>{"2.1"}));
}

TEST_F(WebTipInstall, HalfPendingPackagesAreDiscardedOrIgnored) {
  Write("ZRWebTip.log", "1.3\r\n");
  EXPECT_EQ(Install().result, R::PackageMissing);
  EXPECT_FALSE(Exists("ZRWebTip.log"));

  Package({{"a.txt", "a"}});
  EXPECT_EQ(Install().result, R::NoEditionFile);
  EXPECT_TRUE(Exists("ZRWebTip.zip"));  // waits for its edition file
  EXPECT_FALSE(Exists("a.txt"));
}

TEST_F(WebTipInstall, AQuoteNeverReachesTheStatementText) {
  db.Execute(L"Create table advertise ([edition] nvarchar(25));");
  db.Execute(L"Insert into advertise values ('1.1');");
  Package({{"a.txt", "a"}});
  Write("ZRWebTip.log", "1.3'; drop table advertise; --\r\n");
  EXPECT_EQ(Install().result, R::BadEdition);
  EXPECT_FALSE(Exists("a.txt"));
  EXPECT_FALSE(Exists("ZRWebTip.log"));
  EXPECT_EQ(Editions(), (std::vector<std::string>{"1.1"}));

  Write("ZRWebTip.log", std::string(5000, '1'));  // not an edition file the worker writes
  EXPECT_EQ(Install().result, R::BadEdition);
  EXPECT_FALSE(Exists("ZRWebTip.log"));

  // Written directly, a quote is stored as it stands.
  RecordWebTipEdition(db, CString(L"it's"));
  EXPECT_EQ(Editions(), (std::vector<std::string>{"it's"}));
}

TEST_F(WebTipInstall, ANameLeavingTheFolderRefusesThePackage) {
  for (const char* bad : {"..\\evil.txt", "../evil.txt"}) {
    SCOPED_TRACE(bad);
    Package({{"ok.txt", "ok"}, {bad, "evil"}});
    Write("ZRWebTip.log", "1.3\r\n");
    EXPECT_EQ(Install().result, R::UnpackFailed);
    EXPECT_FALSE(Exists("ok.txt"));
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "evil.txt"));
    EXPECT_FALSE(Exists("evil.txt"));
    EXPECT_FALSE(Exists("ZRWebTip_bak"));
    EXPECT_FALSE(Exists("ZRWebTip.log"));
    EXPECT_FALSE(db.TableExists(L"advertise"));
  }
}

TEST_F(WebTipInstall, ADatabaseErrorIsReportedNotThrown) {
  Package({{"a.txt", "a"}});
  Write("ZRWebTip.log", "1.3\r\n");
  db.Execute(L"Create view advertise as select '1.0' as edition;");  // no row can be written
  const WebTipInstallReport r = Install();
  EXPECT_EQ(r.result, R::DatabaseFailed);
  EXPECT_FALSE(r.message.IsEmpty());
  EXPECT_TRUE(Exists("ZRWebTip.zip"));  // not recorded, so not spent
  EXPECT_FALSE(Exists("ZRWebTip.log"));

  db.Close();
  Write("ZRWebTip.log", "1.3\r\n");
  EXPECT_EQ(Install().result, R::DatabaseFailed);
}

}  // namespace
