/*
 * Checks the integer arithmetic that places an image in a view: fitting, zooming, centring, point
 * mapping, hit testing and dragging. Each test compares literal inputs with exact pixels, so a
 * change in truncation or at an edge shows up as a failure. The zoom test also measures its result
 * through ImageToViewPoint, so an error in that mapping can fail two tests.
 */
#include "foundation/imaging/ViewGeometry.h"

#include <gtest/gtest.h>

namespace {

// An image larger than the area keeps an 8 pixel margin on the limiting side: 800 wide becomes
// 384, so 600 high becomes 288 and the top is (400 - 288) / 2 = 56. One that fits gets no margin.
TEST(ViewGeometry, FitImageRect) {
  struct Case {
    CRect area;
    int iw, ih;
    CRect expected;
  } cases[] = {
      {{0, 0, 400, 400}, 800, 600, {8, 56, 392, 344}},     // the width limits
      {{0, 0, 400, 400}, 100, 50, {150, 175, 250, 225}},   // fits: 1:1, centred
      {{0, 0, 400, 400}, 600, 800, {56, 8, 344, 392}},     // the height limits
      {{100, 50, 500, 450}, 800, 600, {8, 56, 392, 344}},  // own coordinates
      {{0, 0, 70, 85}, 70, 85, {0, 0, 70, 85}},            // exactly the area
      {{0, 0, 400, 300}, 400, 300, {0, 0, 400, 300}},
      {{0, 0, 400, 400}, 0, 50, {0, 0, 0, 0}},             // no image
      {{0, 0, 0, 400}, 100, 50, {0, 0, 0, 0}},             // no area
  };
  for (const Case& c : cases) {
    const CRect r = FitImageRect(c.area, c.iw, c.ih);
    EXPECT_EQ(r, c.expected) << c.iw << "x" << c.ih << " -> " << r.left << "," << r.top << ","
                             << r.right << "," << r.bottom;
  }
}

TEST(ViewGeometry, ZoomKeepsTheImagePointInPlace) {
  const CRect display(100, 50, 500, 350);  // a 800 x 600 image at 50 %
  const CRect client(0, 0, 1000, 800);
  // The image centre stays the centre.
  const CRect centred = ZoomRectAboutImagePoint(display, client, 800, 600, 400, 300, 100);
  // Image point (400, 300) lies at (300, 200) in the view at 50 %; at 100 % the left edge is 300 -
  // 400 = -100. The result may reach outside the client.
  EXPECT_EQ(centred, CRect(-100, -100, 700, 500));
  EXPECT_EQ(centred.CenterPoint(), display.CenterPoint());
  // Another point: its screen position is kept up to truncation.
  const int px = 100, py = 500;
  const CRect zoomed = ZoomRectAboutImagePoint(display, client, 800, 600, px, py, 200);
  EXPECT_EQ(zoomed.Width(), 1600);
  EXPECT_EQ(zoomed.Height(), 1200);
  const CPoint before = ImageToViewPoint(px, py, display.left, display.top, 50);
  const CPoint after = ImageToViewPoint(px, py, zoomed.left, zoomed.top, 200);
  EXPECT_NEAR(after.x, before.x, 1);
  EXPECT_NEAR(after.y, before.y, 1);
  // No image: the rectangle stays.
  EXPECT_EQ(ZoomRectAboutImagePoint(display, client, 0, 0, 1, 1, 100), display);
}

TEST(ViewGeometry, CenterZoomedRect) {
  EXPECT_EQ(CenterZoomedRect(CRect(0, 0, 400, 300), CRect(), 800, 600, 25),
            CRect(100, 75, 300, 225));
  // The spare 1 and 11 pixels halve to 0 and 5, so the odd pixel falls to the right and bottom.
  EXPECT_EQ(CenterZoomedRect(CRect(10, 10, 21, 31), CRect(1, 2, 3, 4), 100, 100, 10),
            CRect(10, 15, 20, 25));
}

TEST(ViewGeometry, PointMapping) {
  EXPECT_EQ(ViewToImagePoint(101 + 30, 11 + 40, 30, 40, 50), CPoint(202, 22));
  // 203 at 50 % truncates to 101, which maps back to 202: the two mappings are not exact inverses.
  EXPECT_EQ(ImageToViewPoint(203, 22, 30, 40, 50), CPoint(30 + 101, 40 + 11));
  EXPECT_EQ(ViewToImagePoint(-7, -9, 0, 0, 200), CPoint(-3, -4));  // toward zero
  EXPECT_EQ(ImageToViewPoint(-3, 7, 5, 5, 150), CPoint(1, 15));
  EXPECT_EQ(ViewToImagePoint(50, 60, 10, 10, 0), CPoint(0, 0));  // no zoom: no division
}

// The range is half-open: with centre 10 and distance 3, 7 to 12 is near and 13 is not.
TEST(ViewGeometry, IsPointNear) {
  struct Case {
    int px, py;
    bool near;
  } cases[] = {{13, 10, false}, {7, 10, true}, {12, 12, true}, {10, 13, false},
               {10, 7, true},    {6, 10, false}, {10, 10, true}};
  for (const Case& c : cases) EXPECT_EQ(IsPointNear(10, 10, 3, c.px, c.py), c.near) << c.px << "," << c.py;
}

// The rectangle moves by the difference of the two points. Only the result must lie strictly
// inside the bounds; otherwise the whole move is refused, not clamped.
TEST(ViewGeometry, MoveRectInside) {
  const CRect bounds(0, 0, 100, 100);
  const CRect touching(0, 10, 20, 30);
  EXPECT_EQ(MoveRectInside(touching, 5, 5, 10, 5, bounds), CRect(5, 10, 25, 30));
  const CRect inside(10, 10, 30, 30);
  EXPECT_EQ(MoveRectInside(inside, 50, 50, 40, 50, bounds), inside);  // left would equal 0
  EXPECT_EQ(MoveRectInside(inside, 0, 0, 9, 9, bounds), CRect(19, 19, 39, 39));
  EXPECT_EQ(MoveRectInside(inside, 0, 0, 70, 0, bounds), inside);  // right would equal 100
  EXPECT_EQ(MoveRectInside(inside, 0, 0, 69, -9, bounds), CRect(79, 1, 99, 21));
}

}  // namespace
