/*
 * Pins down how Bitmap stores, locks, clones and turns its pixels. The tests write through one
 * route, such as locked bytes, SetPixel or a row callback, and read back through another, such as
 * GetPixel, At or PixelBytes, so both must agree on byte order, stride and alpha. Requests outside
 * the bitmap are expected to fail with a status or a null result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gdiplus/tests/TestImages.h"

using namespace Gdiplus;
using gfxtest::At;

TEST(Bitmap, NewBitmapIsZeroedStraightBgraWithStrideWidthTimesFour) {
  Bitmap b(5, 3, PixelFormat32bppARGB);
  EXPECT_EQ(b.GetWidth(), 5u);
  EXPECT_EQ(b.GetHeight(), 3u);
  EXPECT_EQ(b.GetPixelFormat(), PixelFormat32bppARGB);
  BitmapData d;
  Rect r(0, 0, 5, 3);
  ASSERT_EQ(b.LockBits(&r, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &d), Ok);
  EXPECT_EQ(d.Stride, 20);
  EXPECT_EQ(d.Width, 5u);
  auto* bytes = static_cast<BYTE*>(d.Scan0);
  // 60 bytes are the whole buffer: 3 rows of 20.
  for (int i = 0; i < 60; ++i) EXPECT_EQ(bytes[i], 0);
  // Pixel (2, 1): bytes B, G, R, A at y * stride + x * 4.
  bytes[1 * 20 + 2 * 4 + 0] = 10;
  bytes[1 * 20 + 2 * 4 + 1] = 20;
  bytes[1 * 20 + 2 * 4 + 2] = 30;
  bytes[1 * 20 + 2 * 4 + 3] = 40;
  ASSERT_EQ(b.UnlockBits(&d), Ok);
  Color c;
  ASSERT_EQ(b.GetPixel(2, 1, &c), Ok);
  EXPECT_EQ(c.GetValue(), Color::MakeARGB(40, 30, 20, 10));
}

TEST(Bitmap, LockingTwiceOrOutsideFailsAndUnlockWritesBackOtherFormats) {
  Bitmap b(4, 4);
  BitmapData d, d2;
  // Starts inside but ends at 6 on a bitmap 4 wide, so a partial overlap is refused too, not
  // trimmed.
  Rect outside(2, 2, 4, 4);
  EXPECT_EQ(b.LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &d), InvalidParameter);
  Rect all(0, 0, 4, 4);
  ASSERT_EQ(b.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &d), Ok);
  // The refused lock uses d2, so d still describes the first lock and can be unlocked.
  EXPECT_EQ(b.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &d2), WrongState);
  ASSERT_EQ(b.UnlockBits(&d), Ok);

  // A 24-bit lock of a part: padded stride, written back with opaque alpha.
  Rect part(1, 1, 3, 2);
  ASSERT_EQ(b.LockBits(&part, ImageLockModeWrite, PixelFormat24bppRGB, &d), Ok);
  // 3 pixels of 3 bytes make 9, padded to a multiple of 4.
  EXPECT_EQ(d.Stride, 12);
  auto* p = static_cast<BYTE*>(d.Scan0);
  p[0] = 1;
  p[1] = 2;
  p[2] = 3;
  ASSERT_EQ(b.UnlockBits(&d), Ok);
  EXPECT_EQ(At(b, 1, 1), 0xFF030201u);
  EXPECT_EQ(At(b, 0, 0), 0u);

  // Premultiplied view and back.
  b.SetPixel(0, 0, Color(128, 200, 100, 50));
  Rect one(0, 0, 1, 1);
  ASSERT_EQ(b.LockBits(&one, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppPARGB, &d), Ok);
  p = static_cast<BYTE*>(d.Scan0);
  // 200 * 128 + 127 = 25727, and dividing by 255 gives 100. Going back, 100 * 255 / 128 is about
  // 199, hence the tolerance of 1 on red below.
  EXPECT_EQ(p[2], (200 * 128 + 127) / 255);
  ASSERT_EQ(b.UnlockBits(&d), Ok);
  Color c;
  b.GetPixel(0, 0, &c);
  EXPECT_NEAR(c.GetR(), 200, 1);
  EXPECT_EQ(c.GetA(), 128);
}

TEST(Bitmap, OpaqueFormatsKeepAlpha255) {
  Bitmap b(2, 2, PixelFormat24bppRGB);
  EXPECT_EQ(At(b, 1, 1), 0xFF000000u);
  b.SetPixel(0, 0, Color(0, 9, 9, 9));
  EXPECT_EQ(At(b, 0, 0), 0xFF090909u);
  BitmapData d;
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &d), Ok);
  // Byte 3 is the alpha of pixel (0, 0). The lock offers an alpha channel, but the 24-bit bitmap
  // must drop the 7 on unlock.
  static_cast<BYTE*>(d.Scan0)[3] = 7;
  b.UnlockBits(&d);
  EXPECT_EQ(At(b, 0, 0) >> 24, 255u);
}

TEST(Bitmap, CloneWholeAndByRectangle) {
  std::unique_ptr<Bitmap> src(gfxtest::RandomBitmap(7, 5, 1));
  std::unique_ptr<Image> whole(src->Clone());
  auto* wb = dynamic_cast<Bitmap*>(whole.get());
  ASSERT_NE(wb, nullptr);
  EXPECT_EQ(std::memcmp(wb->PixelBytes(), src->PixelBytes(), 7 * 5 * 4), 0);
  wb->SetPixel(0, 0, Color(1, 2, 3, 4));
  EXPECT_NE(At(*src, 0, 0), At(*wb, 0, 0));  // independent

  std::unique_ptr<Bitmap> part(src->Clone(2, 1, 4, 3, PixelFormat32bppARGB));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetWidth(), 4u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(*part, x, y), At(*src, x + 2, y + 1));

  struct Case { Rect r; };
  // In turn: a negative left edge, 8 columns of a bitmap 7 wide, a right edge at 6 + 2 = 8, and an
  // empty width.
  const Case bad[] = {{Rect(-1, 0, 2, 2)}, {Rect(0, 0, 8, 5)}, {Rect(6, 4, 2, 1)}, {Rect(0, 0, 0, 3)}};
  for (const auto& c : bad) EXPECT_EQ(src->Clone(c.r, PixelFormat32bppARGB), nullptr) << c.r.X << "," << c.r.Width;
}

TEST(Bitmap, CloneHandsEachCopiedRowOnceInOrder) {
  std::unique_ptr<Bitmap> src(gfxtest::RandomBitmap(7, 5, 2));
  std::vector<int> seen;
  std::unique_ptr<Bitmap> part(src->Clone(Rect(1, 2, 5, 3), PixelFormat32bppARGB, [&](INT y, BYTE* row) {
    // y counts rows of the copy, not of the source: row 0 is compared with source row 2 from
    // column 1, which starts at byte (2 * 7 + 1) * 4 = 60.
    seen.push_back(y);
    // The row holds the copied pixels when handed over; what is written there stays.
    EXPECT_EQ(std::memcmp(row, src->PixelBytes() + ((2 + y) * 7 + 1) * 4, 5 * 4), 0) << y;
    row[0] = static_cast<BYTE>(100 + y);
  }));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  for (int y = 0; y < 3; ++y) {
    // Byte 0 of the row is the blue of its first pixel, so just the low 8 bits of that pixel carry
    // the callback's value.
    EXPECT_EQ(At(*part, 0, y) & 0xFFu, static_cast<std::uint32_t>(100 + y));
    for (int x = 1; x < 5; ++x) EXPECT_EQ(At(*part, x, y), At(*src, x + 1, y + 2));
  }
  // A refused rectangle must be turned down before any row is handed over.
  EXPECT_EQ(src->Clone(Rect(0, 0, 8, 5), PixelFormat32bppARGB, [&](INT, BYTE*) { ADD_FAILURE(); }), nullptr);
}

TEST(Bitmap, PixelAccessOutsideFails) {
  Bitmap b(2, 2);
  Color c;
  EXPECT_EQ(b.GetPixel(2, 0, &c), InvalidParameter);
  EXPECT_EQ(b.GetPixel(0, -1, &c), InvalidParameter);
  EXPECT_EQ(b.SetPixel(-1, 0, Color(1, 1, 1)), InvalidParameter);
}

TEST(Bitmap, FromCallerPixelsCopiesRows) {
  // Each row is two BGR pixels and two padding bytes. Reading without the stride of 8 would take
  // the second row's first pixel from the zeros.
  BYTE rgb[2 * 8] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  Bitmap b(2, 2, 8, PixelFormat24bppRGB, rgb);
  EXPECT_EQ(At(b, 1, 0), 0xFF060504u);
  EXPECT_EQ(At(b, 0, 1), 0xFF090807u);
}

TEST(Bitmap, RotateFlipQuarterTurns) {
  std::unique_ptr<Bitmap> b(gfxtest::RandomBitmap(3, 2, 2));
  std::unique_ptr<Image> copy(b->Clone());
  auto* r = static_cast<Bitmap*>(copy.get());
  ASSERT_EQ(r->RotateFlip(Rotate90FlipNone), Ok);
  ASSERT_EQ(r->GetWidth(), 2u);
  ASSERT_EQ(r->GetHeight(), 3u);
  // Clockwise: the source's bottom-left pixel becomes the top-left one.
  EXPECT_EQ(At(*r, 0, 0), At(*b, 0, 1));
  EXPECT_EQ(At(*r, 1, 0), At(*b, 0, 0));
  EXPECT_EQ(At(*r, 0, 2), At(*b, 2, 1));
  // Three more quarter turns complete the circle, so all 3 * 2 * 4 = 24 bytes must match the
  // source again.
  ASSERT_EQ(r->RotateFlip(Rotate270FlipNone), Ok);
  EXPECT_EQ(std::memcmp(r->PixelBytes(), b->PixelBytes(), 24), 0);
  ASSERT_EQ(r->RotateFlip(RotateNoneFlipX), Ok);
  EXPECT_EQ(At(*r, 0, 0), At(*b, 2, 0));
}
