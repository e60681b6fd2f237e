// The left bar in the frame on the in-memory desktop, driven by clicks: every tab switches and is
// photographed; the buttons of the foundation and pupil tabs and the actions answer as they should;
// moving the window leaves the view as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include "LeftBarDemo.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/Edition.h"
#include "kalyra/bars/CBarColor.h"

TEST(LeftBarDemo, EveryTabClickedSwitchesAndIsPhotographed) {
  std::filesystem::create_directories(LEFTBAR_DEMO_SHOTS);
  const auto shots = leftbardemo::RunTabSession(LEFTBAR_DEMO_RUNTIME, std::wstring(L"" LEFTBAR_DEMO_SHOTS L"/shot"));
  ASSERT_EQ(shots.size(), 13u);
  for (const leftbardemo::TabShot& s : shots) {
    EXPECT_EQ(s.currentFeature, s.tab);
    EXPECT_FALSE(s.shot.empty()) << s.tab;
  }
  // The face curve shows on the foundation tab (the photo is there); the full-makeup tab has no tool.
  EXPECT_EQ(shots[2].editMode, static_cast<int>(EditMode::Contour));
  EXPECT_EQ(shots[0].editMode, static_cast<int>(EditMode::Idle));
}

TEST(LeftBarDemo, ButtonsOfTheFoundationAndPupilTabsAndTheActions) {
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(session.Ready());
  CBarLeft& bar = session.Bar();
  CKalyraView& view = *session.Frame().view;
  int ended = 0;
  bar.endProgram = [&] { ++ended; };
  session.Click(bar.window.tabButtons[kTabFoundation].rect);
  session.Click(bar.window.contourButtons[1].rect);  // add point
  EXPECT_EQ(view.editMode, EditMode::AddContourPoint);
  session.Click(bar.window.contourButtons[0].rect);  // curve off
  EXPECT_EQ(view.editMode, EditMode::Brush);
  EXPECT_EQ(bar.window.faceCurveShown, 0);
  session.Click(bar.window.contourButtons[2].rect);  // delete point: needs the curve
  EXPECT_EQ(view.editMode, EditMode::Brush);
  session.Click(bar.window.tabButtons[kTabPupils].rect);
  EXPECT_TRUE(bar.window.lensSizeSlider.IsWindowVisible());
  session.Click(bar.window.lensSideButtons[1].rect);
  EXPECT_EQ(bar.lenses.lensSide, 2);
  session.Click(bar.window.tabButtons[kTabEyebrows].rect);
  EXPECT_FALSE(bar.window.lensSizeSlider.IsWindowVisible());
  Edition upToDate;
  upToDate.alreadyUpToDate = 1;
  bar.edition = &upToDate;
  session.AnswerMessageBox(IDOK);
  session.Click(bar.window.actionButtons[static_cast<int>(LeftBarAction::Update)].rect);
  bar.edition = nullptr;
  ASSERT_EQ(session.Messages().size(), 1u);
  EXPECT_EQ(session.Messages()[0], L"软件已是最新版本！");
  EXPECT_TRUE(session.Opened().empty());
  EXPECT_EQ(ended, 0);
}

TEST(LeftBarDemo, WithoutAPhotoTheFoundationTabIgnoresTheActions) {
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, false);
  ASSERT_TRUE(session.Ready());
  CBarLeft& bar = session.Bar();
  int ended = 0;
  bar.endProgram = [&] { ++ended; };
  session.Click(bar.window.tabButtons[kTabFoundation].rect);
  EXPECT_EQ(bar.currentFeature, kTabFoundation);
  session.Click(bar.window.foundationSubTabs[1].rect);  // the sub-tabs still work
  EXPECT_EQ(bar.foundation.foundationMode, FoundationMode::Powder);
  session.Click(bar.window.actionButtons[static_cast<int>(LeftBarAction::Update)].rect);
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(session.Opened().empty());
  EXPECT_TRUE(session.Messages().empty());
  // On another tab the action works: the program folder holds no updater, which is said, and the
  // program stays.
  session.Click(bar.window.tabButtons[kTabEyeliner].rect);
  session.AnswerMessageBox(IDOK);
  session.Click(bar.window.actionButtons[static_cast<int>(LeftBarAction::Update)].rect);
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(session.Opened().empty());
  ASSERT_EQ(session.Messages().size(), 1u);
  EXPECT_EQ(session.Messages()[0], L"找不到升级程序，无法在线升级！");
}

TEST(LeftBarDemo, MovingTheWindowKeepsTheViewAndTakesTheColourBarAlong) {
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(session.Ready());
  CBarLeft& bar = session.Bar();
  CKalyraView& view = *session.Frame().view;
  auto* colors = dynamic_cast<CBarColor*>(session.Frame().barColor);
  ASSERT_NE(colors, nullptr);
  session.Click(bar.window.tabButtons[kTabFoundation].rect);
  ASSERT_EQ(bar.currentFeature, kTabFoundation);
  // The user's own zoom and pan, colours and edit handles.
  view.zoomPercent = 240;
  view.displayRect = CRect(-310, -120, -310 + 960, -120 + 1248);
  view.foundationLayer.colors[0] = RGB(1, 2, 3);
  view.powderLayer[4].colors[0] = RGB(4, 5, 6);
  const EditMode editMode = view.editMode;
  const int handles = view.editHandlesShown;
  bar.controllerHost.ShowColorBarOverBottom(*colors);
  CRect colorsBefore, frameBefore;
  colors->GetWindowRect(&colorsBefore);
  session.Frame().GetWindowRect(&frameBefore);

  const CPoint caption(frameBefore.left + 200, frameBefore.top + 20);
  session.Desk().MoveTo(caption.x, caption.y);
  session.Desk().Press(caption.x, caption.y);
  session.Desk().MoveTo(caption.x - 40, caption.y + 30);
  session.Desk().Release(caption.x - 40, caption.y + 30);
  session.Desk().Pump();
  CRect frameAfter, colorsAfter;
  session.Frame().GetWindowRect(&frameAfter);
  ASSERT_EQ(frameAfter.TopLeft(), CPoint(frameBefore.left - 40, frameBefore.top + 30)) << "the caption drags";

  EXPECT_EQ(view.zoomPercent, 240);
  EXPECT_EQ(view.displayRect, CRect(-310, -120, -310 + 960, -120 + 1248));
  EXPECT_EQ(view.foundationLayer.colors[0], RGB(1, 2, 3));
  EXPECT_EQ(view.powderLayer[4].colors[0], RGB(4, 5, 6));
  EXPECT_EQ(view.editMode, editMode);
  EXPECT_EQ(view.editHandlesShown, handles);
  ASSERT_TRUE(colors->IsWindowVisible());
  colors->GetWindowRect(&colorsAfter);
  colorsBefore.OffsetRect(-40, 30);
  EXPECT_EQ(colorsAfter, colorsBefore) << "the colour bar stays on the bottom bar";
}
