// The frame's save button on the whole program's bars: the save dialog gets the history records
// in the order they were applied and writes them, with the view's points, into a project file.
#include <gtest/gtest.h>

#include <filesystem>

#include "LeftBarDemo.h"
#include "kalyra/program/ProgramApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CPopOutTipSave.h"
#include "kalyra/bars/BarServices.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// Fills three makeup layers by hand, lists them in the history, saves through the real dialog and
// then reads the project file back key by key. ReadKey gives an empty string for a missing key, so
// each text expectation also proves that its key was written.
CString ReadKey(const CString& file, const wchar_t* section, const wchar_t* key) {
  wchar_t buffer[261] = {};
  GetPrivateProfileString(section, key, L"", buffer, 261, file);
  return buffer;
}

TEST(FrameSave, TheSaveButtonWritesTheHistoryOldestFirst) {
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(session.Ready());
  CKalyraView& view = *session.Frame().view;
  ASSERT_NE(view.workPhoto, nullptr);
  const std::filesystem::path folder = platform::NativePath(AppFolderPath.str());
  std::filesystem::create_directories(folder / "tmpProFile");
  std::filesystem::create_directories(folder / "out");
  BarServices& bars = *dynamic_cast<BarServices*>(theApp.frameServices);
  // Sets a layer's name, material and a 2 x 2 picture directly, with no panel involved. AddRecord
  // gets the address of the view's own layer, so the order of the calls below is the order of the
  // history.
  const auto applied = [&](MakeupLayer& slot, const wchar_t* name, const wchar_t* material) {
    slot.name = name;
    slot.materialName = material;
    slot.image.reset(new Gdiplus::Bitmap(2, 2, PixelFormat32bppARGB));
    bars.rightBar.recordList.AddRecord(&slot);
  };
  applied(view.eyeShadowLayer[0], L"左眼眼影--050103", L"dan-03-1.png");
  applied(view.eyeShadowLayer[1], L"右眼眼影--050103", L"dan-03-1-r.png");
  applied(view.lipLayer, L"唇部唇彩--模板3", L"");
  bars.leftBar.window.presetName = L"晚宴妆";
  // Handed over before the toolbar button is pressed, because the steps need the open dialog as
  // the active window. A failed ASSERT in here leaves only the lambda, not the test.
  session.Desk().Script([&] {
    auto* dialog = dynamic_cast<CPopOutTipSave*>(CWnd::FromHandle(GetActiveWindow()));
    ASSERT_NE(dialog, nullptr);
    dialog->folderEdit.SetWindowText(CString(platform::ProgramPath((folder / "out").string()).c_str()));
    // Index 1 is the second format in the list, the one that yields the .olmk file checked below.
    dialog->formatList.SetCurSel(1);
    CRect r;
    dialog->GetDlgItem(IDC_SAVE_OK)->GetWindowRect(&r);
    session.Desk().Click(r.CenterPoint().x, r.CenterPoint().y);
  });
  session.Frame().OnToolbarButton(2);
  const CString project(platform::ProgramPath((folder / "out" / "Kalyra001.olmk").string()).c_str());
  ASSERT_TRUE(std::filesystem::exists(folder / "out" / "Kalyra001.olmk"));
  EXPECT_EQ(ReadKey(project, L"Name", L"CZNAME").str(), L"晚宴妆");
  // Three records become two components: the shadows of both eyes share CZ_0, which holds the
  // right eye's material, and the lip colour is CZ_1.
  EXPECT_EQ(ReadKey(project, L"TotalNum", L"totalnum").str(), L"2");
  EXPECT_EQ(ReadKey(project, L"CZ_0", L"CZSTYLE").str(), L"0");
  EXPECT_EQ(ReadKey(project, L"CZ_0", L"CZNAME").str(), L"dan-03-1-r.png");
  EXPECT_EQ(ReadKey(project, L"CZ_1", L"CZSTYLE").str(), L"4");
  // The lip record has no material; the 3 is the number that ends its name.
  EXPECT_EQ(ReadKey(project, L"CZ_1", L"CZNUM").str(), L"3");
  // The default of -1 makes a missing key fail, since a point inside the photo has no negative
  // coordinate.
  EXPECT_EQ(static_cast<int>(GetPrivateProfileInt(L"RecoPoints_Mouth", L"X_0", -1, project)), view.landmarks[73].x);
  EXPECT_EQ(static_cast<int>(GetPrivateProfileInt(L"RecoPoints_Nose_Real", L"Y_6", -1, project)),
            view.controlPoints[47].y);
  EXPECT_TRUE(std::filesystem::exists(folder / "tmpProFile" / "tmp0.jpg"));
}

}  // namespace
