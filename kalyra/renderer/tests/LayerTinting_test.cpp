#include <gtest/gtest.h>

#include <memory>

#include "foundation/imaging/ToneFilters.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

// A few skin, hair and shadow pixels with differing alphas.
Bmp Texture() {
  Bmp b = MakeBitmap(4, 2, {120, 150, 200, 255});
  SetPixelAt(b.get(), 1, 0, {40, 60, 90, 255});
  SetPixelAt(b.get(), 2, 0, {200, 210, 230, 128});
  SetPixelAt(b.get(), 3, 1, {0, 0, 0, 0});
  SetPixelAt(b.get(), 0, 1, {90, 20, 160, 77});
  return b;
}

TEST(LayerTintingTest, ColouredTargetsColorizeWithTheTargetsHue) {
  struct Case {
    int r, g, b, hue;
  };
  const Case cases[] = {{255, 0, 0, 0}, {255, 128, 0, 30}, {0, 0, 255, 240}, {129, 128, 128, 0}, {40, 200, 90, 138}};
  Bmp source = Texture();
  const auto before = AllPixels(source.get());
  for (const Case& c : cases) {
    Bmp tinted(TintBitmapToColor(source.get(), c.r, c.g, c.b));
    Bmp expected(CKalyraView::ColorizeBitmap(source.get(), c.hue, 0, 50));
    EXPECT_EQ(AllPixels(tinted.get()), AllPixels(expected.get())) << c.r << "," << c.g << "," << c.b;
  }
  EXPECT_EQ(AllPixels(source.get()), before);
}

TEST(LayerTintingTest, GreyTargetsShiftTheSourceByItsOwnAverage) {
  Bmp source = Texture();
  const auto before = AllPixels(source.get());
  for (int grey : {0, 128, 255}) {
    Bmp tinted(TintBitmapToColor(source.get(), grey, grey, grey));
    Bmp expected(CloneWholeBitmap(source.get()));
    Bmp templ(CloneWholeBitmap(source.get()));
    ShiftColorToTarget(expected.get(), templ.get(), grey, grey, grey);
    EXPECT_EQ(AllPixels(tinted.get()), AllPixels(expected.get())) << grey;
  }
  EXPECT_EQ(AllPixels(source.get()), before);
}

TEST(LayerTintingTest, ColorizeKeepsAlphaAndLeavesItsInput) {
  Bmp source = Texture();
  const auto before = AllPixels(source.get());
  Bmp out(CKalyraView::ColorizeBitmap(source.get(), 340, -30, 100));
  const auto pixels = AllPixels(out.get());
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(pixels[i][3], before[i][3]);
  EXPECT_NE(pixels[0], before[0]);
  EXPECT_EQ(AllPixels(source.get()), before);
  EXPECT_EQ(CKalyraView::ColorizeBitmap(nullptr, 0, 0, 50), nullptr);
}

TEST(LayerTintingTest, TintInRegionTintsTheWholeImageWhateverTheRegion) {
  Bmp image = MakeBitmap(20, 10, {70, 110, 180, 255});
  SetPixelAt(image.get(), 15, 5, {30, 30, 30, 255});
  const auto before = AllPixels(image.get());
  CKalyraView view;
  const POINT corner[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  std::unique_ptr<Gdiplus::Region> small(ClosedCurveRegion(corner, 4));
  Gdiplus::Region everywhere;
  Bmp reference(TintBitmapToColor(image.get(), 200, 60, 90));
  for (Gdiplus::Region* region : {small.get(), &everywhere, static_cast<Gdiplus::Region*>(nullptr)}) {
    Bmp out(view.TintImageInRegion(image.get(), 200, 60, 90, region));
    EXPECT_EQ(AllPixels(out.get()), AllPixels(reference.get()));
    for (const Px& p : AllPixels(out.get())) EXPECT_EQ(p[3], 255);
  }
  Bmp grey(view.TintImageInRegion(image.get(), 90, 90, 90, small.get()));
  Bmp greyReference(TintBitmapToColor(image.get(), 90, 90, 90));
  EXPECT_EQ(AllPixels(grey.get()), AllPixels(greyReference.get()));
  EXPECT_EQ(AllPixels(image.get()), before);
}

}  // namespace
