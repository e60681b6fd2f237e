// The left bar's Save action in the main frame on the in-memory desktop, in a program folder
// without any preset yet: the message without makeup, then a saved preset with its counters.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "LeftBarDemo.h"
#include "kalyra/program/ProgramApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/presets/PresetFile.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// Clicks Save twice in one session, first with no makeup and then with a foundation layer, and
// checks the messages, the preset file and the counters. The name prompt and the append step are
// replaced by lambdas that record their calls in the test's locals. Bars() needs
// theApp.frameServices to point to a BarServices already, so it is used only once the session is
// ready.
BarServices& Bars() { return *dynamic_cast<BarServices*>(theApp.frameServices); }

}  // namespace

TEST(SavePresetWindow, SaveButtonWritesTheFirstUserPreset) {
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(session.Ready());
  CKalyraView& view = *session.Frame().view;
  CBarLeft& left = session.Bar();
  const CRect save = left.window.actionButtons[static_cast<int>(LeftBarAction::Save)].rect;
  int asked = 0;
  CString appended;
  bool gotThumbnail = false;
  Bars().presetSave.askName = [&](CString& name) {
    ++asked;
    name = L"晨光";
    return true;
  };
  Bars().presetSave.appendPreset = [&](const CString& name, std::unique_ptr<Gdiplus::Bitmap> thumbnail,
                                       std::unique_ptr<Gdiplus::Bitmap>) {
    appended = name;
    gotThumbnail = thumbnail != nullptr;
  };

  // The answer has to be waiting before the click that raises the message box.
  session.AnswerMessageBox(IDOK);
  session.Click(save);
  ASSERT_EQ(session.Messages().size(), 1u);
  EXPECT_EQ(session.Messages()[0], theApp.GetLanguageText(L"KYBarLeftSaveBtnTip23").GetString());
  // Without makeup the save stops before it asks for a name.
  EXPECT_EQ(asked, 0);

  // Liquid foundation, listed in the history and composed.
  left.foundation.BuildFoundationRegion();
  left.foundation.BuildFoundationLayer(1);
  view.foundationLayer.name = theApp.GetLanguageText(L"KYBarLeftTip18");
  Bars().rightBar.recordList.AddRecord(&view.foundationLayer);
  view.ComposeMakeupLayers();
  // Gives the view a preset photo, cloned from the working photo, only if it has none yet.
  if (!view.presetPhoto.get()) view.presetPhoto.reset(CloneWholeBitmap(view.workPhoto.get()));
  // Starts from another tab, so that the later check for kTabFullMakeup shows the save itself
  // switched tabs.
  left.SelectFeatureTab(kTabFoundation);
  session.AnswerMessageBox(IDOK);
  session.Click(save);
  EXPECT_EQ(asked, 1);
  // Messages add up over the session, so the second save's text is at index 1.
  ASSERT_EQ(session.Messages().size(), 2u);
  EXPECT_EQ(session.Messages()[1], theApp.GetLanguageText(L"KYBarLeftSaveBtnTip22").GetString());
  EXPECT_EQ(appended, L"晨光");
  EXPECT_TRUE(gotThumbnail);
  EXPECT_EQ(left.window.presetName, L"晨光");
  EXPECT_EQ(left.currentFeature, kTabFullMakeup);
  const CString file = PresetFilePath(0);
  EXPECT_EQ(PresetComponentCount(file), 1);
  EXPECT_EQ(ReadPresetComponent(file, 0).kind, 8);
  EXPECT_EQ(ReadPresetComponent(file, 0).number, -1);
  const std::wstring counter = platform::ProgramFolder() + L"Shangzhuang\\quanzhuang\\qznum.ini";
  // The folder started without presets, so this one save brings both the overall and the DIY count
  // from 0 to 1.
  EXPECT_EQ(GetPrivateProfileInt(L"QZTotalNum", L"qztotalnum", 0, counter.c_str()), 1u);
  EXPECT_EQ(GetPrivateProfileInt(L"DIYTotalNum", L"diytotalnum", 0, counter.c_str()), 1u);
  // Drops the lambdas, which refer to locals of this test, before those locals go away.
  Bars().presetSave = {};
}
