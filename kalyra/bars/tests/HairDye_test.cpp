/*
 * Drives hair dyeing from a brush stroke on the photo to the finished overlay. A stroke is drawn
 * into the work photo, then the view's add or erase call turns it into a change of the hard
 * painted mask and puts the photo back. A blurred form of that mask gives the dye layer its soft
 * alpha, and the overlay shows the result. Dye can be committed, after which later strokes and
 * erasers work on a fresh layer above it. The panel tests run the same hair set through the tab,
 * slider and palette handlers, so there the order of opening, dyeing and saving matters.
 */
#include <gtest/gtest.h>

#include "foundation/imaging/ColorModels.h"
#include "foundation/imaging/ToneFilters.h"
#include "kalyra/bars/PaletteRecolor.h"
#include "kalyra/bars/tests/PaintFixture.h"
#include "kalyra/panels/CChildDlgFaXing.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PaintedLayerSet.h"

namespace {

// Every test starts from a hair set prepared on the work photo with nothing painted, a face
// rectangle that blocks dye, and a red dye colour.
class HairDyeTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    view.faceRegion = std::make_unique<Gdiplus::Region>(Gdiplus::Rect(16, 8, 16, 20));  // x 16..31, y 8..27
    PreparePaintedLayerSet(view.hairPaint, view.workPhoto.get());
    SetColour(220, 30, 30);
  }
  PaintedLayerSet& hair() { return view.hairPaint; }
};

// The stroke covers x 20..25 and y 12..19, wholly within the face, so no pixel is left to add. The
// call then returns 0 and present stays 0, but the stroke's marks must still be removed from the
// photo.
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
  // The end coordinates are exclusive, so this covers 14 x 10 = 140 pixels. The face takes x
  // 16..23 and y 8..11 of them, 32 pixels, which leaves 108 in the mask.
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
  // Two pixels in from the stroke's corner the blur may already lower the alpha, so the test asks
  // for a high value rather than 255.
  EXPECT_GT(inside[3], 200);
  // Pixels are stored blue, green, red, alpha: index 2 is red and index 0 is blue.
  EXPECT_GT(inside[2], inside[0]);
  EXPECT_EQ(PixelAt(hair().layer, 40, 30)[3], 0);
  EXPECT_NE(view.makeupOverlay.get(), nullptr);
  EXPECT_EQ(PixelAt(view.makeupOverlay.get(), 12, 4)[3], inside[3]);
}

TEST_F(HairDyeTest, WithoutAFaceRegionNoHairIsAdded) {
  // A null region differs from an empty one. With null no hair is added at all, while an empty
  // region, used further down, blocks nothing.
  view.faceRegion = nullptr;
  Stroke(2, 2, 8, 8);
  EXPECT_EQ(view.AddHairStroke(), 0);
  EXPECT_TRUE(PhotoIsClean());
  EXPECT_EQ(CountAlpha(hair().paintedMask), 0);
}

// Adding a stroke leaves the dye already in the layer as it is, so each area keeps the colour it
// was painted with. Erasing rebuilds the whole layer from the mask, which holds no colours, so the
// current one applies everywhere.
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
  // The test photo has one colour throughout, so equal dye at equal strength must give equal
  // pixels at both places.
  EXPECT_EQ(red[0], blue[0]);
  EXPECT_EQ(red[2], blue[2]);
}

TEST_F(HairDyeTest, ErasingEveryHairPixelResetsTheSet) {
  Stroke(2, 2, 10, 10);
  ASSERT_EQ(view.AddHairStroke(), 1);
  Stroke(0, 0, 14, 14);
  ASSERT_EQ(view.EraseHairStroke(), 1);
  EXPECT_TRUE(PhotoIsClean());
  for (Gdiplus::Bitmap* b :
       {hair().layer.get(), hair().layerCopy.get(), hair().paintedMask.get(), hair().blurredMask.get()})
    EXPECT_EQ(CountAlpha(b), 0);
  // These four images hold the photo rather than dye, so their reset state is the plain photo
  // colour and not transparency.
  for (Gdiplus::Bitmap* b :
       {hair().tintedLayer.get(), hair().sourceImage.get(), hair().basePhoto.get(), hair().strokeCanvas.get()})
    for (const Px& p : AllPixels(b)) ASSERT_EQ(p, kPhoto);
  // The set still counts as dyed although its mask is empty. Code that re-dyes must therefore cope
  // with present being 1 and no painted pixel.
  EXPECT_EQ(hair().present, 1);
}

TEST_F(HairDyeTest, SmoothingSetsTheWidthOfTheSoftEdge) {
  // Emptying the region lets this stroke, which lies over the face, reach the mask whole.
  view.faceRegion->MakeEmpty();
  Stroke(20, 14, 28, 22);
  ASSERT_EQ(view.AddHairStroke(), 1);
  const int narrow = CountAlpha(hair().layer);
  view.paintMargin = 8;
  view.RecolorHair();
  const int wide = CountAlpha(hair().layer);
  EXPECT_GT(wide, narrow);
  // The count is of pixels, not of alpha: the 8 x 8 stroke gives 64 before and after the margin
  // changes, because the blur works on a separate image.
  EXPECT_EQ(CountAlpha(hair().paintedMask), 64);  // the mask itself stays hard
}

TEST_F(HairDyeTest, TheSmoothnessSliderRedyesOnlyPaintedHair) {
  CChildDlgFaXing panel{own.context};
  panel.view = &view;
  panel.smoothnessSlider.SetPos(9);
  panel.OnSliderSmoothness(nullptr, nullptr);
  EXPECT_EQ(view.paintMargin, 3);  // nothing painted yet
  EXPECT_EQ(hair().present, 0);

  Stroke(2, 2, 10, 10);
  ASSERT_EQ(view.AddHairStroke(), 1);
  const int narrow = CountAlpha(hair().layer);
  // The slider has not moved since the first call. The same position takes effect now because
  // there is dye to rebuild, and the margin goes from 3 to 9.
  panel.OnSliderSmoothness(nullptr, nullptr);
  EXPECT_EQ(view.paintMargin, 9);
  EXPECT_GT(CountAlpha(hair().layer), narrow);
  EXPECT_EQ(Alphas(view.makeupOverlay.get()), Alphas(hair().layer));
}

TEST_F(HairDyeTest, PreparingAgainCommitsThePaintedLayer) {
  Stroke(2, 2, 10, 10);
  ASSERT_EQ(view.AddHairStroke(), 1);
  // The address is kept to show that committing moves this very bitmap into the list instead of
  // storing a duplicate.
  Gdiplus::Bitmap* painted = hair().layer.get();
  PreparePaintedLayerSet(hair(), view.workPhoto.get());
  ASSERT_EQ(hair().committedLayers.size(), 1u);
  EXPECT_EQ(hair().committedLayers[0].get(), painted);
  EXPECT_EQ(Alphas(hair().committedCopies[0]), Alphas(painted));
  EXPECT_EQ(CountAlpha(hair().layer), 0);
  EXPECT_EQ(CountAlpha(hair().layerCopy), 0);
  EXPECT_EQ(CountAlpha(hair().paintedMask), 0);

  // Erasing everything now leaves the committed layer alone.
  Stroke(0, 0, kW, kH);
  // The result is 1 although the painted mask was already empty, so a return of 1 does not prove
  // that dye was removed.
  ASSERT_EQ(view.EraseHairStroke(), 1);
  EXPECT_EQ(hair().committedLayers[0].get(), painted);
  EXPECT_GT(CountAlpha(painted), 0);
}

// The hair panel of the left bar driving the view's hair set: opening the tab, save, clear, the
// transparency slider and the palette's re-dye.
class HairPanelTest : public HairDyeTest {
 protected:
  void SetUp() override {
    HairDyeTest::SetUp();
    view.contourPoints = {{16, 8}, {31, 8}, {31, 27}, {16, 27}};  // the face curve exists already
    bar.currentFeature = kTabHairDye;
    colors.leftBar = &bar;
    // Opening the tab comes last, when the contour, the current feature and the palette's link to
    // the bar are in place.
    panel().SelectTab(0);
  }
  CChildDlgFaXing& panel() { return bar.panelSet.hairPanel; }
  // A failed assertion here leaves only this helper, not the test that called it, so the test's
  // later checks still run.
  void Dye(int x0, int y0, int x1, int y1) {
    Stroke(x0, y0, x1, y1);
    ASSERT_EQ(view.AddHairStroke(), 1);
  }
  void SetTransparency(int pos) {
    panel().transparencySlider.SetPos(pos);
    panel().OnSliderTransparency(nullptr, nullptr);
  }
  // Gives the alphas expected at factor f: the product is cut to a whole number, then limited. At
  // 2.0 an alpha of 60 becomes 120, and 200 becomes 400 and so 255. The limit is applied to the
  // int, before any narrowing to a byte.
  static std::vector<int> Scaled(Gdiplus::Bitmap* b, double f) {
    std::vector<int> a;
    for (int v : Alphas(b)) a.push_back(std::min(255, static_cast<int>(v * f)));
    return a;
  }
};

TEST_F(HairPanelTest, TransparencyScalesEveryLayerFromItsCopyUpToDoubleClampedAt255) {
  Dye(2, 2, 10, 10);
  panel().SaveDye();
  Dye(36, 2, 44, 10);
  ASSERT_EQ(hair().committedLayers.size(), 1u);
  Gdiplus::Bitmap* keptCopy = hair().committedCopies[0].get();
  Gdiplus::Bitmap* currentCopy = hair().layerCopy.get();
  ASSERT_GT(CountAlpha(keptCopy), 0);
  bool softEdge = false;  // some alpha between 0 and 255, so that doubling shows
  // Alphas from 1 to 127 double to at most 254, so the limit at 255 cannot hide a wrong factor.
  for (int a : Alphas(currentCopy)) softEdge |= a > 0 && a < 128;
  ASSERT_TRUE(softEdge);

  SetTransparency(200);
  EXPECT_EQ(Alphas(hair().committedLayers[0]), Scaled(keptCopy, 2.0));
  EXPECT_EQ(Alphas(hair().layer), Scaled(currentCopy, 2.0));
  SetTransparency(0);
  EXPECT_EQ(CountAlpha(hair().committedLayers[0]), 0);
  EXPECT_EQ(CountAlpha(hair().layer), 0);
  // Steps do not add up: each rebuilds from the untouched copies.
  SetTransparency(100);
  EXPECT_EQ(Alphas(hair().committedLayers[0]), Alphas(keptCopy));
  EXPECT_EQ(Alphas(hair().layer), Alphas(currentCopy));
  EXPECT_EQ(view.editMode, EditMode::Brush);
}

TEST_F(HairPanelTest, TransparencyDoesNothingBeforeAnyDye) {
  Gdiplus::Bitmap* layer = hair().layer.get();
  SetTransparency(200);
  // An unchanged address shows that the layer was not even rebuilt, which a comparison of pixels
  // could not tell.
  EXPECT_EQ(hair().layer.get(), layer);
  EXPECT_EQ(view.editMode, EditMode::Contour) << "the tab's curve state stays";
}

TEST_F(HairPanelTest, SaveKeepsOnlyNewDyeAndReopeningKeepsItOnThePhoto) {
  panel().SaveDye();  // nothing painted yet
  EXPECT_TRUE(hair().committedLayers.empty());

  Dye(2, 2, 10, 10);
  Gdiplus::Bitmap* painted = hair().layer.get();
  panel().SaveDye();
  ASSERT_EQ(hair().committedLayers.size(), 1u);
  EXPECT_EQ(hair().committedLayers[0].get(), painted);
  EXPECT_EQ(CountAlpha(hair().layer), 0);
  EXPECT_EQ(view.editMode, EditMode::Brush);
  panel().SaveDye();  // no stroke since: no empty layer is kept
  EXPECT_EQ(hair().committedLayers.size(), 1u);

  // The tab opens again without a stroke in between: the kept dye stays shown, nothing is added.
  panel().SelectTab(0);
  EXPECT_EQ(hair().committedLayers.size(), 1u);
  EXPECT_EQ(hair().present, 1);
  // The current layer is empty, so the overlay must consist of the kept dye alone.
  EXPECT_EQ(Alphas(view.makeupOverlay.get()), Alphas(painted));
  EXPECT_TRUE(PhotoIsClean());
}

TEST_F(HairPanelTest, ClearingRemovesKeptLayersToo) {
  Dye(2, 2, 10, 10);
  panel().SaveDye();
  Dye(36, 2, 44, 10);
  panel().SelectTab(0);  // the second dye is kept by reopening the tab
  ASSERT_EQ(hair().committedLayers.size(), 2u);
  // This stroke lies below the face, which ends at y 27, and stays uncommitted. The clear thus
  // meets two kept layers and one current layer.
  Dye(20, 30, 30, 34);

  panel().ClearDye();
  EXPECT_TRUE(hair().committedLayers.empty());
  EXPECT_TRUE(hair().committedCopies.empty());
  EXPECT_EQ(hair().present, 0);
  for (Gdiplus::Bitmap* b :
       {hair().layer.get(), hair().layerCopy.get(), hair().paintedMask.get(), hair().blurredMask.get()})
    EXPECT_EQ(CountAlpha(b), 0);
  EXPECT_EQ(CountAlpha(view.makeupOverlay.get()), 0);
  EXPECT_TRUE(PhotoIsClean());
  EXPECT_EQ(view.editMode, EditMode::Brush);
  EXPECT_EQ(panel().dyeBrushButton.currentImage, panel().dyeBrushButton.highlightImage);

  // A clear without dye does nothing; a new stroke paints again.
  panel().ClearDye();
  Dye(2, 2, 10, 10);
  EXPECT_GT(CountAlpha(view.makeupOverlay.get()), 0);
}

TEST_F(HairPanelTest, APaletteColourRedyesOnlyDyePaintedSinceTheTabOpened) {
  colors.paletteRed = {30, 200};
  colors.paletteGreen = {30, 40};
  colors.paletteBlue = {220, 40};
  // Just opened: the brush takes the colour, the hair set stays.
  Gdiplus::Bitmap* layer = hair().layer.get();
  colors.ApplyPaletteColor(0, 0);
  // brushColor runs red, green, blue, so index 2 is blue here, the reverse of the pixel order used
  // below.
  EXPECT_EQ(panel().brushColor[2], 220);
  EXPECT_EQ(hair().layer.get(), layer);

  Dye(2, 2, 10, 10);
  Dye(36, 2, 44, 10);
  colors.ApplyPaletteColor(0, 0);  // blue
  const Px a = PixelAt(hair().layer, 5, 5), b = PixelAt(hair().layer, 40, 5);
  EXPECT_GT(a[0], a[2]) << "blue over red";
  EXPECT_EQ(a, b) << "both strokes in the one colour";
  // The re-dye must renew the copy along with the layer, since the transparency slider rebuilds
  // the layer from that copy.
  EXPECT_EQ(Alphas(hair().layer), Alphas(hair().layerCopy));
  EXPECT_EQ(Alphas(view.makeupOverlay.get()), Alphas(hair().layer));
  EXPECT_TRUE(PhotoIsClean());
}

TEST_F(HairPanelTest, APaletteColourRedyesWithTheSoftEdgeOfTheViewsOwnRedye) {
  // Dark hair on the left, a light wall from x 24 on; the stroke stops two pixels short of it.
  PackedPixels p;
  ReadPixels(view.workPhoto.get(), p);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      BYTE* q = p.At(x, y);
      // The hair varies between 40 and 50: at x 3, y 4 the sum 33 leaves remainder 0 and gives 40.
      // The wall is a flat 225, which makes a strong edge at x 24.
      const BYTE v = x < 24 ? static_cast<BYTE>(40 + (x * 7 + y * 3) % 11) : static_cast<BYTE>(225);
      q[0] = q[1] = q[2] = v;
    }
  WritePixels(view.workPhoto.get(), p);
  view.faceRegion->MakeEmpty();
  // The set was prepared on the uniform photo during setup, so it has to be prepared again to take
  // in the new pixels.
  PreparePaintedLayerSet(hair(), view.workPhoto.get());
  Dye(2, 2, 22, 34);
  view.paintMargin = 6;
  view.RecolorHair();
  const std::vector<int> own = Alphas(hair().blurredMask);
  // Alphas run row by row, so row 5 starts at 5 * kW. The stroke's last column is 21, which puts x
  // 23 two pixels and x 25 four pixels outside it, within the margin of 6.
  ASSERT_GT(own[5 * kW + 23], 0) << "the soft edge reaches beyond the stroke";
  ASSERT_GT(own[5 * kW + 25], 0) << "onto the wall as well: the brush is the user's";

  colors.paletteRed = {200};
  colors.paletteGreen = {40};
  colors.paletteBlue = {40};
  colors.ApplyPaletteColor(0, 0);
  // Both ways of re-dyeing must blur the mask alike, or choosing a colour would visibly change the
  // width of the dye's edge.
  EXPECT_EQ(Alphas(hair().blurredMask), own);
  EXPECT_EQ(Alphas(hair().layer), own);
}

TEST_F(HairPanelTest, APaletteColourAfterEverythingWasErasedChangesNothing) {
  Dye(2, 2, 10, 10);
  Stroke(0, 0, 14, 14);
  ASSERT_EQ(view.EraseHairStroke(), 1);  // the mask is empty, the set still counts as dyed
  ASSERT_EQ(hair().present, 1);
  ASSERT_EQ(view.brushState, 0);
  Gdiplus::Bitmap* layer = hair().layer.get();
  // Both addresses are noted because the re-dye also receives the work photo's holder; neither
  // image may be replaced when there is nothing to dye.
  Gdiplus::Bitmap* photo = view.workPhoto.get();
  colors.paletteRed = {200};
  colors.paletteGreen = {40};
  colors.paletteBlue = {40};
  colors.ApplyPaletteColor(0, 0);
  EXPECT_EQ(hair().layer.get(), layer);
  EXPECT_EQ(view.workPhoto.get(), photo);
  EXPECT_EQ(CountAlpha(hair().layer), 0);
  EXPECT_FALSE(RecolorHairDye(hair(), view.workPhoto, 40, RGB(200, 40, 40))) << "a wide blur of nothing";
}

TEST_F(HairPanelTest, TheLeftBarHandsTheViewTheEraserAndTheCurveEditingTillTheTabChanges) {
  // The view learns the panels' state through this link, and the test takes it back at the end so
  // that no pointer into the bar remains.
  view.panelLink = &bar.viewSide;
  EXPECT_EQ(view.GatherEditPanels().protectCurveEditing, 1);
  EXPECT_EQ(view.GatherDragPanels().eraseMode, 0);
  // The two toggles exclude each other in this direction: choosing the eraser ends curve editing,
  // and showing the curve starts it again.
  panel().ClickToggle(HairToggle::Erase);
  EXPECT_EQ(view.GatherDragPanels().eraseMode, 1);
  EXPECT_EQ(view.GatherEditPanels().protectCurveEditing, 0);
  panel().ClickToggle(HairToggle::ShowCurve);
  EXPECT_EQ(view.GatherEditPanels().protectCurveEditing, 1);

  bar.SelectFeatureTab(kTabEyeliner);
  EXPECT_EQ(panel().faceCurveEditing, 0);
  EXPECT_EQ(view.GatherEditPanels().protectCurveEditing, 0);
  EXPECT_EQ(view.GatherDragPanels().eraseMode, 0) << "the eraser belongs to the hair tab";
  view.panelLink = nullptr;
}

// Equal red, green and blue, black included, carry no hue, so the photo is shifted towards the
// grey. Other colours pass on just their hue, and the expected image is built with the same
// filters for comparison.
TEST(HairDyeTint, AGreyShiftsAndAColourWithAHueColorizesAtSaturation50) {
  auto photo = MakeBitmap(6, 4, Px{60, 110, 170, 255});
  struct Case {
    BYTE r, g, b;
    bool grey;
  } cases[] = {{128, 128, 128, true}, {0, 0, 0, true}, {200, 40, 40, false}, {30, 30, 220, false}};
  for (const Case& c : cases) {
    // The caller owns the returned bitmap, so it goes straight into a unique_ptr.
    std::unique_ptr<Gdiplus::Bitmap> made(HairDyeTint(photo.get(), RGB(c.r, c.g, c.b)));
    std::unique_ptr<Gdiplus::Bitmap> expected;
    if (c.grey) {
      expected.reset(CloneWholeBitmap(photo.get()));
      std::unique_ptr<Gdiplus::Bitmap> templ(CloneWholeBitmap(photo.get()));
      ShiftColorToTarget(expected.get(), templ.get(), c.r, c.g, c.b);
    } else {
      RgbColor rgb;
      rgb.red = c.r / 255.0;
      rgb.green = c.g / 255.0;
      rgb.blue = c.b / 255.0;
      HslColor hsl;
      ColorizeFilter::RgbToHsl(&rgb, &hsl);
      // The hue is a fraction of the full circle and is scaled to whole degrees, cutting off the
      // rest; the tint must round the same way to match pixel for pixel.
      expected.reset(CKalyraView::ColorizeBitmap(photo.get(), static_cast<int>(360.0 * hsl.hue), 0, 50));
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(AllPixels(made.get()), AllPixels(expected.get())) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  EXPECT_EQ(HairDyeTint(nullptr, RGB(1, 2, 3)), nullptr);
}

}  // namespace
