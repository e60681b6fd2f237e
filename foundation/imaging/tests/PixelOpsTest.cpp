/*
 * Checks three helpers on small GDI+ bitmaps: reading a pixel as a packed colour, recolouring a
 * bitmap under its existing alpha, and writing one bitmap's scaled alpha into another. The tests
 * set up pixels with SetPixel and judge the results mostly through GetPixel, so each helper is
 * compared with GDI+'s own view of the bitmap.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/imaging/PixelOps.h"
#include "platform/gdiplus/Gdiplus.h"

using namespace Gdiplus;

TEST(PixelOps, GetPixelColorPacksRedLowAndAnswersZeroOutside) {
  Bitmap b(3, 2);
  b.SetPixel(2, 1, Color(10, 0x11, 0x22, 0x33));
  // Red 0x11 lands in the low byte and blue 0x33 in the third; the alpha of 10 is dropped.
  EXPECT_EQ(GetPixelColor(&b, 2, 1), 0x332211u);
  const int outside[][2] = {{3, 0}, {-1, 0}, {0, 2}, {0, -1}};
  for (const auto& p : outside) EXPECT_EQ(GetPixelColor(&b, p[0], p[1]), 0u) << p[0] << "," << p[1];
  // Outside needs no lock: it answers even while the bitmap is locked elsewhere.
  BitmapData d;
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &d), Ok);
  EXPECT_EQ(GetPixelColor(&b, 3, 0), 0u);
  b.UnlockBits(&d);
}

TEST(PixelOps, FillBitmapColorKeepsEveryAlpha) {
  Bitmap b(4, 1);
  const BYTE alphas[4] = {0, 1, 128, 255};
  for (int x = 0; x < 4; ++x) b.SetPixel(x, 0, Color(alphas[x], 9, 9, 9));
  FillBitmapColor(&b, 200, 100, 50);
  for (int x = 0; x < 4; ++x) {
    Color c;
    b.GetPixel(x, 0, &c);
    // The whole value is compared, so a pixel with alpha 0 must take the new colour too.
    EXPECT_EQ(c.GetValue(), Color::MakeARGB(alphas[x], 200, 100, 50));
  }
}

TEST(PixelOps, CopyAlphaScaledTruncates) {
  Bitmap dst(4, 1), src(4, 1);
  const BYTE in[4] = {255, 1, 200, 0};
  for (int x = 0; x < 4; ++x) {
    src.SetPixel(x, 0, Color(in[x], 1, 2, 3));
    dst.SetPixel(x, 0, Color(77, 40, 50, 60));
  }
  CopyAlphaScaled(&dst, &src, 50);
  // The source alpha replaces the old 77 and fractions are dropped: 255 x 50 / 100 = 127.5 gives
  // 127, and 0.5 gives 0.
  const BYTE want[4] = {127, 0, 100, 0};
  for (int x = 0; x < 4; ++x) {
    Color c;
    dst.GetPixel(x, 0, &c);
    EXPECT_EQ(c.GetA(), want[x]);
    EXPECT_EQ(c.GetR(), 40);  // colour bytes untouched
  }
  Bitmap small(2, 1);
  small.SetPixel(0, 0, Color(9, 9, 9, 9));
  CopyAlphaScaled(&small, &src, 100);  // smaller destination: nothing happens
  Color c;
  small.GetPixel(0, 0, &c);
  EXPECT_EQ(c.GetA(), 9);
}

// Rows are worked many pixels at a time: every alpha, at every place of a wide row's blocks,
// scaled by the rule, and the colour bytes kept.
TEST(PixelOps, CopyAlphaScaledScalesEveryAlphaOfAWideRow) {
  // An odd width leaves pixels over after blocks of any even size, so the end of the row is tested
  // as well.
  constexpr int kWidth = 301;
  Bitmap src(kWidth, 2), dst(kWidth, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // 7 shares no factor with 256, so any 256 neighbouring columns run through every alpha once.
      // The y term shifts the sequence in the second row.
      src.SetPixel(x, y, Color(static_cast<BYTE>(x * 7 + y * 3), 1, 2, 3));
      dst.SetPixel(x, y, Color(5, static_cast<BYTE>(x), static_cast<BYTE>(y), 200));
    }
  for (int percent : {0, 1, 33, 50, 99, 100}) {
    // The same destination serves every percentage; alpha is overwritten, not multiplied, so
    // earlier rounds leave no trace.
    CopyAlphaScaled(&dst, &src, percent);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < kWidth; ++x) {
        Color c;
        dst.GetPixel(x, y, &c);
        ASSERT_EQ(c.GetA(), percent * static_cast<BYTE>(x * 7 + y * 3) / 100) << percent << "% at " << x << ", " << y;
        ASSERT_EQ(c.GetValue() & 0x00FFFFFFu, Color(0, static_cast<BYTE>(x), static_cast<BYTE>(y), 200).GetValue() & 0x00FFFFFFu);
      }
  }
}
