// The left bar on a 1280 x 720 screen, where the frame leaves it less height than its tools need:
// every control of every panel lies within the tools' height clear of the others, and the strip
// scrolls the lowest of them into the client area, where clicks reach them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include "LeftBarDemo.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/Edition.h"

namespace {

struct Control {
  std::string name;
  CRect rect;  // where the tools are laid out (the bar's client when nothing is scrolled)
};

CRect Shifted(CRect r, int dx) {
  r.OffsetRect(dx, 0);
  return r;
}

// The controls a panel shows on its current tab, moved beside the tab column.
void AddPanelControls(CFeaturePanel& panel, int left, std::vector<Control>& out) {
  const auto add = [&](const std::string& name, const CRect& r) {
    if (!r.IsRectEmpty()) out.push_back({name, Shifted(r, left)});
  };
  const int drawn = std::min(panel.traits.drawnTabs, panel.tabCount);
  for (int i = panel.firstTab; i < panel.firstTab + drawn && i < kMaxPanelTabs; ++i)
    add("panel tab " + std::to_string(i), panel.tabButtons[i].rect);
  if (panel.currentTab == 0) {
    add("previous page", panel.upButton.rect);
    add("next page", panel.downButton.rect);
    for (int j = 0; j < panel.grid.thumbnailsPerPage; ++j)
      if (panel.grid.ItemInSlot(j) >= 0) add("slot " + std::to_string(j), panel.grid.thumbnailRects[j]);
  }
  if (panel.traits.symmetric != SymmetricFlag::None && (panel.currentTab == 0 || panel.traits.symmetricOnEveryTab))
    add("symmetric toggle", panel.symmetricButton.rect);
  for (HWND child = GetWindow(panel.m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    CRect r;
    GetWindowRect(child, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(panel.m_hWnd, &corner);
    add("slider window", CRect(corner.x, corner.y, corner.x + r.Width(), corner.y + r.Height()));
  }
}

// The bar's own controls on the current tab.
void AddBarControls(CBarLeft& bar, std::vector<Control>& out) {
  const LeftBarLayout l = bar.Layout();
  for (int i = 0; i < kFeatureTabCount; ++i) out.push_back({"bar tab " + std::to_string(i), l.tabs[i]});
  for (int j = 0; j < 3; ++j) out.push_back({"action " + std::to_string(j), l.actions[j]});
  if (bar.currentFeature == kTabFoundation) {
    for (int q = 0; q < 2; ++q) out.push_back({"foundation sub-tab", l.foundationSubTabs[q]});
    for (const CRect& r : l.contour) out.push_back({"contour tool", r});
  }
  if (bar.currentFeature == kTabLips)
    for (int q = 0; q < 2; ++q) out.push_back({"lip sub-tab", l.lipSubTabs[q]});
  if (bar.currentFeature == kTabPupils) {
    out.push_back({"lens size", l.lensSlider});
    for (const CRect& r : l.lensSides) out.push_back({"lens side", r});
    for (const CRect& r : l.lensArrows) out.push_back({"lens arrow", r});
  }
}

// Clicks a rectangle of the bar's tools where the client shows it now.
void ClickTools(leftbardemo::BarSession& session, const CRect& tools) {
  session.Click(session.Bar().ToClient(tools));
}

void ClickPanel(leftbardemo::BarSession& session, CWnd& panel, const CRect& r) {
  POINT p = r.CenterPoint();
  panel.ClientToScreen(&p);
  session.Desk().MoveTo(p.x, p.y);
  session.Desk().Click(p.x, p.y);
  session.Desk().Pump();
}

// Whether a rectangle of a panel lies wholly inside the bar's client area as shown now.
bool ShownWhole(CBarLeft& bar, CWnd& panel, const CRect& r) {
  CRect client;
  bar.GetClientRect(&client);
  bar.ClientToScreen(&client);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  panel.ClientToScreen(&a);
  panel.ClientToScreen(&b);
  return a.x >= client.left && a.y >= client.top && b.x <= client.right && b.y <= client.bottom;
}

// On screens of 720 and 700 pixels (the frame's least height) without a task bar.
void CheckEveryPanel(int screenHeight) {
  SCOPED_TRACE(screenHeight);
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true, SIZE{1280, screenHeight}, 0);
  ASSERT_TRUE(session.Ready());
  CBarLeft& bar = session.Bar();
  CRect frame, client;
  session.Frame().GetWindowRect(&frame);
  EXPECT_LE(frame.bottom, screenHeight);
  bar.GetClientRect(&client);
  ASSERT_LT(client.Height(), LeftBarToolsHeight(kTabEyeShadow)) << "the screen no longer makes the bar short";
  // Each panel on each tab it has (the others have one).
  struct Visit {
    int feature;
    int tabs;
  } visits[] = {{kTabFullMakeup, 1}, {kTabHairDye, 1},  {kTabFoundation, 1}, {kTabPupils, 1},
                {kTabEyeShadow, 3},  {kTabEyeliner, 1}, {kTabEyelashes, 1},  {kTabEyebrows, 2},
                {kTabLips, 2},       {kTabBlush, 3},    {kTabDoubleEyelid, 1}};
  for (const Visit& v : visits) {
    for (int k = 0; k < v.tabs; ++k) {
      bar.SelectFeatureTab(v.feature);
      if (v.feature == kTabEyeShadow) bar.panelSet.eyeShadowPanel.SelectTab(k);
      if (v.feature == kTabEyebrows) bar.panelSet.eyebrowPanel.SelectTab(k);
      if (v.feature == kTabLips) bar.panelSet.lipsPanel.SelectTab(k);
      if (v.feature == kTabBlush) bar.panelSet.blushPanel.SelectTab(k);
      session.Desk().Pump();
      const LeftBarScroll& scroll = bar.window.scroll;
      // A strip where the tab's tools do not fit, and only there.
      EXPECT_EQ(scroll.Scrolls(), LeftBarToolsHeight(v.feature) > client.Height()) << v.feature;
      const int right = client.Width() - 1, bottom = scroll.ToolsHeight();
      const CRect strip = scroll.Strip(bar.window.tabColumnWidth);
      std::vector<Control> controls;
      AddBarControls(bar, controls);
      auto* panel = dynamic_cast<CFeaturePanel*>(bar.panelSet.panelWindows[v.feature]);
      if (panel) {
        AddPanelControls(*panel, bar.window.tabColumnWidth, controls);
        if (panel == &bar.panelSet.eyeShadowPanel) {
          CChildDlgYanYing& p = bar.panelSet.eyeShadowPanel;
          if (k == 0)
            for (const PanelButton& b : p.kindButtons) controls.push_back({"colour kind", Shifted(b.rect, bar.window.tabColumnWidth)});
          if (k == 1) {
            for (const CRect& r : p.styleRects) controls.push_back({"style", Shifted(r, bar.window.tabColumnWidth)});
            controls.push_back({"first colour", Shifted(p.colorSlotRects[0], bar.window.tabColumnWidth)});
          }
        }
        if (panel == &bar.panelSet.eyebrowPanel)
          for (const PanelButton* b : {&bar.panelSet.eyebrowPanel.autoButton, &bar.panelSet.eyebrowPanel.manualButton})
            controls.push_back({"brow mode", Shifted(b->rect, bar.window.tabColumnWidth)});
      }
      const std::string where = "feature " + std::to_string(v.feature) + " tab " + std::to_string(k);
      for (size_t i = 0; i < controls.size(); ++i) {
        const CRect& r = controls[i].rect;
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= right && r.bottom <= bottom)
            << where << ": " << controls[i].name << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
        // The strip lies between the tab column and the panel; only the sub-tabs' pictures, which
        // reach under the panel too, pass below it.
        CRect under;
        if (controls[i].name.find("sub-tab") == std::string::npos) {
          EXPECT_FALSE(under.IntersectRect(r, strip)) << where << ": the strip covers " << controls[i].name;
        }
        for (size_t j = i + 1; j < controls.size(); ++j) {
          CRect both;
          EXPECT_FALSE(both.IntersectRect(r, controls[j].rect))
              << where << ": " << controls[i].name << " (" << r.top << "-" << r.bottom << ") overlaps "
              << controls[j].name << " (" << controls[j].rect.top << "-" << controls[j].rect.bottom << ")";
        }
      }
    }
  }
}

}  // namespace

TEST(LeftBarOnAShortScreen, EveryControlOfEveryPanelLiesWithinTheToolsClearOfTheOthers) {
  CheckEveryPanel(720);
  CheckEveryPanel(700);
}

TEST(LeftBarOnAShortScreen, TheStripBringsTheLowestControlsIntoViewWhereClicksReachThem) {
  std::filesystem::create_directories(LEFTBAR_DEMO_SHOTS);
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true, SIZE{1280, 720}, 0);
  ASSERT_TRUE(session.Ready());
  CBarLeft& bar = session.Bar();
  CKalyraView& view = *session.Frame().view;
  CRect client;
  bar.GetClientRect(&client);
  const LeftBarScroll& scroll = bar.window.scroll;
  EXPECT_FALSE(scroll.Scrolls()) << "the presets fit";

  // Eye shadow: the symmetric toggle lies below the client until the strip is pressed below its thumb.
  ClickTools(session, bar.window.tabButtons[kTabEyeShadow].rect);
  ASSERT_EQ(bar.currentFeature, kTabEyeShadow);
  ASSERT_TRUE(scroll.Scrolls());
  const CRect strip = scroll.Strip(bar.window.tabColumnWidth);
  CChildDlgYanYing& shadow = bar.panelSet.eyeShadowPanel;
  EXPECT_FALSE(ShownWhole(bar, shadow, shadow.symmetricButton.rect));
  session.Click(CRect(strip.left, client.bottom - 20, strip.right, client.bottom - 10));
  EXPECT_EQ(scroll.offset, scroll.Range());
  ASSERT_TRUE(ShownWhole(bar, shadow, shadow.symmetricButton.rect));
  EXPECT_TRUE(ShownWhole(bar, shadow, shadow.tabButtons[2].rect));
  EXPECT_TRUE(session.Shot(L"" LEFTBAR_DEMO_SHOTS L"/short-screen-eye-shadow.png"));
  const int eyes = view.Mirrored(CKalyraView::MirrorPair::Eyes);
  ClickPanel(session, shadow, shadow.symmetricButton.rect);
  EXPECT_NE(view.Mirrored(CKalyraView::MirrorPair::Eyes), eyes);
  ClickPanel(session, shadow, shadow.tabButtons[2].rect);  // "手绘", no longer under the toggle
  EXPECT_EQ(shadow.currentTab, 2);

  // Back up by the strip above the thumb: the tabs at the top answer again.
  session.Click(CRect(strip.left, 2, strip.right, 12));
  EXPECT_EQ(scroll.offset, 0);
  ClickTools(session, bar.window.tabButtons[kTabEyebrows].rect);
  ASSERT_EQ(bar.currentFeature, kTabEyebrows);
  CChildDlgMeiMao& brows = bar.panelSet.eyebrowPanel;
  ClickPanel(session, brows, brows.tabButtons[1].rect);
  ASSERT_EQ(brows.currentTab, 1);
  EXPECT_FALSE(ShownWhole(bar, brows, brows.symmetricButton.rect));
  // The thumb dragged down to the end.
  const CRect thumb = scroll.Thumb(bar.window.tabColumnWidth);
  POINT from = thumb.CenterPoint(), to{from.x, from.y + 200};
  bar.ClientToScreen(&from);
  bar.ClientToScreen(&to);
  session.Desk().MoveTo(from.x, from.y);
  session.Desk().Press(from.x, from.y);
  session.Desk().MoveTo(to.x, to.y);
  session.Desk().Release(to.x, to.y);
  session.Desk().Pump();
  EXPECT_EQ(scroll.offset, scroll.Range());
  ASSERT_TRUE(ShownWhole(bar, brows, brows.symmetricButton.rect));
  EXPECT_TRUE(session.Shot(L"" LEFTBAR_DEMO_SHOTS L"/short-screen-brows.png"));
  const int mirroredBrows = view.Mirrored(CKalyraView::MirrorPair::Brows);
  ClickPanel(session, brows, brows.symmetricButton.rect);
  EXPECT_NE(view.Mirrored(CKalyraView::MirrorPair::Brows), mirroredBrows);

  // The lips tab's sub-tabs push the last tab down to the actions' height: both answer.
  ClickTools(session, bar.window.tabButtons[kTabLips].rect);
  ASSERT_EQ(bar.currentFeature, kTabLips);
  EXPECT_EQ(scroll.offset, scroll.Range());
  Edition upToDate;
  upToDate.alreadyUpToDate = 1;
  bar.edition = &upToDate;
  session.AnswerMessageBox(IDOK);
  ClickTools(session, bar.window.actionButtons[static_cast<int>(LeftBarAction::Update)].rect);
  bar.edition = nullptr;
  ASSERT_EQ(session.Messages().size(), 1u);
  EXPECT_EQ(session.Messages()[0], L"软件已是最新版本！");
  ClickTools(session, bar.window.tabButtons[kTabDoubleEyelid].rect);
  EXPECT_EQ(bar.currentFeature, kTabDoubleEyelid);
}

// At the tools' height or more nothing scrolls and the panels keep their width.
TEST(LeftBarOnAShortScreen, ATallEnoughBarHasNoStrip) {
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(session.Ready());
  CBarLeft& bar = session.Bar();
  CRect client, panel;
  bar.GetClientRect(&client);
  for (int t = 0; t < kFeatureTabCount; ++t) ASSERT_GE(client.Height(), LeftBarToolsHeight(t));
  EXPECT_FALSE(bar.window.scroll.Scrolls());
  EXPECT_TRUE(bar.window.scroll.Strip(bar.window.tabColumnWidth).IsRectEmpty());
  bar.panelSet.eyeShadowPanel.GetClientRect(&panel);
  EXPECT_EQ(panel.Width(), client.Width() - bar.window.tabColumnWidth - 1);
  EXPECT_EQ(panel.Height(), client.Height());
}
