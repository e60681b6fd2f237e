// The top bar as a window in the main frame on the in-memory desktop: where it docks, the overall
// opacity over the composed makeup, and its tool buttons with and without a photo. The frame is
// photographed to topbar-frame.png in the test's working folder.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LeftBarDemo.h"
#include "kalyra/program/ProgramApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/renderer/PackedPixels.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

BarServices& Bars() { return *dynamic_cast<BarServices*>(theApp.frameServices); }

// The frame over the whole desktop: below about 750 pixels between the side bars the buttons
// slide under the opacity slider, as their right-aligned places make them.
void Widen(leftbardemo::BarSession& session) {
  session.Frame().MoveWindow(0, 0, 1280, 800);
  session.Desk().Pump();
}

void ClickTopBar(leftbardemo::BarSession& session, const CRect& r) {
  POINT p = r.CenterPoint();
  Bars().topBar.ClientToScreen(&p);
  session.Desk().MoveTo(p.x, p.y);
  session.Desk().Click(p.x, p.y);
  session.Desk().Pump();
}

// The slider's final notification, as the slider sends it to the bar.
void MoveOpacitySlider(int position) {
  CBarTop& bar = Bars().topBar;
  bar.opacitySlider.SetPos(position);
  NMHDR header{bar.opacitySlider.m_hWnd, static_cast<UINT_PTR>(kOpacitySliderId), SliderFinal};
  SendMessage(bar.m_hWnd, WM_NOTIFY, kOpacitySliderId, reinterpret_cast<LPARAM>(&header));
}

// Whether every overlay pixel has the full overlay's colour and its alpha x percent / 100.
bool OverlayAt(CKalyraView& view, int percent, int* visible) {
  PackedPixels shown, full;
  if (!ReadPixels(view.makeupOverlay.get(), shown) || !ReadPixels(view.makeupOverlayFull.get(), full)) return false;
  if (shown.bytes.size() != full.bytes.size()) return false;
  *visible = 0;
  for (size_t i = 0; i < full.bytes.size(); i += 4) {
    if (full.bytes[i + 3] != 0) ++*visible;
    if (shown.bytes[i + 3] != full.bytes[i + 3] * percent / 100) return false;
    if (shown.bytes[i + 3] && std::memcmp(&shown.bytes[i], &full.bytes[i], 3) != 0) return false;
  }
  return true;
}

}  // namespace

TEST(TopBarWindow, DocksAboveTheViewBetweenTheSideBars) {
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(session.Ready());
  Widen(session);
  CBarTop& top = Bars().topBar;
  ASSERT_TRUE(top.m_hWnd);
  EXPECT_LT(top.sliderRect.right, top.buttons[0].rect.left);
  CRect bar, view, left;
  top.GetWindowRect(&bar);
  session.Frame().view->GetWindowRect(&view);
  Bars().leftBar.GetWindowRect(&left);
  EXPECT_EQ(bar.bottom, view.top);
  EXPECT_EQ(bar.left, left.right);
  EXPECT_EQ(top.OverallOpacity(), 70);
  EXPECT_EQ(top.buttons[1].text, theApp.GetLanguageText(L"KYBarTopBtn02"));
  // Button 3 is the rightmost, 10 pixels from the edge.
  EXPECT_EQ(top.buttons[3].rect.right + 10, top.clientSize.cx);
  session.Desk().MoveTo(bar.right - 30, bar.top + 10);  // over the photo-effects button: its plate shows
  session.Desk().Pump();
  EXPECT_TRUE(session.Shot(L"topbar-frame.png"));
}

TEST(TopBarWindow, OpacityScalesTheComposedMakeupAndTheNextComposition) {
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(session.Ready());
  CKalyraView& view = *session.Frame().view;
  ASSERT_TRUE(view.workPhoto);
  // Before anything was composed the slider changes nothing.
  MoveOpacitySlider(30);
  EXPECT_EQ(view.makeupOverlayFull, nullptr);
  MoveOpacitySlider(70);

  CBarLeft& left = Bars().leftBar;
  left.foundation.BuildFoundationRegion();
  left.foundation.BuildFoundationLayer(1);
  view.ComposeMakeupLayers();
  int visible = 0;
  ASSERT_TRUE(OverlayAt(view, 70, &visible));  // the start position applies to every composition
  ASSERT_GT(visible, 100);
  MoveOpacitySlider(0);
  EXPECT_TRUE(OverlayAt(view, 0, &visible));
  MoveOpacitySlider(100);
  PackedPixels shown, full;
  ASSERT_TRUE(ReadPixels(view.makeupOverlay.get(), shown) && ReadPixels(view.makeupOverlayFull.get(), full));
  EXPECT_EQ(shown.bytes, full.bytes);  // exactly as composed
  MoveOpacitySlider(40);
  view.ComposeMakeupLayers();
  EXPECT_TRUE(OverlayAt(view, 40, &visible));
  MoveOpacitySlider(kOpacityAtStart);
}

TEST(TopBarWindow, ToolButtonsRunTheirDialogOnlyWithAPhoto) {
  for (bool withPhoto : {false, true}) {
    SCOPED_TRACE(withPhoto);
    leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, withPhoto);
    ASSERT_TRUE(session.Ready());
    Widen(session);
    CBarTop& top = Bars().topBar;
    std::vector<int> ran;
    for (int i = 0; i < kTopBarToolCount; ++i)
      top.toolDialogs[i] = [&ran, &session, i] {
        ran.push_back(i);
        session.Frame().ShowMaskAround(CRect(300, 200, 500, 400));
      };
    for (int i = kTopBarToolCount - 1; i >= 0; --i) ClickTopBar(session, top.buttons[i].rect);
    ClickTopBar(session, CRect(20, 2, 30, 12));  // the label: no tool
    EXPECT_EQ(ran, withPhoto ? (std::vector<int>{3, 2, 1, 0}) : std::vector<int>{});
    EXPECT_FALSE(session.Frame().maskWnd.IsWindowVisible());
    top.toolDialogs = {};
  }
}

// A tool button lit under the pointer goes dark when the pointer leaves the bar.
TEST(TopBarWindow, AToolsHoverPlateGoesWhenThePointerLeavesTheBar) {
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(session.Ready());
  Widen(session);
  CBarTop& bar = Bars().topBar;
  CKalyraView* view = session.Frame().view;
  ASSERT_NE(view, nullptr);
  auto lit = [&] { return FirstButtonAt(bar.buttons, kTopBarToolCount, bar.mousePoint) >= 0; };
  POINT p = bar.buttons[0].rect.CenterPoint();
  bar.ClientToScreen(&p);
  session.Desk().MoveTo(p.x, p.y);
  session.Desk().Pump();
  EXPECT_TRUE(lit());
  CRect r;
  view->GetClientRect(&r);
  p = r.CenterPoint();
  view->ClientToScreen(&p);
  session.Desk().MoveTo(p.x, p.y);
  session.Desk().Pump();
  EXPECT_FALSE(lit());
}
