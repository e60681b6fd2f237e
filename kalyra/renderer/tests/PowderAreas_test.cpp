#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "kalyra/renderer/FoundationLayer.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/tests/FaceScene.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

namespace {

class PowderTest : public FaceScene {
 protected:
  MakeupLayer& First(int area) { return scene.powderLayer[area]; }
  MakeupLayer& Second(int area) { return scene.powderLayer2[area]; }
  // Areas out of 1 to 7 reach no slot; slot 1 stands for them, to show that nothing changes.
  int Slot(int area) const { return area >= 1 && area <= 7 ? area : 1; }
  void Build(int area) {
    BuildPowderAreaRegion(First(Slot(area)), Second(Slot(area)), scene.controlPoints, scene.landmarks, area);
  }
  // The second layers take secondColour (the colour bar's active colour in the program).
  void Colour(int area) { ColorPowderArea(First(Slot(area)), Second(Slot(area)), secondColour, area); }
  COLORREF secondColour = 0;
};

TEST_F(PowderTest, BitmapSizeAndRectangleAroundTheBox) {
  // Area 4's points span 10 x 6 pixels from (100, 200).
  scene.controlPoints[9] = {106, 203};
  scene.landmarks[45] = {110, 206};
  scene.landmarks[51] = {108, 200};
  Build(4);
  ASSERT_NE(First(4).image, nullptr);
  EXPECT_EQ(First(4).image->GetWidth(), 20u);
  EXPECT_EQ(First(4).image->GetHeight(), 24u);
  EXPECT_EQ((std::array<int, 4>{First(4).rect.left, First(4).rect.top, First(4).rect.right, First(4).rect.bottom}),
            (std::array<int, 4>{95, 191, 115, 215}));
}

TEST_F(PowderTest, AreasOneAndTwoReachTwiceTheirBoxBeyondIt) {
  UseDefaultFace(1.0);
  const auto& n = scene.controlPoints;
  Build(1);
  const int m = (n[41].x + n[47].x) / 2;
  const int bh = (n[44].y - 30) - (n[41].y - 8);
  ASSERT_GT(bh, 0);
  ASSERT_NE(First(1).image, nullptr);
  EXPECT_EQ(First(1).image->GetWidth(), 40u);
  EXPECT_EQ(static_cast<int>(First(1).image->GetHeight()), 5 * bh);
  EXPECT_EQ(First(1).rect.left, m - 4 - 16);
  EXPECT_EQ(First(1).rect.top, n[41].y - 8 - (2 * 5 * bh) / 5);
}

TEST_F(PowderTest, AreaZeroTouchesNothing) {
  UseDefaultFace(1.0);
  Build(0);
  Colour(0);
  for (int area = 0; area < 8; ++area)
    for (const MakeupLayer* layer : {&scene.powderLayer[area], &scene.powderLayer2[area]}) {
      EXPECT_EQ(layer->image, nullptr);
      EXPECT_EQ(layer->region, nullptr);
    }
}

TEST_F(PowderTest, StrengthInsideTheRegionColourEverywhere) {
  UseDefaultFace(2.0);
  First(7).colors[0] = RGB(230, 190, 160);
  Build(7);
  Colour(7);
  Gdiplus::Bitmap* image = First(7).image.get();
  const RECT r = First(7).rect;
  // A cheek point deep inside the face (sigma 3 blur of a flat area), and a corner far outside.
  const POINT cheek{(scene.controlPoints[2].x + scene.controlPoints[44].x) / 2, scene.controlPoints[44].y};
  // Flat areas keep their values but for the truncation of the two blur passes.
  auto near = [](const Px& p, const Px& q) {
    for (int c = 0; c < 4; ++c)
      if (std::abs(p[c] - q[c]) > 2) return false;
    return true;
  };
  EXPECT_NEAR(PixelAt(image, cheek.x - r.left, cheek.y - r.top)[3], 100, 2);
  EXPECT_TRUE(near(PixelAt(image, 0, 0), Px{160, 190, 230, 0}));
  // Inside the left eye nothing.
  const POINT eye{(scene.controlPoints[9].x + scene.controlPoints[13].x) / 2, scene.controlPoints[9].y};
  EXPECT_LT(PixelAt(image, eye.x - r.left, eye.y - r.top)[3], 100);

  First(7).visible = 0;
  Colour(7);
  int bad = 0;
  for (const Px& p : AllPixels(First(7).image.get())) bad += p[3] != 0 || !near(p, Px{160, 190, 230, 0});
  EXPECT_EQ(bad, 0);
}

TEST_F(PowderTest, AreasOneSixAndSevenUseTheFirstLayerOnly) {
  UseDefaultFace(2.0);
  for (int area : {1, 6, 7}) {
    Second(area).region.reset(new Gdiplus::Region());
    Second(area).image.reset(MakeBitmap(5, 5, {1, 2, 3, 4}).release());
    Build(area);
    EXPECT_EQ(Second(area).region, nullptr) << area;
    EXPECT_NE(First(area).image, nullptr);
    Colour(area);
    // Area 7 never colours a second layer, even one with an image.
    if (area == 7) {
      EXPECT_EQ(PixelAt(Second(area).image.get(), 2, 2), (Px{1, 2, 3, 4}));
    }
  }
}

TEST_F(PowderTest, TheLeftEyeIsCutOutOfTheFirstBandOnly) {
  UseDefaultFace(2.0);
  Build(3);
  std::unique_ptr<Gdiplus::Region> leftEye(ClosedCurveRegion(&scene.controlPoints[9], 8));
  std::unique_ptr<Gdiplus::Region> rightEye(ClosedCurveRegion(&scene.controlPoints[17], 8));
  std::unique_ptr<Gdiplus::Region> first(First(3).region->Clone()), second(Second(3).region->Clone());
  first->Intersect(leftEye.get());
  second->Intersect(rightEye.get());
  EXPECT_TRUE(first->IsEmpty());
  EXPECT_FALSE(second->IsEmpty());
  const POINT below{scene.landmarks[46].x, scene.landmarks[46].y + 8};
  EXPECT_TRUE(First(3).region->IsVisible(below.x, below.y));
}

TEST_F(PowderTest, APointlikeAreaIsSkipped) {
  // Every point at one place: area 4 has no box.
  for (auto& p : scene.controlPoints) p = {50, 50};
  for (auto& p : scene.landmarks) p = {50, 50};
  First(4).image.reset(MakeBitmap(3, 3, {0, 0, 0, 0}).release());
  Build(4);
  EXPECT_EQ(First(4).image, nullptr);
  Colour(4);
  EXPECT_EQ(First(4).image, nullptr);
}

}  // namespace
