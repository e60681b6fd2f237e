// The right, history and bottom bars as windows in the main frame on the in-memory desktop: the
// idle timer on the desktop's clock, clicks in the history list, undo and redo, the zoom buttons.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LeftBarDemo.h"
#include "kalyra/program/ProgramApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/BarServices.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

BarServices& Bars() { return *dynamic_cast<BarServices*>(theApp.frameServices); }

struct Layers {
  std::vector<std::unique_ptr<MakeupLayer>> slots;
  MakeupLayer* Make(const CString& name) {
    slots.push_back(std::make_unique<MakeupLayer>());
    slots.back()->name = name;
    slots.back()->image.reset(new Gdiplus::Bitmap(2, 2, PixelFormat32bppARGB));
    slots.back()->sourceImage.reset(new Gdiplus::Bitmap(2, 2, PixelFormat32bppARGB));
    return slots.back().get();
  }
};

void ClickIn(leftbardemo::BarSession& session, CWnd& window, const CRect& r) {
  POINT p = r.CenterPoint();
  window.ClientToScreen(&p);
  session.Desk().MoveTo(p.x, p.y);
  session.Desk().Click(p.x, p.y);
  session.Desk().Pump();
}

}  // namespace

TEST(RightBarWindow, IdleTimerBringsTheConsultantBack) {
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, false);
  ASSERT_TRUE(session.Ready());
  CBarRight& bar = Bars().rightBar;
  EXPECT_EQ(bar.model->Pane(), RightBarPane::Consultant);
  EXPECT_FALSE(bar.recordList.IsWindowVisible());
  EXPECT_TRUE(bar.consultantPane.IsWindowVisible());
  bar.ShowHistoryPane();
  EXPECT_TRUE(bar.recordList.IsWindowVisible());
  EXPECT_FALSE(bar.consultantPane.IsWindowVisible());
  session.Desk().Advance(29000);
  session.Desk().Pump();
  EXPECT_EQ(bar.model->Pane(), RightBarPane::History);
  session.Desk().Advance(1500);
  session.Desk().Pump();
  EXPECT_EQ(bar.model->Pane(), RightBarPane::Consultant);
  EXPECT_TRUE(bar.consultantPane.IsWindowVisible());
  // A click on the history tab shows it until the next tick.
  ClickIn(session, bar, bar.tabs[0].rect);
  EXPECT_EQ(bar.model->Pane(), RightBarPane::History);
  session.Desk().Advance(31000);
  session.Desk().Pump();
  EXPECT_EQ(bar.model->Pane(), RightBarPane::Consultant);
}

TEST(HistoryWindow, ClicksUndoAndRedo) {
  Layers layers;  // the view's slots outlive the list
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(session.Ready());
  CBarRight& right = Bars().rightBar;
  CBarBottom& bottom = Bars().bottomBar;
  CChildDlgRecord& list = right.recordList;
  right.ShowHistoryPane();
  const CString shadow = list.context.Text("KYDlgRecordTip16");
  ASSERT_FALSE(shadow.IsEmpty());
  list.AddRecord(layers.Make(L"左" + shadow));
  list.AddRecord(layers.Make(L"右" + shadow));
  list.AddRecord(layers.Make(list.context.Text("KYDlgRecordTip08")));
  EXPECT_TRUE(Bars().HistoryHasRecords());
  // The left eye-shadow record's name: its pair expands and the left bar turns to eye shadow.
  ClickIn(session, list, list.history.rows[2].nameRect);
  EXPECT_EQ(list.history.selectedRecord, 1);
  EXPECT_EQ(session.Bar().currentFeature, kTabEyeShadow);
  EXPECT_TRUE(list.strengthSlider.IsWindowVisible());
  // The eye of the top record hides only that layer.
  ClickIn(session, list, list.history.rows[0].iconRect);
  EXPECT_EQ(layers.slots[2]->visible, 0);
  EXPECT_EQ(layers.slots[1]->visible, 1);
  bottom.DoAction(static_cast<unsigned>(BottomBarAction::Undo));
  EXPECT_EQ(list.history.visibleRecords.size(), 2u);
  bottom.DoAction(static_cast<unsigned>(BottomBarAction::Undo));
  EXPECT_TRUE(list.history.visibleRecords.empty());
  bottom.DoAction(static_cast<unsigned>(BottomBarAction::Redo));
  EXPECT_EQ(list.history.visibleRecords.size(), 2u);
  EXPECT_TRUE(bottom.IsUndoneRecord(list.context.Text("KYDlgRecordTip08")));
  bottom.DiscardRedo();
  EXPECT_EQ(layers.slots[2]->image, nullptr);
  // The clear button empties the list.
  ClickIn(session, list, list.clearButton.rect);
  EXPECT_TRUE(list.history.allRecords.empty());
  EXPECT_FALSE(Bars().HistoryHasRecords());
}

TEST(BottomBarWindow, ZoomButtonsStayWithinTheSliderRange) {
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(session.Ready());
  CKalyraView* view = session.Frame().view;
  ASSERT_NE(view, nullptr);
  CBarBottom& bottom = Bars().bottomBar;
  view->zoomPercent = 32;
  bottom.DoAction(static_cast<unsigned>(BottomBarAction::ZoomOut));
  EXPECT_EQ(view->zoomPercent, 30);
  EXPECT_EQ(bottom.zoomSlider.GetPos(), 30);
  view->zoomPercent = 398;
  bottom.DoAction(static_cast<unsigned>(BottomBarAction::ZoomIn));
  EXPECT_EQ(view->zoomPercent, 400);
  bottom.DoAction(static_cast<unsigned>(BottomBarAction::ZoomIn));
  EXPECT_EQ(view->zoomPercent, 400);
  bottom.DoAction(8);  // no such button
  bottom.DoAction(static_cast<unsigned>(BottomBarAction::CompareBeforeAfter));
  EXPECT_EQ(view->editMode, EditMode::Compare);
  bottom.DoAction(static_cast<unsigned>(BottomBarAction::CompareBeforeAfter));
  EXPECT_EQ(view->editMode, EditMode::Idle);
}

// A button lit under the pointer goes dark when the pointer leaves the bar, whatever the button did.
TEST(BottomBarWindow, AButtonsHoverPlateGoesWhenThePointerLeavesTheBar) {
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(session.Ready());
  CKalyraView* view = session.Frame().view;
  ASSERT_NE(view, nullptr);
  CBarBottom& bottom = Bars().bottomBar;
  const CRect compare = bottom.buttons[static_cast<int>(BottomBarAction::CompareBeforeAfter)].rect;
  auto lit = [&] { return FirstButtonAt(bottom.buttons, kBottomButtonCount, bottom.mousePoint) >= 0; };
  ClickIn(session, bottom, compare);  // compare on
  ClickIn(session, bottom, compare);  // and off
  EXPECT_EQ(view->editMode, EditMode::Idle);
  EXPECT_TRUE(lit());
  CRect r;
  view->GetClientRect(&r);
  POINT p = r.CenterPoint();
  view->ClientToScreen(&p);
  session.Desk().MoveTo(p.x, p.y);
  session.Desk().Pump();
  EXPECT_FALSE(lit());
}

// The wheel over the view zooms within the bottom bar's slider range and moves its slider.
TEST(BottomBarWindow, TheWheelOverTheViewMovesTheZoomSlider) {
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(session.Ready());
  CKalyraView* view = session.Frame().view;
  ASSERT_NE(view, nullptr);
  CBarBottom& bottom = Bars().bottomBar;
  CRect r;
  view->GetClientRect(&r);
  POINT p = r.CenterPoint();
  view->ClientToScreen(&p);
  session.Desk().MoveTo(p.x, p.y);
  session.Desk().Click(p.x, p.y);  // a click gives the view the focus, which the wheel goes to
  session.Desk().Pump();
  const int before = view->zoomPercent;
  session.Desk().Wheel(120);
  session.Desk().Pump();
  EXPECT_GT(view->zoomPercent, before);
  EXPECT_EQ(bottom.zoomSlider.GetPos(), view->zoomPercent);
  for (int i = 0; i < 60; ++i) session.Desk().Wheel(120);
  session.Desk().Pump();
  EXPECT_EQ(view->zoomPercent, bottom.zoomSlider.GetRangeMax());
}
