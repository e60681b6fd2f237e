/*
 * Each test draws into a small in-memory bitmap and reads single pixels back, so a result can be
 * checked without a window. A new bitmap starts with alpha 0 throughout, which is why non-zero
 * alpha means "drawn" here. The expected values follow from geometry: filled areas include their
 * left and top edges and exclude the right and bottom ones, while softened edges are tested by
 * ranges and not exact values.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdiplus/tests/TestImages.h"

using namespace Gdiplus;
using gfxtest::At;

namespace {
int Alpha(Bitmap& b, int x, int y) { return static_cast<int>(At(b, x, y) >> 24); }
// Counts a pixel of any non-zero alpha as one, so the total is an area only when drawing was
// unsmoothed.
int CountDrawn(Bitmap& b) {
  int n = 0;
  for (int y = 0; y < static_cast<int>(b.GetHeight()); ++y)
    for (int x = 0; x < static_cast<int>(b.GetWidth()); ++x) n += Alpha(b, x, y) != 0;
  return n;
}
}  // namespace

TEST(Shapes, FillPathWithoutSmoothingCoversPixelCentres) {
  Bitmap b(20, 20);
  Graphics g(&b);
  SolidBrush red(Color(255, 255, 0, 0));
  GraphicsPath p;
  p.AddRectangle(Rect(2, 3, 10, 5));
  ASSERT_EQ(g.FillPath(&red, &p), Ok);
  // 10 x 5 pixels: columns 2 to 11 and rows 3 to 7, so (11, 7) is the last one filled and (12, 7)
  // is already outside.
  EXPECT_EQ(CountDrawn(b), 50);
  EXPECT_EQ(At(b, 2, 3), 0xFFFF0000u);
  EXPECT_EQ(At(b, 11, 7), 0xFFFF0000u);
  EXPECT_EQ(At(b, 12, 7), 0u);
}

TEST(Shapes, AntiAliasedEllipseHasSoftEdgesAndSolidInside) {
  Bitmap b(40, 40);
  Graphics g(&b);
  g.SetSmoothingMode(SmoothingModeHighQuality);
  SolidBrush c(Color(255, 10, 200, 30));
  g.FillEllipse(&c, 5, 5, 30, 30);
  EXPECT_EQ(At(b, 20, 20), 0xFF0AC81Eu);
  EXPECT_EQ(Alpha(b, 1, 1), 0);
  int partial = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const int a = Alpha(b, x, y);
      partial += a > 0 && a < 255;
      // Colour stays the brush's at every coverage (straight alpha).
      if (a > 0) {
        EXPECT_EQ(At(b, x, y) & 0xFFFFFF, 0x0AC81Eu);
      }
    }
  EXPECT_GT(partial, 20);
  // Without smoothing every pixel is all or nothing.
  Bitmap n(40, 40);
  Graphics gn(&n);
  gn.FillEllipse(&c, 5, 5, 30, 30);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) EXPECT_TRUE(Alpha(n, x, y) == 0 || Alpha(n, x, y) == 255);
  // A circle of radius 15 covers about 707 pixels; the 30 allow for how the rim falls on pixel
  // centres.
  EXPECT_NEAR(CountDrawn(n), 3.14159 * 15 * 15, 30);
}

TEST(Shapes, PensLinesDashesAndCurves) {
  Bitmap b(60, 20);
  Graphics g(&b);
  // Three pixels wide and centred on row 10, the line takes rows 9 to 11.
  Pen pen(Color(255, 0, 0, 255), 3.0f);
  g.DrawLine(&pen, 5, 10, 55, 10);
  EXPECT_EQ(Alpha(b, 30, 10), 255);
  EXPECT_EQ(Alpha(b, 30, 9), 255);
  EXPECT_EQ(Alpha(b, 30, 11), 255);
  EXPECT_EQ(Alpha(b, 30, 13), 0);

  Bitmap d(60, 5);
  Graphics gd(&d);
  Pen dashed(Color(255, 0, 0, 0), 2.0f);
  dashed.SetDashStyle(DashStyleDash);
  gd.DrawLine(&dashed, 0, 2, 60, 2);
  int runs = 0;
  // Counts steps from clear to drawn. The dash that begins at x = 0 has no pixel before it and is
  // not counted.
  for (int x = 1; x < 60; ++x) runs += Alpha(d, x, 2) != 0 && Alpha(d, x - 1, 2) == 0;
  EXPECT_GE(runs, 5);  // 6 + 2 pixels per dash period

  Bitmap c(100, 120);
  Graphics gc(&c);
  gc.SetSmoothingMode(SmoothingModeAntiAlias);
  const Point pts[4] = {{10, 10}, {50, 80}, {90, 20}, {60, 110}};
  Pen thin(Color(255, 0, 0, 0), 1.0f);
  ASSERT_EQ(gc.DrawCurve(&thin, pts, 4), Ok);
  // The curve has to pass through its points, not merely near them; the limit is below 255 because
  // a smoothed thin line can share its coverage between neighbouring pixels.
  for (const auto& p : pts) EXPECT_GT(Alpha(c, p.X, p.Y), 100) << p.X;
  ASSERT_EQ(gc.DrawClosedCurve(&thin, pts, 4), Ok);
  EXPECT_EQ(gc.DrawCurve(&thin, pts, 1), InvalidParameter);
}

TEST(Shapes, FillRegionAndRegionClipsAreExact) {
  GraphicsPath p;
  p.AddEllipse(10, 10, 50, 40);
  Region r(&p);
  r.Exclude(Rect(30, 25, 8, 8));
  Bitmap b(70, 60);
  Graphics g(&b);
  SolidBrush w(Color(255, 255, 255, 255));
  g.SetSmoothingMode(SmoothingModeAntiAlias);  // regions ignore smoothing
  ASSERT_EQ(g.FillRegion(&w, &r), Ok);
  // Compared in both directions: a visible point must be opaque, and a point outside or in the
  // excluded square must not be.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 70; ++x) ASSERT_EQ(Alpha(b, x, y) == 255, r.IsVisible(x, y) != 0) << x << "," << y;

  Bitmap c(70, 60);
  Graphics gc(&c);
  gc.SetClip(&r);
  gc.FillRectangle(&w, 0, 0, 70, 60);
  // Filling a rectangle through the region as clip has to give the same bytes as filling the
  // region itself.
  EXPECT_EQ(std::memcmp(b.PixelBytes(), c.PixelBytes(), 70 * 60 * 4), 0);
  gc.ResetClip();
  Region hole(Rect(0, 0, 35, 60));
  gc.ExcludeClip(&hole);
  SolidBrush red(Color(255, 255, 0, 0));
  gc.FillRectangle(&red, 0, 0, 70, 60);
  // Row 5 lies above the ellipse, which starts at 10, so the earlier white fill left this pixel
  // empty too.
  EXPECT_EQ(At(c, 34, 5), 0u);
  EXPECT_EQ(At(c, 35, 5), 0xFFFF0000u);
  Region back;
  gc.GetClip(&back);
  EXPECT_FALSE(back.IsVisible(34, 5));
  EXPECT_TRUE(back.IsVisible(35, 5));

  // Under a transform the region moves with the world.
  Bitmap t(70, 60);
  Graphics gt(&t);
  gt.TranslateTransform(5, 3);
  gt.FillRegion(&w, &r);
  // Region point (35, 15) lands at (40, 18) after the shift by (5, 3).
  EXPECT_EQ(Alpha(t, 35 + 5, 15 + 3), 255);
  EXPECT_EQ(Alpha(t, 34 + 5, 30 + 3), 0);  // inside the excluded square
}

TEST(Shapes, RotatedRectangleAndGradientPath) {
  Bitmap b(40, 40);
  Graphics g(&b);
  g.TranslateTransform(20, 20);
  g.RotateTransform(45);
  SolidBrush k(Color(255, 0, 0, 0));
  g.FillRectangle(&k, -10, -10, 20, 20);
  EXPECT_EQ(Alpha(b, 20, 20), 255);
  // Half the diagonal of the 20 pixel square is about 14.1, so the top corner reaches y = 5.9.
  EXPECT_EQ(Alpha(b, 20, 6), 255);   // a corner now points up
  EXPECT_EQ(Alpha(b, 9, 9), 0);     // the old corner is empty

  Bitmap c(30, 10);
  Graphics gc(&c);
  LinearGradientBrush grad(Point(0, 0), Point(30, 0), Color(255, 0, 0, 0), Color(255, 0, 0, 240));
  GraphicsPath p;
  p.AddRectangle(Rect(0, 0, 30, 10));
  gc.FillPath(&grad, &p);
  EXPECT_LT(At(c, 2, 5) & 0xFF, At(c, 27, 5) & 0xFF);
}
