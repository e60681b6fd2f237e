// The user preset manager over the full-makeup panel: after a deletion every remaining preset
// applies its own makeup; and the window on the in-memory desktop with 8 built-in and 3 user
// presets (selection, the no-selection message, deleting, closing). Shots go to /tmp/shots-i63
// when that folder exists, else to build-test/panels-shots.
#include <gtest/gtest.h>

#include <filesystem>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CPopOutManageMakeUp.h"
#include "kalyra/panels/tests/FullMakeupFixture.h"
#include "kalyra/presets/tests/PresetFixture.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/backend/headless/ScriptedDialogs.h"
#include "platform/core/CodePage.h"
#include "platform/core/File.h"

namespace {

namespace fs = std::filesystem;

using panels_test::Component;

// The deletion of user presets is checked twice: on the full-makeup panel alone, and through the
// modal manager window with scripted clicks. Counters and preset files are written to disk first,
// because the browser is loaded from the counts and names read back from there. In the window
// tests the preset files and counters lie in a temporary program folder, while skins, texts and
// thumbnails come from the runtime folder through AppFolderPath, so a deletion leaves the runtime
// folder's presets alone. The total counts the user presets too: 11 with 3 user presets means 8
// built-in ones, and user presets follow at index 8.
void WriteCounters(int total, int user) {
  const std::wstring counter = platform::ProgramFolder() + L"Shangzhuang\\quanzhuang\\qznum.ini";
  WritePrivateProfileString(L"QZTotalNum", L"qztotalnum", std::to_wstring(total).c_str(), counter.c_str());
  WritePrivateProfileString(L"DIYTotalNum", L"diytotalnum", std::to_wstring(user).c_str(), counter.c_str());
}

class PresetManagerApply : public panels_test::FullMakeupPanelTest {};

TEST_F(PresetManagerApply, AfterADeletionEachRemainingPresetAppliesItsOwnMakeup) {
  // One built-in preset of blush and three user presets: lip colour, a powder area, blush again.
  WritePreset(0, {Component(7, L"1")});
  WritePreset(1, {Component(4, L"2")});
  WritePreset(2, {Component(8, L"3")});
  WritePreset(3, {Component(7, L"2")});
  // Four in total, three of them the user's, so index 0 is built-in and 1 to 3 are user presets.
  WriteCounters(4, 3);
  panel.browser.Load(ReadPresetCounts(), {}, nullptr, CChildDlgFullMakeup::LoadPresetNames(0, 4));
  BitmapPtr photo = Photo();
  view.SetPhoto(photo.get());
  view.displayRect = CRect(100, 0, 500, 500);
  std::unique_ptr<PresetRenderJob> job = panel.MakeRenderJob();
  for (int n = 0; n < 4; ++n) {
    BitmapPtr copy = Photo();
    BitmapPtr whole(job->Render(copy.get(), n, 1.0, 0, 0, true));
    // The index goes into the thumbnail's colour, so the four thumbnails differ from one another.
    panel.AddPresetThumbnail(n, SolidBitmap(8, 8, static_cast<BYTE>(n), 0, 0, 255), std::move(whole));
  }
  panel.FinishThumbnailRun(std::move(job));

  // The first user preset (the lips) goes.
  ASSERT_TRUE(DeleteUserPresetFile(1, ReadPresetCounts()).ok);
  // The file goes first, then the panel drops the same index, so that files and pictures held per
  // preset keep matching.
  ASSERT_TRUE(panel.RemovePreset(1));
  EXPECT_EQ(panel.browser.PresetTotal(), 3);

  const std::vector<MakeupLayer*> blush = {&view.blushLayer[0], &view.blushLayer[1]};
  const std::vector<MakeupLayer*> powder = {&view.powderLayer[3], &view.powderLayer2[3]};
  // Old presets 0, 2 and 3 have moved to 0, 1 and 2: blush, powder, blush. A panel still using the
  // old numbers would apply the lips at 1.
  const std::vector<MakeupLayer*> expected[] = {blush, powder, blush};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    panel.ApplyPreset(n);
    // The whole list of layer addresses is compared, so a record left over from the preceding
    // preset fails as well as a wrong layer.
    EXPECT_EQ(history.records, expected[n]);
    // Only the deleted preset coloured the lips, so a picture here would mean its makeup is still
    // being applied.
    EXPECT_EQ(view.lipLayer.image, nullptr);
  }
}

// The window over the program folder the build assembles (skins, texts, preset thumbnails).
class PresetManagerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = KALYRA_RUNTIME_DIR;
    const fs::path thumbs = runtime / "Shangzhuang/quanzhuang/LiuXingQuanZhuang";
    if (!fs::exists(runtime / "Shangzhuang/quanzhuang/qznum.ini") || !fs::exists(thumbs / "qz01.jpg") ||
        !fs::exists(runtime / "Language/Language.ini"))
      GTEST_SKIP() << "no program folder with presets, skins and texts";
    shots = fs::exists("/tmp/shots-i63") ? fs::path("/tmp/shots-i63") : runtime.parent_path() / "panels-shots";
    fs::create_directories(shots);
    // The process id keeps test processes running at the same time out of each other's folder.
    folder = fs::temp_directory_path() / ("kalyra-manager-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "Shangzhuang/quanzhuang/QuanZhuangFile");
    // This has to come before the counters are written, since WriteCounters builds its path from
    // the program folder.
    platform::SetProgramFolderForTesting(platform::ProgramPath(folder.string() + "/"));
    // 8 built-in presets and three of the user's, copies of built-in ones under names of their own.
    const fs::path from = runtime / "Shangzhuang/quanzhuang/QuanZhuangFile";
    for (int i = 0; i < 8; ++i) fs::copy_file(from / Name(i), Files() / Name(i));
    // User preset 8 + k is a copy of built-in preset copies[k]; the thumbnails below follow the
    // same table.
    const int copies[3] = {1, 4, 6};
    for (int k = 0; k < 3; ++k) {
      fs::copy_file(from / Name(copies[k]), Files() / Name(8 + k));
      // Each copy gets its own name, which later tells which preset moved to which index after a
      // deletion.
      WritePrivateProfileString(L"Name", L"CZNAME", userNames[k], PresetFilePath(8 + k));
    }
    WriteCounters(11, 3);

    savedFolder = AppFolderPath;
    // The closing backslash is needed because the skin paths are appended directly.
    AppFolderPath = CString((platform::ProgramPath(runtime.string()) + L"\\").c_str());
    own.context.programFolder = AppFolderPath;
    CreateSkinPens(own.pens);
    LoadMainWndSkin(own.images, AppFolderPath + L"SkinBag\\Default\\MainWnd\\");
    LoadDialogSkin(own.images, AppFolderPath + L"SkinBag\\Default\\DialogSkin\\");

    panel.browser.Load(ReadPresetCounts(), {}, nullptr, CChildDlgFullMakeup::LoadPresetNames(0, 11));
    for (int i = 0; i < 11; ++i) {
      // Picture files count from 1. Index 9 is user preset 1, a copy of built-in 4, so it shows
      // qz05.jpg.
      const int picture = i < 8 ? i + 1 : copies[i - 8] + 1;
      BitmapPtr b(Gdiplus::Bitmap::FromFile(
          platform::Utf8ToWide((thumbs / ("qz0" + std::to_string(picture) + ".jpg")).string()).c_str()));
      // The browser is given a clone, as b is destroyed at the end of each pass.
      panel.browser.Deliver(i, BitmapPtr(CloneWholeBitmap(b.get())), nullptr);
    }
    // Starting on the user tab makes the return to the tab of all presets on closing visible to
    // the tests.
    panel.browser.SelectTab(kPresetTabUser, ReadPresetCounts());
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp. The folder is still unset then, and AppFolderPath
    // was never saved, so there is nothing to restore.
    if (folder.empty()) return;
    AppFolderPath = savedFolder;
    platform::SetProgramFolderForTesting(L"");
    fs::remove_all(folder);
  }
  static std::string Name(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "zr%.3d.zr", i);
    return name;
  }
  fs::path Files() const { return folder / "Shangzhuang/quanzhuang/QuanZhuangFile"; }
  // Takes a rectangle in the manager's client coordinates, so it works only while the window
  // exists, inside a script run by DoModal. Pumping afterwards lets the click's messages be
  // handled before the caller checks results.
  void ClickClient(const CRect& r) {
    CPoint p = r.CenterPoint();
    manager.ClientToScreen(&p);
    desk.MoveTo(p.x, p.y);
    desk.Click(p.x, p.y);
    desk.Pump();
  }
  bool Shot(const std::string& name) {
    // Pending paint messages are handled first, so the picture shows the current state.
    desk.Pump();
    return desk.SaveWindowShot(manager.m_hWnd, platform::Utf8ToWide((shots / name).string()));
  }

  fs::path runtime, shots, folder;
  CString savedFolder;
  const wchar_t* userNames[3] = {L"我的晚妆", L"约会淡妆", L"派对亮妆"};
  platform::headless::HeadlessDesktop desk;
  platform::headless::ScriptedDialogs dialogs;
  OwnProgramContext own;
  // Refers into own, which must therefore be declared before it; the panel and the manager are
  // built from it and come last.
  const ProgramContext& context = own.context;
  CChildDlgFullMakeup panel{context};
  CPopOutManageMakeUp manager{context};
};

TEST_F(PresetManagerWindow, SelectDeleteAndCloseKeepFilesCountersAndBrowserTogether) {
  manager.presetPanel = &panel;
  bool ran = false;
  // DoModal blocks until the window closes, so the steps are handed over beforehand and run while
  // it is open.
  desk.Script([&] {
    ran = true;
    EXPECT_EQ(manager.presets.Count(), 3);
    EXPECT_EQ(manager.presets.lastPage, 0);
    // Delete with nothing selected: the message, nothing else.
    dialogs.AnswerMessageBox(IDOK);
    // The answer is queued before the click because the message box would otherwise wait inside
    // it.
    ClickClient(manager.layout.deleteButton);
    ASSERT_EQ(dialogs.messageBoxTexts.size(), 1u);
    EXPECT_EQ(dialogs.messageBoxTexts[0], std::wstring(context.Text("KYPopOutManageMakeupTip03").GetString()));
    EXPECT_EQ(ReadPresetCounts().total, 11);

    // An empty slot keeps the selection; the first user preset is selected and framed.
    ClickClient(manager.layout.slots[0]);
    // Three presets fill slots 0 to 2, so slot 5 is empty.
    ClickClient(manager.layout.slots[5]);
    EXPECT_EQ(manager.presets.selection, 0);
    EXPECT_TRUE(manager.slotShown[2]);
    EXPECT_FALSE(manager.slotShown[3]);
    EXPECT_TRUE(Shot("manager.png"));

    ClickClient(manager.layout.deleteButton);
    // Still the one message from before: deleting a selected preset brings up no further box.
    EXPECT_EQ(dialogs.messageBoxTexts.size(), 1u);
    EXPECT_EQ(ReadPresetCounts().total, 10);
    EXPECT_EQ(ReadPresetCounts().user, 2);
    // The files close ranks: 9 becomes 8 and 10 becomes 9, so the highest number disappears
    // although index 8 was deleted.
    EXPECT_FALSE(fs::exists(Files() / Name(10)));
    EXPECT_EQ(std::wstring(ReadPresetName(8).GetString()), userNames[1]);
    EXPECT_EQ(std::wstring(ReadPresetName(9).GetString()), userNames[2]);
    EXPECT_EQ(panel.browser.PresetTotal(), 10);
    EXPECT_EQ(std::wstring(panel.browser.Name(8).GetString()), userNames[1]);
    // The user tab lists the two that remain.
    EXPECT_EQ(panel.browser.ShownCount(), 2);
    EXPECT_EQ(manager.presets.Count(), 2);
    // The selection is dropped and does not pass to the preset that moved into the slot.
    EXPECT_EQ(manager.presets.selection, -1);
    EXPECT_EQ(std::wstring(manager.presets.names[0].GetString()), userNames[1]);
    EXPECT_TRUE(Shot("manager-after-delete.png"));
    ClickClient(manager.layout.closeButton);
  });
  EXPECT_EQ(manager.DoModal(), IDCANCEL);
  // Without this, a window that closed before running the script would pass with none of the
  // checks made.
  EXPECT_TRUE(ran);
  // Closing shows the browser's tab of all presets.
  EXPECT_EQ(panel.browser.shownTab, kPresetTabAll);
  EXPECT_EQ(panel.browser.ShownCount(), 10);
}

TEST_F(PresetManagerWindow, EscapeAlsoShowsEveryPresetAgain) {
  manager.presetPanel = &panel;
  // Leaves by the keyboard without touching the close button; the tab must be reset on this way
  // out too.
  desk.Script([&] { desk.Key(VK_ESCAPE); });
  EXPECT_EQ(manager.DoModal(), IDCANCEL);
  EXPECT_EQ(panel.browser.shownTab, kPresetTabAll);
}

}  // namespace
