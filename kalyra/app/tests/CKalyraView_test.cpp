#include "kalyra/app/CKalyraView.h"

#include <gtest/gtest.h>

#include <memory>

#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

TEST(ViewTintingTest, TintInRegionTintsTheWholeImageWhateverTheRegion) {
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
