/*
 * Paints the view's picture and the before/after comparison into bitmaps and checks single pixels,
 * without a window. Picture and Compare fill in the input with a display rectangle equal to the
 * client area, so a photo of that size is drawn 1:1 and photo and view coordinates agree. Colours
 * expected away from the makeup and the split line are exact; only the blended line gets a
 * tolerance.
 */
#include "kalyra/app/ViewPainting.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "kalyra/renderer/tests/PixelFixtures.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

// The bitmaps are passed as plain pointers, so the caller keeps them alive until the painting is
// done.
ViewPicture Picture(int w, int h, Gdiplus::Bitmap* photo = nullptr, Gdiplus::Bitmap* overlay = nullptr) {
  ViewPicture p;
  p.clientWidth = w;
  p.clientHeight = h;
  p.workPhoto = photo;
  p.makeupOverlay = overlay;
  p.displayRect = CRect(0, 0, w, h);
  return p;
}

ComparePicture Compare(int w, int h, Gdiplus::Bitmap* photo, Gdiplus::Bitmap* overlay, Gdiplus::Bitmap* before) {
  ComparePicture p;
  p.clientWidth = w;
  p.clientHeight = h;
  p.workPhoto = photo;
  p.makeupOverlay = overlay;
  p.beforePhoto = before;
  p.displayRect = CRect(0, 0, w, h);
  return p;
}

TEST(CompareSplitTest, MadeUpLeftOfTheSplitBeforeRightOfItWithTheLineAt296) {
  const int cw = 400, ch = 200;
  Bmp photo = MakeBitmap(cw, ch, {20, 40, 60, 255});
  Bmp overlay = MakeBitmap(cw, ch, {0, 0, 0, 0});
  // One opaque column of makeup at x = 100, left of the split, over an otherwise transparent
  // overlay.
  for (int y = 0; y < ch; ++y) SetPixelAt(overlay.get(), 100, y, {0, 0, 250, 255});
  Bmp before = MakeBitmap(cw, ch, {200, 150, 100, 255});
  const ComparePicture p = Compare(cw, ch, photo.get(), overlay.get(), before.get());
  Bmp out = PaintCompareSplit(p, 300);
  ASSERT_TRUE(out);
  for (int y : {1, 77, ch - 1}) {  // row 0 lies half under the line's butt end
    SCOPED_TRACE(y);
    EXPECT_EQ(PixelAt(out.get(), 0, y), (Px{20, 40, 60, 255}));
    EXPECT_EQ(PixelAt(out.get(), 100, y), (Px{0, 0, 250, 255}));  // the makeup is on the left side
    EXPECT_EQ(PixelAt(out.get(), 290, y), (Px{20, 40, 60, 255}));
    for (int x : {300, 301, 350, cw - 1}) EXPECT_EQ(PixelAt(out.get(), x, y), (Px{200, 150, 100, 255})) << x;
    // The grey line (195 at alpha 155) over the photo, 5 pixels wide about x = 296.
    const Px line = PixelAt(out.get(), 296, y);
    const int c[3] = {20, 40, 60};
    // For the first channel that is (20 * 100 + 195 * 155) / 255, about 126. The line covers 294
    // to 298, so the pixels checked at 290 and 300 are free of it.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(line[k], (c[k] * 100 + 195 * 155) / 255.0, 2.0) << k;
    EXPECT_EQ(PixelAt(out.get(), 296, y), PixelAt(out.get(), 295, y));
    EXPECT_EQ(PixelAt(out.get(), 296, y), PixelAt(out.get(), 297, y));
  }
}

TEST(CompareSplitTest, WithoutABeforePhotoTheRightSideIsWhiteAndSplitsOutsideAreHarmless) {
  Bmp photo = MakeBitmap(50, 40, {20, 40, 60, 255});
  const ComparePicture p = Compare(50, 40, photo.get(), nullptr, nullptr);
  Bmp out = PaintCompareSplit(p, 30);
  EXPECT_EQ(PixelAt(out.get(), 10, 10), (Px{20, 40, 60, 255}));
  EXPECT_EQ(PixelAt(out.get(), 40, 10), (Px{255, 255, 255, 255}));
  for (int x : {-10, 0, 50, 90}) EXPECT_TRUE(PaintCompareSplit(p, x)) << x;
  // With the split at 90 the line would lie near 86, outside the 50-pixel client, so the result
  // must equal the plain view picture.
  EXPECT_EQ(AllPixels(PaintCompareSplit(p, 90).get()), AllPixels(PaintViewPicture(Picture(50, 40, photo.get())).get()));
  // A client without width gives no bitmap at all.
  EXPECT_FALSE(PaintCompareSplit(Compare(0, 40, photo.get(), nullptr, nullptr), 10));
}

TEST(ViewPictureTest, WhiteWithoutAPhotoAndThePhotoExactlyWhereNoMakeupIs) {
  Bmp empty = PaintViewPicture(Picture(30, 20));
  ASSERT_TRUE(empty);
  for (const Px& p : AllPixels(empty.get())) ASSERT_EQ(p, (Px{255, 255, 255, 255}));

  Bmp photo = MakeBitmap(30, 20, {0, 0, 0, 255});
  // The largest values are 232, 228 and 240, so no channel overflows, and a picture shifted by one
  // pixel would be noticed.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) SetPixelAt(photo.get(), x, y, {x * 8, y * 12, (x + y) * 5, 255});
  Bmp overlay = MakeBitmap(30, 20, {0, 0, 0, 0});
  SetPixelAt(overlay.get(), 4, 4, {0, 0, 255, 128});
  const ViewPicture v = Picture(30, 20, photo.get(), overlay.get());
  Bmp shown = PaintViewPicture(v);
  const std::vector<Px> want = AllPixels(photo.get()), got = AllPixels(shown.get());
  for (size_t i = 0; i < want.size(); ++i) {
    // Rows are 30 pixels long, so index 124 is (4, 4), the only pixel with makeup.
    if (i != 4 * 30 + 4) {
      EXPECT_EQ(got[i], want[i]) << i;
    }
  }
  EXPECT_NE(got[4 * 30 + 4], want[4 * 30 + 4]);

  Bmp palette = MakeBitmap(72, 30, {1, 2, 3, 255});
  Bmp buffer = MakeBitmap(800, 600, {0, 0, 0, 0});
  ViewPicture withButton = Picture(800, 600);
  // An empty rectangle and no photo leave the button alone on white.
  withButton.displayRect = CRect();
  withButton.paletteImage = palette.get();
  // As large as the 72 x 30 palette image, so it is drawn unscaled: 726 is its first column and
  // 725 is still background.
  withButton.paletteRect = CRect(726, 570, 798, 600);
  ASSERT_TRUE(PaintViewPicture(buffer.get(), withButton));
  EXPECT_EQ(PixelAt(buffer.get(), 726, 570), (Px{1, 2, 3, 255}));
  EXPECT_EQ(PixelAt(buffer.get(), 725, 570), (Px{255, 255, 255, 255}));
  // A client one pixel wider than the buffer is refused.
  EXPECT_FALSE(PaintViewPicture(buffer.get(), Picture(801, 600)));
}

}  // namespace
