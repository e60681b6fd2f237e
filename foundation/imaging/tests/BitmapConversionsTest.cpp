/*
 * Checks conversion between GDI+ bitmaps and IplImage, rotation, and the raw-buffer resize and
 * transpose. Small images with known pixels allow exact comparison, and most expected values can
 * be worked out by hand. Results come back as new objects that the test owns: images go to
 * cvReleaseImage, bitmaps to unique_ptr and raw buffers to delete[].
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "foundation/imaging/BitmapConversions.h"
#include "platform/cv1/Cv1.h"
#include "platform/gdiplus/Gdiplus.h"

using namespace Gdiplus;

namespace {
// Returns the pixel as 0xAARRGGBB, so one comparison covers all four channels.
std::uint32_t At(Bitmap& b, int x, int y) {
  Color c;
  b.GetPixel(x, y, &c);
  return c.GetValue();
}
}  // namespace

TEST(BitmapConversions, IplImageRoundTripAndTransparentBecomesWhite) {
  Bitmap b(5, 3);
  std::mt19937 rng(1);
  // The fixed seed repeats the same colours on every run. They are opaque because a three-channel
  // image has no place for alpha.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) b.SetPixel(x, y, Color(0xFF000000u | (rng() & 0xFFFFFF)));
  IplImage* img = BitmapToIplImage(&b);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->nChannels, 3);
  std::unique_ptr<Bitmap> back(IplImageToBitmap(img));
  ASSERT_NE(back, nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(At(*back, x, y), At(b, x, y));
  cvReleaseImage(&img);

  // A fully transparent pixel has to turn white whatever colour it holds, while alpha 1 already
  // counts as visible.
  b.SetPixel(1, 1, Color(0, 255, 0, 0));
  b.SetPixel(2, 1, Color(1, 10, 20, 30));
  img = BitmapToIplImage(&b);
  // Rows may be padded, so row 1 starts at widthStep and not at 15 bytes. Pixel x = 1 occupies
  // bytes 3 to 5 and x = 2 bytes 6 to 8.
  const auto* row = reinterpret_cast<unsigned char*>(img->imageData + img->widthStep);
  EXPECT_EQ(row[3], 255);
  EXPECT_EQ(row[4], 255);
  EXPECT_EQ(row[5], 255);
  EXPECT_EQ(row[6], 30);  // alpha 1 keeps its colour (blue first)
  EXPECT_EQ(row[8], 10);
  cvReleaseImage(&img);

  IplImage* grey = cvCreateImage(cvSize(2, 2), 8, 1);
  EXPECT_EQ(IplImageToBitmap(grey), nullptr);
  cvReleaseImage(&grey);
}

TEST(BitmapConversions, RotateBitmapSizesAndQuarterTurn) {
  Bitmap b(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) b.SetPixel(x, y, Color(255, BYTE(x * 40), BYTE(y * 100), 7));
  std::unique_ptr<Bitmap> r(RotateBitmap(&b, 90));
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->GetWidth(), 2u);
  ASSERT_EQ(r->GetHeight(), 4u);
  // Result (j, i) is source (i, h - 1 - j): the first column is the source's bottom row.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_EQ(At(*r, j, i), At(b, i, 1 - j)) << j << "," << i;

  // The turned square's bounding side is 100 * sqrt(2) = 141.4, cut to 141. Its corners lie
  // outside the square and must be transparent white, while the middle keeps its colour.
  Bitmap big(100, 100);
  Graphics(&big).Clear(Color(255, 1, 2, 3));
  std::unique_ptr<Bitmap> d(RotateBitmap(&big, 45));
  ASSERT_EQ(d->GetWidth(), 141u);
  ASSERT_EQ(d->GetHeight(), 141u);
  EXPECT_EQ(At(*d, 0, 0), 0x00FFFFFFu);
  EXPECT_EQ(At(*d, 140, 140), 0x00FFFFFFu);
  EXPECT_EQ(At(*d, 70, 70), 0xFF010203u);

  std::unique_ptr<Bitmap> same(RotateBitmap(&b, 0));
  EXPECT_EQ(same->GetWidth(), 4u);
  EXPECT_EQ(At(*same, 3, 1), At(b, 3, 1));

  // The result has to take over the source's pixel format, even though a 30 degree turn leaves
  // uncovered corners.
  Bitmap opaque(4, 4, PixelFormat24bppRGB);
  std::unique_ptr<Bitmap> o(RotateBitmap(&opaque, 30));
  EXPECT_EQ(o->GetPixelFormat(), PixelFormat24bppRGB);
}

TEST(BitmapConversions, ResizeBufferBilinear) {
  // The four grey pixels are 0 and 100 above 200 and 40. Their alpha of 9 must come out as 255.
  const BYTE src[2 * 2 * 4] = {0, 0, 0, 9, 100, 100, 100, 9, 200, 200, 200, 9, 40, 40, 40, 9};
  BYTE* out = nullptr;
  int ow = 0, oh = 0;
  ResizeBufferBilinear(src, out, 2, 2, ow, oh, 1.0, 1.0);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(ow, 2);
  ASSERT_EQ(oh, 2);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], (i % 4 == 3) ? 255 : src[i]) << i;
  delete[] out;

  ResizeBufferBilinear(src, out, 2, 2, ow, oh, 2.0, 2.0);
  ASSERT_EQ(ow, 4);
  ASSERT_EQ(oh, 4);
  // (1, 1): X = Y = 0.5, both inside: 0.5 * (200 * 0.5 + 0.5 * 40) + 0.5 * (0.5 * 100 + 0.5 * 0) = 85.
  EXPECT_EQ(out[(1 * 4 + 1) * 4], 85);
  // (1, 2): Y = 1 on the last row: u * P(1, 1) + (1 - u) * P(0, 1) = 0.5 * 40 + 0.5 * 200 = 120.
  EXPECT_EQ(out[(2 * 4 + 1) * 4], 120);
  // (3, 3): past both ends: P(1, 1).
  EXPECT_EQ(out[(3 * 4 + 3) * 4], 40);
  delete[] out;

  // The pointer still holds the freed buffer's address, so the null check passes only if the call
  // itself resets it for a zero factor.
  ResizeBufferBilinear(src, out, 2, 2, ow, oh, 0.0, 1.0);
  EXPECT_EQ(out, nullptr);
}

TEST(BitmapConversions, TransposeBuffer) {
  BYTE src[3 * 2 * 4];
  // Every byte is different, so a swapped pixel or channel would show.
  for (int i = 0; i < 24; ++i) src[i] = BYTE(i);
  BYTE* out = nullptr;
  int ow = 0, oh = 0;
  TransposeBuffer(src, out, 3, 2, ow, oh);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(ow, 2);
  EXPECT_EQ(oh, 3);
  // out (1, 2) = source (2, 1).
  for (int c = 0; c < 4; ++c) EXPECT_EQ(out[(2 * 2 + 1) * 4 + c], src[(1 * 3 + 2) * 4 + c]);
  delete[] out;
}
