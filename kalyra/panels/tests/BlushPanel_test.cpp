// The blush panel without a window: the angle dial's directions, the shapes kept per template and
// the default angle on its slider.
#include <gtest/gtest.h>

#include "kalyra/panels/CChildDlgSaiHong.h"

namespace {

TEST(BlushPanel, DialAngleInEveryOctant) {
  struct Case {
    int dx, dy, angle;
  };
  const Case cases[] = {
      {10, 0, 0},    {10, 10, 45},   {0, 10, 90},     {-10, 10, 134}, {-10, 0, 180},
      {-10, -10, 225}, {0, -10, 270}, {10, -10, 314},  {100, -1, 359},  // just above the positive x axis
      {30, 10, 18},  {-30, 10, 161}, {-30, -10, 198}, {30, -10, 341},
  };
  // -45 and 315 degrees come out a hair short (pi taken to ten places) and truncate down.
  for (const Case& c : cases) EXPECT_EQ(BlushDialAngle(c.dx, c.dy, 77), c.angle) << c.dx << " " << c.dy;
  // The centre has no direction: the slider keeps its value.
  EXPECT_EQ(BlushDialAngle(0, 0, 77), 77);
}

TEST(BlushPanel, ShapesAreKeptPerTemplate) {
  OwnProgramContext own;
  CChildDlgSaiHong panel{own.context};
  const std::vector<POINT> a = {{1, 2}, {3, 4}, {5, 6}}, b = {{7, 8}, {9, 10}, {11, 12}, {13, 14}};
  panel.SetBlushShape(a, b, 3);
  EXPECT_EQ(panel.savedShapes[3][0], a);
  EXPECT_EQ(panel.savedShapes[3][1], b);
  for (int n : {0, 2, 4, 10}) EXPECT_TRUE(panel.savedShapes[static_cast<size_t>(n)][0].empty()) << n;
  for (int bad : {-1, 11, 1000}) panel.SetBlushShape(b, a, bad);  // stores nothing
  EXPECT_EQ(panel.savedShapes[3][0], a);
  // An empty first list leaves the template without a shape (it is computed again).
  panel.SetBlushShape({}, b, 3);
  EXPECT_TRUE(panel.savedShapes[3][0].empty());
  panel.SetBlushShape(a, b, 10);
  panel.ClearSavedShapes();
  EXPECT_TRUE(panel.savedShapes[10][0].empty() && panel.savedShapes[10][1].empty());
}

TEST(BlushPanel, DefaultAngleGoesOnTheSliderWithinItsRange) {
  OwnProgramContext own;
  CChildDlgSaiHong panel{own.context};
  struct Case {
    int angle, slider;
  };
  for (const Case& c : {Case{12, 12}, Case{-7, 0}, Case{400, 360}}) {
    panel.SetDefaultAngle(c.angle);
    EXPECT_EQ(panel.defaultAngle, c.angle);
    EXPECT_EQ(panel.angleSlider.GetPos(), c.slider);
  }
  EXPECT_EQ(panel.colorMode, BlushFill::Single);
  EXPECT_EQ(panel.dialImage, nullptr);
}

}  // namespace
