// The bottom bar's layout and zoom steps, the right bar's layout and its idle timer on a fake clock.
#include <gtest/gtest.h>

#include "kalyra/bars/BottomBarModel.h"
#include "kalyra/bars/RightBarModel.h"

// The step comes first and the clamp second: 32 - 5 = 27 is raised to 30, and 398 + 5 = 403 is cut
// to 400. A zoom already out of range is pulled back too, so 20 zooms in to 30 and 900 zooms out
// to 400. An action that isn't a zoom returns the value unchanged.
TEST(BottomBarZoom, ButtonsStepByFiveInsideThirtyToFourHundred) {
  struct Case {
    int zoom;
    BottomBarAction action;
    int after;
  } cases[] = {
      {100, BottomBarAction::ZoomOut, 95},  {100, BottomBarAction::ZoomIn, 105}, {32, BottomBarAction::ZoomOut, 30},
      {30, BottomBarAction::ZoomOut, 30},   {398, BottomBarAction::ZoomIn, 400}, {400, BottomBarAction::ZoomIn, 400},
      {20, BottomBarAction::ZoomIn, 30},    {900, BottomBarAction::ZoomOut, 400}, {250, BottomBarAction::Undo, 250},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZoomAfter(c.zoom, c.action), c.after) << c.zoom << " action " << static_cast<unsigned>(c.action);
}

TEST(BottomBarLayout, SliderBetweenTheZoomButtonsAndLabelledButtonsRightAligned) {
  BottomBarSkinSizes sizes;
  sizes.track = {100, 6};
  sizes.thumbHeight = 14;
  sizes.button = {70, 24};
  const BottomBarLayout l = LayOutBottomBar(1000, sizes);
  EXPECT_EQ(l.slider, CRect(35, 6, 185, 22));
  EXPECT_EQ(l.buttons[0], CRect(9, 5, 34, 27));
  EXPECT_EQ(l.buttons[1], CRect(190, 5, 215, 27));
  EXPECT_EQ(l.buttons[2], CRect(222, 5, 247, 27));
  // Buttons from 3 on sit 80 apart, 70 wide plus a gap of 10, counted from the right edge: button
  // 3 spans 600 to 670, button 7 spans 920 to 990.
  for (int i = 3; i < kBottomButtonCount; ++i)
    EXPECT_EQ(l.buttons[i], CRect(1000 - (8 - i) * 80, 5, 1000 - (8 - i) * 80 + 70, 29)) << i;
  for (int i = 0; i < kBottomButtonCount; ++i) EXPECT_EQ(PressIgnoredInWholePhoto(i), i == 2 || i == 6 || i == 7);
  // Two presses of compare lead back to the idle mode.
  EXPECT_EQ(CompareToggle(EditMode::Idle), EditMode::Compare);
  EXPECT_EQ(CompareToggle(EditMode::Compare), EditMode::Idle);
}

TEST(RightBarLayout, TabsCentredAndPanesBelow) {
  const RightBarLayout l = LayOutRightBar(220, 700, SIZE{80, 28}, SIZE{90, 28});
  EXPECT_EQ(l.tabs[0], CRect(30, 5, 110, 33));
  EXPECT_EQ(l.tabs[1], CRect(110, 5, 200, 33));
  // The record list and the consultant pane both start at row 36 and overlap, which works because
  // the bar has one current pane at a time.
  EXPECT_EQ(l.recordList, CRect(0, 36, 220, 536));
  EXPECT_EQ(l.indexPane, CRect(1, 540, 220, 695));
  EXPECT_EQ(l.consultantPane, CRect(1, 36, 220, 700));
}

TEST(RightBarTimer, FallsBackToTheConsultantWhenIdle) {
  // Steps on one fake clock: advance by ms, then an action; the pane and interval after it.
  enum Act { kNone, kMakeup, kHistoryTab, kConsultantTab, kBadPane };
  struct Step {
    std::uint64_t advance;
    Act act;
    RightBarPane pane;
    // Falling back to the consultant doesn't restore the 4000 ms interval; it stays at 30000 once
    // makeup has been applied.
    unsigned interval;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"start on the consultant", {{0, kNone, RightBarPane::Consultant, 4000}, {4000, kNone, RightBarPane::Consultant, 4000}}},
      {"makeup then thirty idle seconds",
       {{100, kMakeup, RightBarPane::History, 30000}, {29999, kNone, RightBarPane::History, 30000},
        {1, kNone, RightBarPane::Consultant, 30000}}},
      {"a second action re-arms the timer",
       {{0, kMakeup, RightBarPane::History, 30000}, {20000, kMakeup, RightBarPane::History, 30000},
        {20000, kNone, RightBarPane::History, 30000}, {10000, kNone, RightBarPane::Consultant, 30000}}},
      {"history tab by hand lasts until the next tick",
       {{1000, kHistoryTab, RightBarPane::History, 4000}, {2999, kNone, RightBarPane::History, 4000},
        {1, kNone, RightBarPane::Consultant, 4000}}},
      {"consultant tab and bad panes",
       {{0, kMakeup, RightBarPane::History, 30000}, {0, kConsultantTab, RightBarPane::Consultant, 30000},
        {0, kBadPane, RightBarPane::Consultant, 30000}}},
  };
  for (const Case& c : cases) {
    // Each case gets its own clock and bar, so no pane or interval carries over.
    platform::win::FakeClock clock;
    RightBarModel bar(clock);
    for (const Step& s : c.steps) {
      clock.Advance(s.advance);
      // Polling before the action lets a tick that is already due take effect first, so it can't
      // undo the pane this step opens.
      bar.Poll();
      if (s.act == kMakeup) bar.ShowHistoryPane();
      // Opening a tab by hand doesn't restart the timer: opened at 1000, history is gone at 4000,
      // after 2999 + 1 ms more.
      if (s.act == kHistoryTab) {
        EXPECT_TRUE(bar.ShowPane(0));
      }
      if (s.act == kConsultantTab) {
        EXPECT_TRUE(bar.ShowPane(1));
      }
      // An unknown pane number is refused, and the pane and interval stay as they were.
      if (s.act == kBadPane) {
        EXPECT_FALSE(bar.ShowPane(2));
      }
      EXPECT_EQ(bar.Pane(), s.pane) << c.what;
      EXPECT_EQ(bar.Interval(), s.interval) << c.what;
    }
  }
}
