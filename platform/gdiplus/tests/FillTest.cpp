/*
 * Fills small bitmaps with solid and gradient brushes and checks single pixels against values
 * worked out by hand. A pixel is painted when its position lies in the half-open shape, and
 * partial alpha is blended over what is there. The last test changes transform and clip between a
 * save and a restore and reads the outcome from where the next fill lands.
 */
#include <gtest/gtest.h>

#include "platform/gdiplus/tests/TestImages.h"

using namespace Gdiplus;
using gfxtest::At;

TEST(Fill, ClearAndSolidRectanglesCoverPixelCentresInside) {
  Bitmap b(10, 10);
  Graphics g(&b);
  g.Clear(Color(255, 0, 0, 0));
  SolidBrush red(Color(255, 255, 0, 0));
  // Covers columns 2 to 5 and rows 3 to 4.
  g.FillRectangle(&red, 2, 3, 4, 2);
  EXPECT_EQ(At(b, 2, 3), 0xFFFF0000u);
  EXPECT_EQ(At(b, 5, 4), 0xFFFF0000u);
  EXPECT_EQ(At(b, 6, 4), 0xFF000000u);
  EXPECT_EQ(At(b, 5, 5), 0xFF000000u);
  // Fractional edges: centres 1..2 lie inside [0.6, 2.5).
  Bitmap c(5, 1);
  Graphics gc(&c);
  gc.FillRectangle(&red, 0.6f, 0.0f, 1.9f, 1.0f);
  EXPECT_EQ(At(c, 0, 0), 0u);
  EXPECT_EQ(At(c, 1, 0), 0xFFFF0000u);
  EXPECT_EQ(At(c, 2, 0), 0xFFFF0000u);
  EXPECT_EQ(At(c, 3, 0), 0u);
  // Half-transparent brush blends by the straight-alpha rule.
  SolidBrush half(Color(128, 0, 0, 255));
  g.FillRectangle(&half, 0, 0, 1, 1);
  // Blue is (255 * 128 + 127) / 255 = 128 = 0x80, and the opaque target stays opaque.
  EXPECT_EQ(At(b, 0, 0), 0xFF00007Fu + 1);
}

TEST(Fill, LinearGradientSpansTheRectangleAndTiles) {
  Bitmap b(12, 3);
  Graphics g(&b);
  // Red rises by 250 / 10 = 25 a pixel: about 125 at x = 5 and 225 at x = 9.
  LinearGradientBrush br(Rect(0, 0, 10, 3), Color(255, 0, 0, 0), Color(255, 250, 0, 0), 0.0f);
  g.FillRectangle(&br, 0, 0, 12, 3);
  auto red = [&](int x) { return int((At(b, x, 1) >> 16) & 0xFF); };
  EXPECT_LE(red(0), 2);
  EXPECT_NEAR(red(5), 125, 3);
  EXPECT_GE(red(9), 220);
  for (int x = 1; x < 10; ++x) EXPECT_GT(red(x), red(x - 1));
  // Beyond the rectangle the gradient starts again.
  EXPECT_LE(red(10), 2);
  EXPECT_NEAR(red(11), 25, 3);

  // 90 degrees runs downwards; flipped tiling mirrors instead of restarting.
  Bitmap v(1, 20);
  Graphics gv(&v);
  LinearGradientBrush down(RectF(0, 0, 1, 10), Color(255, 0, 0, 0), Color(255, 0, 0, 200), 90.0f);
  down.SetWrapMode(WrapModeTileFlipXY);
  gv.FillRectangle(&down, 0, 0, 1, 20);
  auto blue = [&](int y) { return int(At(v, 0, y) & 0xFF); };
  EXPECT_LT(blue(1), blue(8));
  // Row 11 is one past the fold at 10 and mirrors row 9.
  EXPECT_NEAR(blue(11), blue(9), 3);
  EXPECT_EQ(down.SetWrapMode(WrapModeClamp), InvalidParameter);

  // Two points: the colour lines are perpendicular to the line between them.
  LinearGradientBrush diag(Point(0, 0), Point(10, 10), Color(255, 0, 0, 0), Color(255, 0, 200, 0));
  // Both points project to the middle of the line, (7 + 3) / 20 = 0.5.
  EXPECT_EQ(diag.ColorAt(7, 3), diag.ColorAt(3, 7));
  EXPECT_EQ(diag.ColorAt(0, 0) & 0xFF00, 0u);
}

TEST(Fill, SaveRestoreBringsBackTransformAndClip) {
  Bitmap b(10, 10);
  Graphics g(&b);
  SolidBrush w(Color(255, 255, 255, 255));
  GraphicsState s = g.Save();
  g.TranslateTransform(5, 5);
  // Set after the move, so on the bitmap the clip covers 5 to 6 both ways.
  g.SetClip(Rect(0, 0, 2, 2));
  g.FillRectangle(&w, 0, 0, 10, 10);
  EXPECT_EQ(At(b, 6, 6), 0xFFFFFFFFu);
  EXPECT_EQ(At(b, 7, 7), 0u);
  ASSERT_EQ(g.Restore(s), Ok);
  // With the translation still active this would land at (5, 5).
  g.FillRectangle(&w, 0, 0, 1, 1);
  EXPECT_EQ(At(b, 0, 0), 0xFFFFFFFFu);
  Rect clip;
  g.GetClipBounds(&clip);
  EXPECT_TRUE(clip.Equals(Rect(0, 0, 10, 10)));
}
