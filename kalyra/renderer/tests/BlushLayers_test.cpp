/*
 * Builds blush layers from cheek points and checks the resulting image, rectangle and regions. A
 * test sets the points, colours, strength, fill, photo and face region first, then calls BuildLeft
 * or BuildRight, which hand the current values to BuildBlushLayer. Pixels are read in the layer's
 * own coordinates, so a photo position has the rectangle's corner subtracted. The later tests
 * cover cheeks that are tiny, far too large or without any area.
 */
#include "kalyra/renderer/BlushLayers.h"

#include <gtest/gtest.h>

#include <memory>

#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/tests/FaceScene.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

namespace {

// The build helpers read the fill, the angle and the scene when they are called, so a change made
// after a build has no effect until the next one.
class BlushTest : public FaceScene {
 protected:
  // A rounded cheek of five points spanning (100, 200) to (160, 250).
  void Cheeks(int dx = 0) {
    // A negative dx moves the cheek left, which lets a test push the layer's rectangle past the
    // photo's edge.
    const std::vector<POINT> cheek = {{100 + dx, 220}, {130 + dx, 200}, {160 + dx, 220}, {150 + dx, 250},
                                      {110 + dx, 250}};
    for (MakeupLayer* l : {&scene.blushLayer[0], &scene.blushLayer[1]}) {
      l->points = cheek;
      l->colors[0] = RGB(255, 0, 0);
      l->colors[1] = RGB(0, 0, 255);
    }
  }
  MakeupLayer& Left() { return scene.blushLayer[0]; }
  MakeupLayer& Right() { return scene.blushLayer[1]; }
  void BuildLeft() { BuildBlushLayer(Left(), false, mode, angle, scene.workPhoto, scene.faceRegion); }
  void BuildRight() { BuildBlushLayer(Right(), true, mode, angle, scene.workPhoto, scene.faceRegion); }
  BlushFill mode = BlushFill::Single;
  int angle = 0;  // the gradient angle
};

TEST_F(BlushTest, ImageAndRectangleAroundThePoints) {
  Cheeks();
  mode = BlushFill::Gradient;
  BuildLeft();
  ASSERT_NE(Left().image, nullptr);
  // The points' box is 60 x 50 and gets a margin of 20 on each side, hence 100 x 90.
  EXPECT_EQ(Left().image->GetWidth(), 100u);
  EXPECT_EQ(Left().image->GetHeight(), 90u);
  EXPECT_EQ((std::array<int, 4>{Left().rect.left, Left().rect.top, Left().rect.right, Left().rect.bottom}),
            (std::array<int, 4>{80, 180, 180, 270}));
  EXPECT_TRUE(Left().region->IsVisible(130, 230));
  EXPECT_TRUE(Left().region2->IsVisible(130, 200));   // on the outline
  EXPECT_FALSE(Left().region2->IsVisible(130, 230));  // well inside
  EXPECT_EQ(AllPixels(Left().sourceImage.get()), AllPixels(Left().image.get()));
}

TEST_F(BlushTest, GradientAlphaFollowsStrengthAndIgnoresTheFaceRegion) {
  struct Case {
    int strength, centre;
  };
  // Deep inside: strength + 30 before the blur; the band's strength - 20 pulls the edge down.
  const Case cases[] = {{100, 130}, {10, 40}};
  // This region lies far from both cheeks. If the gradient fill were clipped to it, the alpha at
  // the centre would be 0.
  scene.faceRegion = new Gdiplus::Region(Gdiplus::Rect(0, 0, 10, 10));
  mode = BlushFill::Gradient;
  for (const Case& c : cases) {
    // A large cheek, so that its middle lies beyond the band and the blur's reach.
    for (MakeupLayer* l : {&Left(), &Right()}) {
      l->points = {{100, 300}, {250, 200}, {400, 300}, {250, 400}};
      l->strength = c.strength;
    }
    BuildLeft();
    BuildRight();
    for (MakeupLayer* l : {&Left(), &Right()}) {
      // The cheek's centre is (250, 300) in the photo. With the rectangle starting at (80, 180),
      // that is pixel (170, 120) of the layer.
      EXPECT_NEAR(PixelAt(l->image.get(), 250 - l->rect.left, 300 - l->rect.top)[3], c.centre, 1) << c.strength;
      // The layer's corner lies in the margin, out of reach of both the cheek and its blur.
      EXPECT_EQ(PixelAt(l->image.get(), 0, 0)[3], 0);
    }
  }
}

TEST_F(BlushTest, SingleGreyColourIsABlackBlushInsideTheFace) {
  Cheeks();
  mode = BlushFill::Single;
  // The face region ends at x 130: the cheek's right half lies outside it.
  scene.faceRegion = new Gdiplus::Region(Gdiplus::Rect(0, 0, 130, 1000));
  Left().colors[0] = RGB(128, 128, 128);
  // The photo is coloured, so black pixels in the layer show that a grey blush takes nothing from
  // it.
  scene.workPhoto = MakeBitmap(300, 300, {50, 100, 150, 255}).release();
  BuildLeft();
  Gdiplus::Bitmap* image = Left().image.get();
  // In the layer these are the pixels (32, 48), inside both the cheek and the face region, and
  // (95, 48), to the right of both.
  const Px inside = PixelAt(image, 112 - 80, 228 - 180), outside = PixelAt(image, 175 - 80, 228 - 180);
  EXPECT_EQ((Px{inside[0], inside[1], inside[2]}), (Px{0, 0, 0}));
  EXPECT_GT(inside[3], outside[3]);
  EXPECT_EQ(PixelAt(image, 99, 45)[3], 0);
}

TEST_F(BlushTest, SingleColourTakesTheColourisedPhotoLinedUpPastItsLeftEdge) {
  Cheeks(-90);  // rect.left = -10
  mode = BlushFill::Single;
  scene.workPhoto = MakeBitmap(300, 300, {50, 100, 150, 255}).release();
  BuildLeft();
  ASSERT_EQ(Left().rect.left, -10);
  // The photo is one even colour, so tinting a single pixel gives the value expected anywhere on
  // it.
  std::unique_ptr<Gdiplus::Bitmap> photoPart(MakeBitmap(1, 1, {50, 100, 150, 255}));
  // Hue of pure red is 0.
  std::unique_ptr<Gdiplus::Bitmap> tinted(ColorizeBitmap(photoPart.get(), 0, -30, 100));
  const Px t = PixelAt(tinted.get(), 0, 0);
  // With the rectangle starting at x -10, column 9 of the layer is photo column -1, where there is
  // no photo and the colour stays black. Column 10 is photo column 0, the first one tinted.
  const Px before = PixelAt(Left().image.get(), 9, 45), at = PixelAt(Left().image.get(), 10, 45);
  EXPECT_EQ((Px{before[0], before[1], before[2]}), (Px{0, 0, 0}));
  EXPECT_EQ((Px{at[0], at[1], at[2]}), (Px{t[0], t[1], t[2]}));
}

TEST_F(BlushTest, SmallCheeksBlurBothSidesWithTheSameShrunkKernel) {
  // A square of 3 x 3 plus the margin of 20 on each side makes a layer 43 pixels wide.
  for (MakeupLayer* l : {&Left(), &Right()}) l->points = {{50, 50}, {53, 50}, {53, 53}, {50, 53}};
  mode = BlushFill::Gradient;
  BuildLeft();
  BuildRight();
  ASSERT_EQ(Left().image->GetWidth(), 43u);  // narrower than the 49 taps of sigma 8
  const auto left = AllPixels(Left().image.get()), right = AllPixels(Right().image.get());
  ASSERT_EQ(left.size(), right.size());
  // Stops at the first pixel that differs instead of reporting each one.
  for (size_t i = 0; i < left.size(); ++i) ASSERT_EQ(left[i][3], right[i][3]) << i;
}

// A cheek whose image cannot be made (too many pixels) leaves the layer as it was: its image,
// source image, regions and rectangle all stay those of the last build.
TEST_F(BlushTest, ACheekTooLargeForAnImageLeavesTheLayerAsItWas) {
  Cheeks();
  BuildLeft();
  ASSERT_NE(Left().image, nullptr);
  // The pixels are copied out, so the comparison after the second build does not depend on the
  // bitmaps still being the same objects.
  const auto image = AllPixels(Left().image.get()), source = AllPixels(Left().sourceImage.get());
  const RECT rect = Left().rect;
  // With the margin this asks for 16440 x 16440 pixels, about 270 million, or over a gigabyte at
  // four bytes each.
  Left().points = {{0, 0}, {16400, 0}, {16400, 16400}, {0, 16400}};
  BuildLeft();
  ASSERT_NE(Left().image, nullptr);
  EXPECT_EQ(AllPixels(Left().image.get()), image);
  EXPECT_EQ(AllPixels(Left().sourceImage.get()), source);
  EXPECT_EQ((std::array<int, 4>{Left().rect.left, Left().rect.top, Left().rect.right, Left().rect.bottom}),
            (std::array<int, 4>{rect.left, rect.top, rect.right, rect.bottom}));
  EXPECT_TRUE(Left().region->IsVisible(130, 230));
  // This point lies inside the large cheek, so it would be visible if the region had been replaced
  // although the image failed.
  EXPECT_FALSE(Left().region->IsVisible(8000, 8000));
  EXPECT_TRUE(Left().region2->IsVisible(130, 200));
}

TEST_F(BlushTest, DegeneratePointSetsAreSkipped) {
  // No points, two points, and three points on a horizontal and on a vertical line: none of these
  // encloses an area.
  const std::vector<std::vector<POINT>> sets = {{}, {{5, 5}, {9, 9}}, {{1, 1}, {5, 1}, {9, 1}}, {{3, 0}, {3, 4}, {3, 9}}};
  mode = BlushFill::Gradient;
  for (const auto& points : sets) {
    Left().points = points;
    BuildLeft();
    // The sets share one layer that starts empty, so a build that went through for any of them
    // would show here.
    EXPECT_EQ(Left().image, nullptr);
    EXPECT_EQ(Left().region, nullptr);
  }
}

}  // namespace
