// The top and bottom bars' right-aligned buttons: where the skin's buttons fit they sit as the
// layout places them; in a bar too narrow for them (the frame at its smallest with wide side bars)
// they stay clear of the slider and of each other, all inside the bar.
#include <gtest/gtest.h>

#include "kalyra/bars/BottomBarModel.h"
#include "kalyra/bars/ButtonRow.h"
#include "kalyra/bars/TopBarModel.h"

namespace {

// The sizes of the skin the program ships.
TopBarSkinSizes TopSizes() {
  TopBarSkinSizes s;
  s.track = {146, 6};
  s.thumbHeight = 14;
  s.button = {96, 26};
  return s;
}

BottomBarSkinSizes BottomSizes() {
  BottomBarSkinSizes s;
  s.track = {146, 6};
  s.thumbHeight = 14;
  s.button = {80, 24};
  return s;
}

void ExpectRowClear(const CRect* buttons, int count, const CRect& leftOfRow, int cx, int width) {
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(testing::Message() << "bar width " << cx << ", button " << i);
    EXPECT_GT(buttons[i].left, leftOfRow.right);
    EXPECT_LE(buttons[i].right, cx);
    EXPECT_GT(buttons[i].Width(), 0);
    if (i > 0) {
      EXPECT_GT(buttons[i].left, buttons[i - 1].right);
    }
  }
  // The last button ends where it does when they fit, or short of the bar's edge.
  EXPECT_LE(buttons[count - 1].right, cx - 1) << width;
}

}  // namespace

TEST(BarButtonRows, TopBarToolsRightAlignedWhenTheyFitElseClearOfTheSlider) {
  for (int cx : {1000, 700, 694, 560, 480}) {
    const TopBarLayout l = LayOutTopBar(cx, TopSizes());
    EXPECT_EQ(l.slider, CRect(70, 4, 266, 20));
    ExpectRowClear(l.buttons, kTopBarToolCount, l.slider, cx, 96);
    if (cx - 4 * 106 >= l.slider.right + 4) {
      for (int i = 0; i < kTopBarToolCount; ++i)
        EXPECT_EQ(l.buttons[i], CRect(cx - (4 - i) * 106, 3, cx - (4 - i) * 106 + 96, 29)) << cx << " " << i;
    } else {
      // Narrower, but still wide enough for an icon and a four-letter label.
      EXPECT_GE(l.buttons[0].Width(), (cx - 270) / 4 - 10) << cx;
    }
  }
}

TEST(BarButtonRows, BottomBarLabelledButtonsRightAlignedWhenTheyFitElseClearOfTheZoomButtons) {
  for (int cx : {1000, 760, 749, 560, 400}) {
    const BottomBarLayout l = LayOutBottomBar(cx, BottomSizes());
    EXPECT_EQ(l.buttons[2], CRect(268, 5, 293, 27));
    ExpectRowClear(l.buttons + 3, kBottomButtonCount - 3, l.buttons[2], cx, 80);
    if (cx - 5 * 90 >= l.buttons[2].right + 6) {
      for (int i = 3; i < kBottomButtonCount; ++i)
        EXPECT_EQ(l.buttons[i], CRect(cx - (8 - i) * 90, 5, cx - (8 - i) * 90 + 80, 29)) << cx << " " << i;
    }
  }
}

TEST(BarButtonRows, NoRoomAtAllKeepsTheSkinLayout) {
  // A bar not even as wide as its left part: nothing sensible to share, the buttons stay as placed.
  const ButtonRow row = FitButtonRow(100, 150, 4, 96, 10);
  EXPECT_EQ(row.first, 100 - 4 * 106);
  EXPECT_EQ(row.step, 106);
  EXPECT_EQ(row.width, 96);
  EXPECT_EQ(FitButtonRow(100, 50, 0, 96, 10).width, 0);
}
