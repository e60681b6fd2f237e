// The stacked-layer strength slider: how many pictures a position stacks, how strong the last one
// is, and the eye finish (recoloured, mirrored into the other eye).
#include <gtest/gtest.h>

#include "foundation/imaging/tests/ImagingFixtures.h"
#include "kalyra/panels/StackedLayers.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

using imaging_test::At;
using imaging_test::Pixels;
using imaging_test::PixelsOf;

TEST(StackedLayers, PositionGivesLayerCountAndTopAlpha) {
  const struct {
    int position, count, alpha;
  } cases[] = {
      {0, 1, 0},   {1, 1, 4},    {24, 1, 96}, {25, 2, 0},  {49, 2, 96},  {50, 3, 0},
      {74, 3, 96}, {75, 4, 0},   {99, 4, 96}, {100, 4, 100},
      {-5, 1, 0},  {130, 4, 100},  // out of range counts as the nearest end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StackedLayerCount(c.position), c.count) << c.position;
    EXPECT_EQ(StackedTopAlpha(c.position), c.alpha) << c.position;
  }
}

// Four 4 x 2 sources: picture i is opaque in colour i on its left half and transparent elsewhere
// except picture 0, which is opaque everywhere, so what is stacked shows pixel by pixel.
class StackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kStackedPictureCount; ++i) {
      Pixels p = imaging_test::Flat(4, 2, static_cast<std::uint8_t>(10 + 60 * i), 0, 0, 255);
      if (i > 0)
        for (int y = 0; y < 2; ++y)
          for (int x = 2; x < 4; ++x) At(p, 4, x, y)[3] = 0;
      stack.layerSources[i] = imaging_test::ToBitmap(p, 4, 2);
      stack.layerImages[i] = imaging_test::ToBitmap(p, 4, 2);
    }
  }
  StackedPictures stack;
};

TEST_F(StackFixture, TheTopPictureIsFadedAndTheOthersStayWhole) {
  const struct {
    int position, count;
    std::uint8_t leftBlue, leftAlpha;
  } cases[] = {
      {0, 1, 10, 0},     // one copy at alpha 0: the eyeliner disappears
      {24, 1, 10, 244},  // one copy at 96 %
      {25, 2, 10, 255},  // exactly one full copy (the second at 0)
      {50, 3, 70, 255},  // two full copies
      {100, 4, 190, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    std::unique_ptr<Gdiplus::Bitmap> composite(stack.Compose(c.position));
    ASSERT_TRUE(composite);
    EXPECT_EQ(stack.layerCount, c.count);
    const Pixels p = PixelsOf(composite.get());
    EXPECT_EQ(At(p, 4, 0, 0)[3], c.leftAlpha);
    if (c.leftAlpha > 0) {
      EXPECT_EQ(At(p, 4, 0, 0)[0], c.leftBlue);
    }
    // The right half only ever shows picture 0, faded when it is the top one.
    EXPECT_EQ(At(p, 4, 3, 1)[3], c.count == 1 ? c.leftAlpha : 255);
  }
}

TEST_F(StackFixture, EveryStepStartsFromTheSourcesSoAPositionAlwaysGivesOnePicture) {
  std::unique_ptr<Gdiplus::Bitmap> first(stack.Compose(30));
  std::unique_ptr<Gdiplus::Bitmap> away(stack.Compose(90));
  std::unique_ptr<Gdiplus::Bitmap> back(stack.Compose(30));
  EXPECT_EQ(PixelsOf(first.get()), PixelsOf(back.get()));
  EXPECT_NE(PixelsOf(first.get()), PixelsOf(away.get()));
  for (int i = 0; i < kStackedPictureCount; ++i) EXPECT_NE(stack.layerImages[i], stack.layerSources[i]);
}

TEST_F(StackFixture, WithoutAFirstPictureNothingIsComposed) {
  stack.layerSources[0] = nullptr;
  EXPECT_EQ(stack.Compose(50), nullptr);
}

TEST(EyeStackFinish, RecolouredKeepingAlphaAndTheOtherEyeIsTheExactMirror) {
  Pixels p = imaging_test::MakePicture(5, 3, 7, imaging_test::AlphaKind::Random);
  auto composite = imaging_test::ToBitmap(p, 5, 3);
  MakeupLayer left, right;
  right.image.reset(imaging_test::ToBitmap(imaging_test::Flat(9, 9, 1, 2, 3, 4), 9, 9).release());  // stale content
  FinishEyeStack(composite.get(), RGB(255, 0, 0), left, right);
  ASSERT_TRUE(left.image && left.sourceImage && right.image && right.sourceImage);
  const Pixels l = PixelsOf(left.image.get()), r = PixelsOf(right.image.get());
  EXPECT_EQ(PixelsOf(left.sourceImage.get()), l);
  EXPECT_EQ(PixelsOf(right.sourceImage.get()), r);
  ASSERT_EQ(r.size(), l.size());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const std::uint8_t* a = At(l, 5, x, y);
      EXPECT_EQ(a[0], 0);
      EXPECT_EQ(a[1], 0);
      EXPECT_EQ(a[2], 255);
      EXPECT_EQ(a[3], At(p, 5, x, y)[3]);
      for (int c = 0; c < 4; ++c) EXPECT_EQ(At(r, 5, 4 - x, y)[c], a[c]);
    }
}

}  // namespace
