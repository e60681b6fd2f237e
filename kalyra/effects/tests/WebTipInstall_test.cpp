/*
 * Runs InstallPendingWebTip against a temporary program folder and a real database file, then
 * checks the result code, the files left behind and the rows of the advertise table. A pending
 * install is a pair in that folder: ZRWebTip.zip with the pages and ZRWebTip.log with the edition
 * text. The tests lay out the pair, or half of it, through the fixture, call Install and read the
 * outcome back. Where the log is checked after a call that found it, it is gone whatever the
 * result, so a test that installs again writes it again.
 */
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
    // The last character is cut off below, so the path handed to InstallPendingWebTip is one
    // shorter than what Program returns for an empty name.
    dir = folder.Program("");
    dir.pop_back();
  }
  void Write(const std::string& name, const std::string& text) {
    // Parent folders are made first, so a name such as ZRWebTip/old.html works in an empty folder;
    // binary mode keeps the "\r\n" of the edition file byte for byte.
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
    // The query sets no order. The one test that expects two rows expects them equal, so their
    // order cannot matter.
    SQLite::CADORecordSet rows = db.Query(L"select edition from advertise;");
    for (; !rows.IsEof(); rows.NextRow()) {
      CString v;
      rows.GetStringField(0, v, CString(L""));
      out.push_back(platform::WideToUtf8(v.str()));
    }
    return out;
  }
  WebTipInstallReport Install() { return InstallPendingWebTip(CString(dir), db); }

  // Declared before db, so destruction runs the other way round: the database object goes first,
  // the folder holding its file after it.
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
  // The line ending is not part of the edition: the rows below read "1.3" without it.
  Write("ZRWebTip.log", "1.3\r\n");
  const WebTipInstallReport r = Install();
  EXPECT_EQ(r.result, R::Installed);
  EXPECT_EQ(Read("ZRWebTip/old.html"), "new");  // overwritten without asking
  EXPECT_EQ(Read("ZRWebTip/tip.html"), "<p>tip</p>");
  // Both old rows, 1.1 and 1.2, become 1.3: recording rewrites the rows that exist and adds none.
  EXPECT_EQ(Editions(), (std::vector<std::string>{"1.3", "1.3"}));
  EXPECT_FALSE(Exists("ZRWebTip.zip"));
  EXPECT_FALSE(Exists("ZRWebTip.log"));
  EXPECT_FALSE(Exists("ZRWebTip_bak"));
  EXPECT_EQ(Install().result, R::NoEditionFile);  // a second opening finds nothing to do
}

// First there is no table at all, so the install has to create it as well as fill it.
TEST_F(WebTipInstall, AnEmptyOrMissingTableGetsItsRow) {
  Package({{"ZRWebTip/a.html", "a"}});
  Write("ZRWebTip.log", "2.0\r\n");
  EXPECT_EQ(Install().result, R::Installed);
  EXPECT_EQ(Editions(), (std::vector<std::string>{"2.0"}));

  // Now the table exists but is empty. An update alone would change no row and lose the edition,
  // so a row has to be inserted.
  db.Execute(L"Delete from advertise;");
  RecordWebTipEdition(db, CString(L"2.1"));
  EXPECT_EQ(Editions(), (std::vector<std::string>{"2.1"}));
}

TEST_F(WebTipInstall, HalfPendingPackagesAreDiscardedOrIgnored) {
  Write("ZRWebTip.log", "1.3\r\n");
  EXPECT_EQ(Install().result, R::PackageMissing);
  EXPECT_FALSE(Exists("ZRWebTip.log"));

  // The call above removed the log, so this package stands alone, the opposite half of the pair.
  Package({{"ZRWebTip/a.html", "a"}});
  EXPECT_EQ(Install().result, R::NoEditionFile);
  EXPECT_TRUE(Exists("ZRWebTip.zip"));  // waits for its edition file
  EXPECT_FALSE(Exists("ZRWebTip/a.html"));
}

TEST_F(WebTipInstall, AQuoteNeverReachesTheStatementText) {
  db.Execute(L"Create table advertise ([edition] nvarchar(25));");
  db.Execute(L"Insert into advertise values ('1.1');");
  Package({{"ZRWebTip/a.html", "a"}});
  // The text would end the string and drop the table if it were pasted into a statement. It is
  // refused before any page is unpacked, and the old row 1.1 is still there afterwards.
  Write("ZRWebTip.log", "1.3'; drop table advertise; --\r\n");
  EXPECT_EQ(Install().result, R::BadEdition);
  EXPECT_FALSE(Exists("ZRWebTip/a.html"));
  EXPECT_FALSE(Exists("ZRWebTip.log"));
  EXPECT_EQ(Editions(), (std::vector<std::string>{"1.1"}));

  // Digits alone hold no forbidden character, so it is the length that gets this one refused.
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
    // The good page comes first in the archive, so its absence below shows that one bad name keeps
    // out the entries before it too.
    Package({{"ZRWebTip/ok.html", "ok"}, {bad, "evil"}});
    Write("ZRWebTip.log", "1.3\r\n");
    EXPECT_EQ(Install().result, R::ForeignEntry);
    EXPECT_FALSE(Exists("ZRWebTip/ok.html"));
    EXPECT_FALSE(Exists("ZRWebTip.zip"));
    // The first place is where the name would lead if followed, one level above the program
    // folder; the next is where it would land if only its leading dots were dropped.
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "evil.txt"));
    EXPECT_FALSE(Exists("evil.txt"));
    EXPECT_FALSE(Exists("ZRWebTip_bak"));
    EXPECT_FALSE(Exists("ZRWebTip.log"));
    EXPECT_FALSE(db.TableExists(L"advertise"));
  }
}

TEST_F(WebTipInstall, ADatabaseErrorIsReportedNotThrown) {
  Package({{"ZRWebTip/a.html", "a"}});
  Write("ZRWebTip.log", "1.3\r\n");
  // SQLite lets a view be read but refuses to insert into or update one that has no trigger, so
  // the failure comes at the recording step and not when the table is looked up.
  db.Execute(L"Create view advertise as select '1.0' as edition;");  // no row can be written
  const WebTipInstallReport r = Install();
  EXPECT_EQ(r.result, R::DatabaseFailed);
  EXPECT_FALSE(r.message.IsEmpty());
  EXPECT_TRUE(Exists("ZRWebTip.zip"));  // not recorded, so not spent
  // The log is spent even though the package stays, so another attempt needs a new edition file.
  EXPECT_FALSE(Exists("ZRWebTip.log"));

  // The package left over from the failed attempt is used again. With the database closed, the
  // call must still return a result code.
  db.Close();
  Write("ZRWebTip.log", "1.3\r\n");
  EXPECT_EQ(Install().result, R::DatabaseFailed);
}

TEST_F(WebTipInstall, APackageBringsOnlyTipPagesIntoTheTipFolder) {
  // Known text in a file beside the tip folder, so that any overwriting by a package shows in the
  // loop.
  Write("liblankor.so", "the program's library");
  const struct {
    const char* entry;
    bool folder;
  } refused[] = {
      {"liblankor.so", false},             // laid over the program's own library
      {"ZRWebTip/liblankor.so", false},    // a library, even in the tip folder
      {"ZRWebTip/pages/kalyra", false},    // a program
      {"ZRWebTip/tip.js", false},          // a script file
      {"ZRWebTip/run.sh", false},
      {"ZRWebTip", false},                 // a file named as the folder
      {"Language/tip.html", false},        // a page outside the tip folder
      {"ZRWebTip/./../tip.html", false},
      {"SkinBag/", true},                  // a folder outside the tip folder
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.entry);
    // Folder entries carry no content; the others begin like a Linux program. The literal is split
    // in two because a hex escape takes in every hex digit after it, and E is one.
    Package({{"ZRWebTip/tip.html", "<p>tip</p>"}, {c.entry, c.folder ? "" : "\x7f" "ELF"}});
    Write("ZRWebTip.log", "1.3\r\n");
    EXPECT_EQ(Install().result, R::ForeignEntry);
    EXPECT_EQ(Read("liblankor.so"), "the program's library");
    EXPECT_FALSE(Exists("ZRWebTip/tip.html"));
    EXPECT_FALSE(Exists("ZRWebTip_bak"));
    EXPECT_FALSE(Exists("ZRWebTip.zip"));  // dropped: never installed later either
    EXPECT_FALSE(Exists("ZRWebTip.log"));
    EXPECT_FALSE(db.TableExists(L"advertise"));
  }

  // Pages, pictures and style sheets, in folders of their own, install; letter case is no matter.
  Package({{"ZRWebTip/", ""},
           {"ZRWebTip/spring.HTML", "<p>spring</p>"},
           {"zrwebtip/img/a.png", "png"},
           {"ZRWebTip\\css\\tip.css", "p{}"},
           {"ZRWebTip/img/b.JPEG", "jpg"}});
  Write("ZRWebTip.log", "1.3\r\n");
  // The mixed names must all end up under ZRWebTip: "zrwebtip/img/a.png" is read back as
  // ZRWebTip/img/a.png, and the backslashes of the style sheet's name count as folder separators.
  EXPECT_EQ(Install().result, R::Installed);
  EXPECT_EQ(Read("ZRWebTip/spring.HTML"), "<p>spring</p>");
  EXPECT_EQ(Read("ZRWebTip/img/a.png"), "png");
  EXPECT_EQ(Read("ZRWebTip/css/tip.css"), "p{}");
  EXPECT_EQ(Editions(), (std::vector<std::string>{"1.3"}));
}

}  // namespace
