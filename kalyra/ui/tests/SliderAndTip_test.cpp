/*
 * Checks the pure geometry of the slider and the tip bubble with worked pixel values. The slider
 * tests build a model, lay out its groove and knob, and then go both ways between position and
 * pixels, including label text, the filled part and empty ranges. The tip tests derive line count,
 * window size and inner rectangles from the text and font figures, and end with the pieces that
 * make up a rounded rectangle.
 */
#include <gtest/gtest.h>
#include "kalyra/ui/SliderModel.h"
#include "kalyra/ui/TipLayout.h"

namespace {

// A groove of 146 x 6 and a knob of 12 x 14, as the panels' skins have them.
SliderModel Slider(int orientation, int labelMode, int width, int height) {
  SliderModel m;
  m.orientation = orientation;
  m.labelMode = labelMode;
  m.width = width;
  m.height = height;
  // The groove picture is turned for a vertical slider, while the knob keeps its 12 x 14 size in
  // both directions.
  m.trackImageW = orientation == 2 ? 6 : 146;
  m.trackImageH = orientation == 2 ? 146 : 6;
  m.thumbW = 12;
  m.thumbH = 14;
  m.rangeMin = 0;
  m.rangeMax = 100;
  m.pos = 50;
  // The groove has to be laid out first, because the knob is placed along trackRect from the range
  // and position set above.
  m.LayoutTrack();
  m.PlaceThumb();
  return m;
}

// The groove stops 8 pixels from the ends when horizontal and 9 when vertical; a label shortens
// its far end and starts the same distance beyond it. In mode 1 the groove runs from 8 to 165, so
// position 50 puts the knob's centre at 8 + 78 = 86 and its left edge at 80.
TEST(SliderLayout, TrackThumbAndLabelForEveryLabelMode) {
  struct Case {
    int orientation, labelMode;
    CRect track, thumb;
    CPoint label;
  } cases[] = {
      {1, 0, CRect(8, 7, 192, 13), CRect(94, 3, 106, 17), CPoint(200, 4)},
      {1, 1, CRect(8, 7, 165, 13), CRect(80, 3, 92, 17), CPoint(173, 4)},
      {1, 2, CRect(8, 7, 156, 13), CRect(76, 3, 88, 17), CPoint(164, 4)},
      {1, 3, CRect(8, 7, 156, 13), CRect(76, 3, 88, 17), CPoint(164, 4)},
      {2, 0, CRect(7, 9, 13, 191), CRect(4, 93, 16, 107), CPoint(-4, 200)},
      {2, 1, CRect(7, 9, 13, 174), CRect(4, 84, 16, 98), CPoint(2, 183)},
      {2, 2, CRect(7, 9, 13, 174), CRect(4, 84, 16, 98), CPoint(-4, 183)},
      {2, 3, CRect(7, 9, 13, 174), CRect(4, 84, 16, 98), CPoint(-5, 183)},
  };
  for (const Case& c : cases) {
    const SliderModel m = c.orientation == 1 ? Slider(1, c.labelMode, 200, 20) : Slider(2, c.labelMode, 20, 200);
    EXPECT_EQ(m.trackRect, c.track) << c.orientation << " mode " << c.labelMode;
    EXPECT_EQ(m.thumbRect, c.thumb) << c.orientation << " mode " << c.labelMode;
    // Mode 0 has an empty label, so its origin is not checked.
    if (c.labelMode) {
      EXPECT_EQ(m.LabelOrigin(), c.label) << c.orientation << " mode " << c.labelMode;
    }
  }
}

TEST(SliderLayout, TheGrooveIsNoThickerThanTheControl) {
  SliderModel m = Slider(1, 0, 200, 20);
  m.trackImageH = 30;
  // A changed image size takes effect only when the groove is laid out again. The 30-pixel picture
  // is cut to the control's 20 and starts at 0, not at a negative top.
  m.LayoutTrack();
  EXPECT_EQ(m.trackRect.Height(), 20);
  EXPECT_EQ(m.trackRect.top, 0);
}

TEST(SliderLayout, LabelsAndTheFilledPart) {
  SliderModel m = Slider(1, 2, 200, 20);
  struct Case {
    int mode, pos;
    std::wstring text;
  } cases[] = {{0, 100, L""}, {1, 100, L"100"}, {2, 100, L"100%"}, {3, 100, L"100°"}, {2, 0, L"0%"}, {1, -5, L"-5"}};
  for (const Case& c : cases) {
    m.labelMode = c.mode;
    m.pos = c.pos;
    EXPECT_EQ(m.Label().str(), c.text);
  }
  m = Slider(1, 0, 200, 20);
  EXPECT_EQ(m.FilledRect(), CRect(8, 7, 100, 13));  // up to the knob's centre
  m = Slider(2, 0, 20, 200);
  EXPECT_EQ(m.FilledRect(), CRect(7, 100, 13, 191));  // from the knob's centre down
}

// Pixel 101 gives (101 - 8) * 100 / 184 = 50.5, which truncates to 50. Points beyond either end of
// the groove give the nearest limit. A vertical slider counts upwards from the bottom.
TEST(SliderValue, FromThePointerTruncatedAndClamped) {
  const SliderModel h = Slider(1, 0, 200, 20);  // groove 8 .. 192
  const SliderModel v = Slider(2, 0, 20, 200);  // groove 9 .. 191 (bottom is the low end)
  struct Case {
    const SliderModel* m;
    CPoint p;
    int value;
  } cases[] = {
      {&h, {8, 10}, 0},   {&h, {192, 10}, 100}, {&h, {100, 10}, 50}, {&h, {101, 10}, 50},
      {&h, {0, 10}, 0},   {&h, {300, 10}, 100}, {&v, {10, 191}, 0},  {&v, {10, 9}, 100},
      {&v, {10, 100}, 50}, {&v, {10, 250}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.m->PosFromPoint(c.p), c.value) << c.p.x << "," << c.p.y;
}

TEST(SliderValue, DegenerateRangesAndGroovesStayInRange) {
  SliderModel m = Slider(1, 0, 200, 20);
  m.rangeMin = m.rangeMax = 7;
  m.pos = 7;
  m.PlaceThumb();  // no division by an empty range
  // With an empty range the knob sits at the low end: the groove starts at 8 and half the knob is
  // 6.
  EXPECT_EQ(m.thumbRect.left, 8 - 6);
  EXPECT_EQ(m.PosFromPoint(CPoint(150, 10)), 7);
  m = Slider(1, 0, 16, 20);  // a groove of no length
  // A minimum of 1 shows that a groove without length returns rangeMin and not simply 0.
  m.rangeMin = 1;
  EXPECT_EQ(m.trackRect.Width(), 0);
  EXPECT_EQ(m.PosFromPoint(CPoint(10, 10)), 1);
}

// The row at 17 counts, although a CRect leaves out its bottom edge. The horizontal position plays
// no part, so presses at both ends of the groove are tried.
TEST(SliderPress, CountsOnlyAtTheKnobsHeight) {
  const SliderModel m = Slider(1, 0, 200, 20);  // knob rows 3 .. 17
  const std::pair<int, bool> cases[] = {{2, false}, {3, true}, {10, true}, {17, true}, {18, false}};
  for (const auto& [y, in] : cases) {
    EXPECT_EQ(m.InKnobBand(CPoint(5, y)), in) << y;
    EXPECT_EQ(m.InKnobBand(CPoint(190, y)), in) << y;
  }
}

// Eight spaces go before the text, and the total is divided by 15 without rounding up, with at
// least one line: 36 + 8 = 44 gives 2 and 37 + 8 = 45 gives 3. Each line adds 17 pixels to a fixed
// 56.
TEST(TipLayoutTable, LinesSizeAndPlacement) {
  struct Case {
    std::wstring text;
    int lines, height;
  } cases[] = {
      {L"1234567", 1, 17 + 56},                 // 15 characters with the indent: one line
      {L"123456", 1, 17 + 56},                  // 14: still one line
      {std::wstring(22, L'字'), 2, 2 * 17 + 56},  // 30 / 15
      {std::wstring(36, L'字'), 2, 2 * 17 + 56},  // 44 / 15
      {std::wstring(37, L'字'), 3, 3 * 17 + 56},
  };
  for (const Case& c : cases) {
    const TipLayout t = LayoutTip(c.text.c_str(), 300, 200, 16, 12);
    EXPECT_EQ(t.lines, c.lines) << c.text.size();
    EXPECT_EQ(t.height, c.height) << c.text.size();
    EXPECT_EQ(t.width, 258) << "the width does not depend on the text";
    EXPECT_EQ(t.windowPos, CPoint(300, 160)) << "the tail's tip (0, 40) lands on the point";
    EXPECT_EQ(t.text.str(), L"        " + c.text);
  }
  // The window is 258 x 73 here. The text rectangle is the bubble inset by 10 on each side, and
  // the link shares its bottom edge at 61.
  const TipLayout t = LayoutTip(L"眼影", 0, 0, 16, 12);
  EXPECT_EQ(t.bubbleRect, CRect(20, 1, 255, 71));
  EXPECT_EQ(t.linkRect, CRect(97, 41, 177, 61));
  EXPECT_EQ(t.textRect, CRect(30, 11, 245, 61));
  EXPECT_EQ(LayoutTip(L"x", 0, 0, 20, 15).width, 16 * 15 + 66);  // the width follows the font size
}

// The input is left, top, width and height, so the far edges are 300 and 170. The lower right fill
// pie starts 14 pixels before both: 286 and 156.
TEST(TipLayoutTable, RoundedRectangleRecipe) {
  const RoundedRectPieces r = RoundedRect(100, 50, 200, 120);
  EXPECT_EQ(r.outline[0], CRect(105, 50, 295, 170));
  EXPECT_EQ(r.outline[2], CRect(295, 55, 300, 165));
  EXPECT_EQ(r.fill[1], CRect(100, 53, 107, 163));
  EXPECT_EQ(r.fillPies[1].x, 286);
  EXPECT_EQ(r.fillPies[1].y, 156);
  EXPECT_EQ(r.outlinePies[2].start, 270.0f);
}

}  // namespace
