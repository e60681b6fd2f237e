// The program's own wiring: what the tip window's view-details link runs.
#include "kalyra/program/ProgramServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/storage/Database.h"
#include "foundation/storage/tests/ZipTestArchive.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/effects/CPopoutDlgZRWebTip.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/Path.h"
#include "platform/core/testing/TempFolder.h"

namespace {

// The link's page installs a package the web-tip worker downloaded, so that it is not fetched
// again, and shows the page the panel named.
TEST(ProgramServices, TheTipLinkPageInstallsTheDownloadedPackageAndShowsTheNamedPage) {
  TempFolder folder("kalyra-program-webtip");
  // The tip code looks for its files under the program folder, so that is pointed at the temporary
  // one first.
  platform::SetProgramFolderForTesting(folder.Program(""));
  SQLite::CADODatabase db;
  ASSERT_EQ(db.Open(folder.Program("RarEruver.db").c_str(), L""), 0);
  globalDatabase = &db;
  ziptest::WriteZip((folder.path() / "ZRWebTip.zip").string(), {{"ZRWebTip/quanzhuang02.html", "<p>look</p>"}});
  std::ofstream(folder.path() / "ZRWebTip.log", std::ios::binary) << "2.1\r\n";

  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  OwnProgramContext own;
  ProgramServices program{own.context};
  CString caption, shown;
  // Queued before RunWebTipPage, since that call blocks in the page's modal loop and the step has
  // to run inside it.
  desk.Script([&] {
    // If another window is active the cast gives null, nothing is captured and the caption check
    // fails.
    if (auto* page = dynamic_cast<CPopoutDlgZRWebTip*>(CWnd::FromHandle(GetActiveWindow()))) {
      caption = page->caption;
      shown = page->pageView.browser.GetLocationURL();
      // Closing the page ends the modal loop, which lets RunWebTipPage return.
      SendMessage(page->m_hWnd, WM_CLOSE, 0, 0);
    }
  });
  program.RunWebTipPage(L"清新", L"quanzhuang02");
  EXPECT_EQ(desk.PendingSteps(), 0u);
  // The window puts three spaces before the title.
  EXPECT_EQ(caption, CString(L"   清新"));
  EXPECT_EQ(shown, CString(folder.Program("ZRWebTip\\quanzhuang02.html")));
  // The packed text has 3 + 4 + 4 = 11 bytes, so the whole page was unpacked.
  EXPECT_EQ(folder.Bytes("ZRWebTip/quanzhuang02.html").size(), 11u);
  // Package and log are both gone once installed, so a later run finds nothing to install again.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "ZRWebTip.zip"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "ZRWebTip.log"));
  // db is a local, so the global pointer is cleared before it dies.
  globalDatabase = nullptr;
  platform::SetProgramFolderForTesting(L"");
}

}  // namespace
