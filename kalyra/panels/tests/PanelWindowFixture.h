// The feature panels as windows on the in-memory desktop: a program folder of the test's own, the
// skin pictures the frame paints with, a view holding a photo, a parent window for the panels and
// clicks by real pointer input.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/panels/tests/PanelFixtures.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/Path.h"
#include "platform/win/Dialog.h"

namespace panels_test {

using PictureMaker = std::function<std::unique_ptr<Gdiplus::Bitmap>(int width, int height)>;

// An opaque grey picture.
inline std::unique_ptr<Gdiplus::Bitmap> Grey(int width, int height, std::uint8_t grey = 90) {
  return imaging_test::ToBitmap(imaging_test::Flat(width, height, grey, grey, grey, 255), width, height);
}

// Host: the test's recording FeaturePanelHost, given to every panel opened.
template <class Host>
class PanelWindowTest : public ::testing::Test {
 protected:
  explicit PanelWindowTest(const std::string& folderName) : folder(folderName) {}

  // The test's folder is the program folder until the end of the test.
  void SetUp() override {
    savedFolder_ = AppFolderPath;
    AppFolderPath = folder.Program() + L"\\";
    own.context.programFolder = AppFolderPath;
  }
  void TearDown() override {
    if (parent.m_hWnd) parent.DestroyWindow();
    own.images.FreeAll();
    AppFolderPath = savedFolder_;
  }

  // "Language\Language.ini" with a simplified-Chinese section of these lines ("key=text\n" each).
  void WriteLanguage(const std::string& lines) {
    std::filesystem::create_directories(folder.Path() / "Language");
    WriteBytes(folder.Path() / "Language" / "Language.ini", "\xEF\xBB\xBF[Simplified]\n" + lines);
  }
  // 60 x 70 pictures in a folder below the program folder ("Shangzhuang/Meibi").
  void WritePictures(const std::string& below, std::initializer_list<std::string> names) {
    std::filesystem::create_directories(folder.Path() / below);
    for (const std::string& name : names) ASSERT_TRUE(WritePicture(folder.Path() / below / name, 60, 70)) << name;
  }
  // Pictures 1 to count, named by a printf format of their number ("lens%.2d.png").
  void WriteNumberedPictures(const std::string& below, const char* format, int count) {
    for (int n = 1; n <= count; ++n) {
      char name[64];
      std::snprintf(name, sizeof name, format, n);
      ASSERT_NO_FATAL_FAILURE(WritePictures(below, {name}));
    }
  }
  // A folder below the program folder as the panels are given it ("Shangzhuang\\Jiemaogao").
  CString Folder(const char* below) const {
    return AppFolderPath + L"\\" + CString(platform::ProgramPath(below).c_str());
  }
  // The pictures the frame paints its buttons, info icons and sliders with, each made by `make`; the
  // buttons' highlight by `highlight` where one is given.
  void GiveSkinImages(const PictureMaker& make, const PictureMaker& highlight = nullptr) {
    own.images.tip_icon = make(16, 16).release();
    own.images.btn_dlg_bg = make(55, 25).release();
    own.images.btn_dlg_bg_over1 = (highlight ? highlight : make)(55, 25).release();
    own.images.non2 = make(120, 6).release();
    own.images.non1 = make(120, 6).release();
    own.images.non3 = make(10, 14).release();
  }
  void ShowPhoto(std::unique_ptr<Gdiplus::Bitmap> picture) {
    photo = std::move(picture);
    view.SetPhoto(photo.get());
  }
  // The parent of the panels: a visible popup of 400 x 760 at (100, top).
  void OpenParent(int top = 50) {
    constexpr UINT kParentTemplate = 9801;
    platform::win::RegisterPopupTemplate(kParentTemplate, 200, 300);
    ASSERT_TRUE(parent.Create(kParentTemplate, nullptr));
    parent.MoveWindow(100, top, 400, 760);
  }
  // The panel made a child of the parent, 190 x 700, given the host and the view.
  void Open(CFeaturePanel& panel, UINT templateId) {
    panel.host = &host;
    panel.view = &view;
    ASSERT_TRUE(panel.Create(templateId, &parent));
    panel.MoveWindow(0, 0, 190, 700);
    panel.ShowWindow(SW_SHOW);
  }
  static POINT Screen(CWnd& w, POINT client) {
    w.ClientToScreen(&client);
    return client;
  }
  void ClickAt(CWnd& w, POINT client) {
    const POINT s = Screen(w, client);
    desk.MoveTo(s.x, s.y);
    desk.Click(s.x, s.y);
    desk.Advance(1000);  // the next click is a click of its own, not the second of a double click
  }

  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  TempFolder folder;
  CString savedFolder_;
  // The skin the panels paint with and the test's folder as the program folder.
  OwnProgramContext own;
  Host host;
  CKalyraView view;
  std::unique_ptr<Gdiplus::Bitmap> photo;
  CDialog parent;
};

// One panel of the fixture's own, opened by the test's SetUp, that points are clicked on.
template <class Panel, class Host>
class OnePanelWindowTest : public PanelWindowTest<Host> {
 protected:
  using PanelWindowTest<Host>::PanelWindowTest;
  using PanelWindowTest<Host>::ClickAt;
  using PanelWindowTest<Host>::Screen;

  void ClickAt(POINT client) { this->ClickAt(panel, client); }
  POINT Screen(POINT client) { return this->Screen(panel, client); }

  Panel panel{this->own.context};
};

}  // namespace panels_test
