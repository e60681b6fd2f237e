/*
 * Opens the web tip page twice over one temporary program folder and checks that the first opening
 * unpacks the pending zip, while the second reports no edition file and still shows the same page.
 * The database pointer and the program folder are global state, so the test sets both before the
 * first page and resets them at the end.
 */
#include "kalyra/effects/CPopoutDlgZRWebTip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/storage/Database.h"
#include "foundation/storage/tests/ZipTestArchive.h"
#include "kalyra/app/CKalyraApp.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/Path.h"
#include "platform/core/testing/TempFolder.h"

namespace {

TEST(WebTipPage, OpeningInstallsThePendingPackageOnceAndShowsThePage) {
  TempFolder folder("kalyra-webtip-page");
  platform::SetProgramFolderForTesting(folder.Program(""));
  SQLite::CADODatabase db;
  ASSERT_EQ(db.Open(folder.Program("RarEruver.db").c_str(), L""), 0);
  globalDatabase = &db;
  ziptest::WriteZip((folder.path() / "ZRWebTip.zip").string(), {{"ZRWebTip/spring.html", "<p>spring</p>"}});
  // The temporary stream closes at the end of this statement, so the log is complete on disk
  // before a page looks for it.
  std::ofstream(folder.path() / "ZRWebTip.log", std::ios::binary) << "1.3\r\n";

  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  for (const WebTipInstallResult expected : {WebTipInstallResult::Installed, WebTipInstallResult::NoEditionFile}) {
    OwnProgramContext own;
    CPopoutDlgZRWebTip page{own.context};
    page.SetPage(L"Spring", L"spring");
    EXPECT_EQ(page.caption, CString(L"   Spring"));
    CString shown;
    desk.Script([&] {
      shown = page.pageView.browser.GetLocationURL();
      SendMessage(page.m_hWnd, WM_CLOSE, 0, 0);
    });
    page.DoModal();
    EXPECT_EQ(page.installReport.result, expected);
    EXPECT_EQ(shown, CString(folder.Program("ZRWebTip\\spring.html")));
  }
  // 13 bytes are the whole page: 3 for the opening tag, 6 for the word, 4 for the closing tag.
  EXPECT_EQ(folder.Bytes("ZRWebTip/spring.html").size(), 13u);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "ZRWebTip.zip"));
  EXPECT_TRUE(db.TableExists(L"advertise"));
  globalDatabase = nullptr;
  platform::SetProgramFolderForTesting(L"");
}

}  // namespace
