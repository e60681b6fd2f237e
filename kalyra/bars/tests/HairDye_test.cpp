#include <gtest/gtest.h>

#include "kalyra/panels/CChildDlgFaXing.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "kalyra/bars/tests/PaintFixture.h"

namespace {

class HairDyeTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    view.faceRegion = new Gdiplus::Region(Gdiplus::Rect(16, 8, 16, 20));  // x 16..31, y 8..27
    PreparePaintedLayerSet(view.hairPaint, view.workPhoto);
    SetColour(220, 30, 30);
  }
  PaintedLayerSet& hair() { return view.hairPaint; }
};

TEST_F(HairDyeTest, StrokeInsideTheFaceChangesNothingButStillVanishesFromThePhoto) {
  Stroke(20, 12, 26, 20);
  EXPECT_EQ(view.AddHairStroke(), 0);
  EXPECT_TRUE(PhotoIsClean());
  EXPECT_EQ(CountAlpha(hair().paintedMask), 0);
  EXPECT_EQ(CountAlpha(hair().layer), 0);
  EXPECT_EQ(hair().present, 0);

  // A stroke that changes nothing at all.
  EXPECT_EQ(view.AddHairStroke(), 0);
  EXPECT_EQ(view.EraseHairStroke(), 0);
  EXPECT_TRUE(PhotoIsClean());
}

TEST_F(HairDyeTest, StrokeAcrossTheFaceEdgeAddsOnlyTheOutsidePart) {
  Stroke(10, 2, 24, 12);  // over the face's top-left corner
  EXPECT_EQ(view.AddHairStroke(), 1);
  EXPECT_TRUE(PhotoIsClean());
  EXPECT_EQ(hair().present, 1);
  EXPECT_EQ(view.brushState, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool stroke = x >= 10 && x < 24 && y >= 2 && y < 12;
      const bool face = x >= 16 && x < 32 && y >= 8 && y < 28;
      ASSERT_EQ(PixelAt(hair().paintedMask, x, y)[3], stroke && !face ? 255 : 0) << x << "," << y;
    }
  // The layer shows the dye (red over the bluish photo) where the stroke was, soft beyond it.
  const Px inside = PixelAt(hair().layer, 12, 4);
  EXPECT_GT(inside[3], 200);
  EXPECT_GT(inside[2], inside[0]);
  EXPECT_EQ(PixelAt(hair().layer, 40, 30)[3], 0);
  EXPECT_NE(view.makeupOverlay, nullptr);
  EXPECT_EQ(PixelAt(view.makeupOverlay, 12, 4)[3], inside[3]);
}

TEST_F(HairDyeTest, WithoutAFaceRegionNoHairIsAdded) {
  delete view.faceRegion;
  view.faceRegion = nullptr;
  Stroke(2, 2, 8, 8);
  EXPECT_EQ(view.AddHairStroke(), 0);
  EXPECT_TRUE(PhotoIsClean());
  EXPECT_EQ(CountAlpha(hair().paintedMask), 0);
}

TEST_F(HairDyeTest, TwoColoursCoexistUntilAnEraserStrokeRedyesEverything) {
  Stroke(2, 2, 10, 10);
  ASSERT_EQ(view.AddHairStroke(), 1);
  SetColour(30, 30, 220);
  Stroke(36, 2, 44, 10);
  ASSERT_EQ(view.AddHairStroke(), 1);
  Px red = PixelAt(hair().layer, 5, 5), blue = PixelAt(hair().layer, 40, 5);
  EXPECT_GT(red[2], red[0]);
  EXPECT_GT(blue[0], blue[2]);

  // Erasing a corner of the red stroke re-dyes all remaining hair in the current colour.
  Stroke(2, 2, 4, 4);
  ASSERT_EQ(view.EraseHairStroke(), 1);
  EXPECT_TRUE(PhotoIsClean());
  EXPECT_EQ(PixelAt(hair().paintedMask, 2, 2)[3], 0);
  EXPECT_EQ(PixelAt(hair().paintedMask, 6, 6)[3], 255);
  red = PixelAt(hair().layer, 6, 6);
  blue = PixelAt(hair().layer, 40, 5);
  EXPECT_GT(red[0], red[2]);
  EXPECT_EQ(red[0], blue[0]);
  EXPECT_EQ(red[2], blue[2]);
}

TEST_F(HairDyeTest, ErasingEveryHairPixelResetsTheSet) {
  Stroke(2, 2, 10, 10);
  ASSERT_EQ(view.AddHairStroke(), 1);
  Stroke(0, 0, 14, 14);
  ASSERT_EQ(view.EraseHairStroke(), 1);
  EXPECT_TRUE(PhotoIsClean());
  for (Gdiplus::Bitmap* b : {hair().layer, hair().layerCopy, hair().paintedMask, hair().blurredMask})
    EXPECT_EQ(CountAlpha(b), 0);
  for (Gdiplus::Bitmap* b : {hair().tintedLayer, hair().sourceImage, hair().basePhoto, hair().strokeCanvas})
    for (const Px& p : AllPixels(b)) ASSERT_EQ(p, kPhoto);
  EXPECT_EQ(hair().present, 1);
}

TEST_F(HairDyeTest, SmoothingSetsTheWidthOfTheSoftEdge) {
  view.faceRegion->MakeEmpty();
  Stroke(20, 14, 28, 22);
  ASSERT_EQ(view.AddHairStroke(), 1);
  const int narrow = CountAlpha(hair().layer);
  view.paintMargin = 8;
  view.RecolorHair();
  const int wide = CountAlpha(hair().layer);
  EXPECT_GT(wide, narrow);
  EXPECT_EQ(CountAlpha(hair().paintedMask), 64);  // the mask itself stays hard
}

TEST_F(HairDyeTest, TheSmoothnessSliderRedyesOnlyPaintedHair) {
  CChildDlgFaXing panel;
  panel.smoothnessSlider.SetPos(9);
  panel.OnSliderSmoothness(nullptr, nullptr);
  EXPECT_EQ(view.paintMargin, 3);  // nothing painted yet
  EXPECT_EQ(hair().present, 0);

  Stroke(2, 2, 10, 10);
  ASSERT_EQ(view.AddHairStroke(), 1);
  const int narrow = CountAlpha(hair().layer);
  panel.OnSliderSmoothness(nullptr, nullptr);
  EXPECT_EQ(view.paintMargin, 9);
  EXPECT_GT(CountAlpha(hair().layer), narrow);
  EXPECT_EQ(Alphas(view.makeupOverlay), Alphas(hair().layer));
}

TEST_F(HairDyeTest, PreparingAgainCommitsThePaintedLayer) {
  Stroke(2, 2, 10, 10);
  ASSERT_EQ(view.AddHairStroke(), 1);
  Gdiplus::Bitmap* painted = hair().layer;
  PreparePaintedLayerSet(hair(), view.workPhoto);
  ASSERT_EQ(hair().committedLayers.size(), 1u);
  EXPECT_EQ(hair().committedLayers[0], painted);
  EXPECT_EQ(Alphas(hair().committedCopies[0]), Alphas(painted));
  EXPECT_EQ(CountAlpha(hair().layer), 0);
  EXPECT_EQ(CountAlpha(hair().layerCopy), 0);
  EXPECT_EQ(CountAlpha(hair().paintedMask), 0);

  // Erasing everything now leaves the committed layer alone.
  Stroke(0, 0, kW, kH);
  ASSERT_EQ(view.EraseHairStroke(), 1);
  EXPECT_EQ(hair().committedLayers[0], painted);
  EXPECT_GT(CountAlpha(painted), 0);
}

}  // namespace
