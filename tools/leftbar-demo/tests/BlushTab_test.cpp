// The blush tab of the left bar in the frame, driven by clicks: a template thumbnail puts blush on
// both cheeks with its pair of history records, and the colour tab switches to a gradient. The
// shots are left in the build tree to be looked at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include "LeftBarDemo.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"

namespace {

void ClickPanel(leftbardemo::BarSession& session, CWnd& panel, const CRect& rect) {
  POINT p = rect.CenterPoint();
  panel.ClientToScreen(&p);
  session.Desk().MoveTo(p.x, p.y);
  session.Desk().Click(p.x, p.y);
  session.Desk().Advance(1000);
  session.Desk().Pump();
}

}  // namespace

TEST(LeftBarDemo, BlushTemplateThenGradientFromThePanel) {
  std::filesystem::create_directories(LEFTBAR_DEMO_SHOTS);
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(session.Ready());
  CBarLeft& bar = session.Bar();
  CKalyraView& view = *session.Frame().view;
  // The session's program folder has no material library of its own: lend it the runtime's.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kalyra_frame_demo_" + std::to_string(getpid()));
  std::error_code linked;
  std::filesystem::create_directory_symlink(std::filesystem::path(LEFTBAR_DEMO_RUNTIME) / "Shangzhuang",
                                            folder / "Shangzhuang", linked);
  ASSERT_FALSE(linked) << linked.message();
  session.Click(bar.window.tabButtons[kTabBlush].rect);
  ASSERT_EQ(bar.currentFeature, kTabBlush);
  CChildDlgSaiHong& panel = bar.panelSet.blushPanel;
  ASSERT_TRUE(panel.IsWindowVisible());
  ASSERT_EQ(panel.grid.Count(), 11);
  EXPECT_NE(panel.dialImage, nullptr);  // the first visit makes the single-colour dial

  ClickPanel(session, panel, panel.grid.thumbnailRects[2]);
  EXPECT_EQ(panel.currentTemplate, 2);
  ASSERT_NE(view.blushLayer[0].image, nullptr);
  ASSERT_NE(view.blushLayer[1].image, nullptr);
  EXPECT_EQ(view.blushLayer[0].strength, 50);
  EXPECT_EQ(panel.savedShapes[2][0].size(), 5u);
  EXPECT_TRUE(session.Shot(L"" LEFTBAR_DEMO_SHOTS L"/blush-template-2.png"));

  ClickPanel(session, panel, panel.tabButtons[1].rect);
  ASSERT_EQ(panel.currentTab, 1);
  ClickPanel(session, panel, panel.colorModeButtons[1].rect);
  EXPECT_EQ(panel.colorMode, BlushFill::Gradient);
  EXPECT_EQ(bar.viewSide.BlushMode(), BlushFill::Gradient);
  ASSERT_NE(view.blushLayer[0].image, nullptr);
  EXPECT_TRUE(session.Shot(L"" LEFTBAR_DEMO_SHOTS L"/blush-gradient-tab.png"));
}
