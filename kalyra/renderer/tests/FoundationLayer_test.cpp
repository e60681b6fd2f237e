/*
 * Tests the foundation layer in its two steps: one sizes the bitmap, sets its origin in the photo
 * and cuts the features out of the region, the other fills it with one colour at a level's alphas.
 * The region step has to run first, because the layer step takes the region and origin it leaves
 * in the scene. The level test works out its alphas again from the regions and compares them where
 * the blur meets a single value.
 */
#include "kalyra/renderer/FoundationLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kalyra/renderer/MakeupAnchors.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/tests/FaceScene.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

namespace {

// The blur (sigma 3) reaches 9 pixels: a pixel whose 19 x 19 neighbourhood has one value before
// the blur keeps it after, but for the truncation of each of the two passes.
constexpr int kReach = 9;

class FoundationTest : public FaceScene {
 protected:
  // Alpha before the blur at a layer pixel, found from the regions independently of the builder.
  int ExpectedAlpha(int x, int y, int base, int middle, int high) {
    // The layer's region is in layer coordinates, the face region and the groups in photo
    // coordinates, so both forms of the point are needed. With the origin at (150, 60), layer
    // pixel (100, 320) is photo point (250, 380).
    const int ox = scene.foundationOrigin.x, oy = scene.foundationOrigin.y;
    const POINT p{x + ox, y + oy};
    if (!scene.foundationLayer.region->IsVisible(x, y)) return 0;
    if (scene.faceRegion && !scene.faceRegion->IsVisible(p.x, p.y)) return 0;
    // Built once and kept for the rest of the test, so the control points must not change after
    // the first call.
    if (groups_.empty()) {
      POINT anchors[kMakeupAnchorCount];
      ComputeMakeupAnchors(scene.controlPoints.data(), anchors, 0, 0, 1.0);
      // Start and length of each group in the anchor array: 38 anchors in a row, without gaps.
      const int spans[6][2] = {{0, 6}, {6, 6}, {12, 10}, {22, 6}, {28, 6}, {34, 4}};
      for (const auto& g : spans) groups_.emplace_back(ClosedCurveRegion(&anchors[g[0]], g[1]));
    }
    int value = base;
    // Groups 0 and 1 set the high value; later ones raise to the middle value but can't lower it.
    // At level 1 a pixel in groups 1 and 3 goes from 90 to 120, then max(120, 110) keeps 120.
    for (int g = 0; g < 6; ++g)
      if (groups_[g]->IsVisible(p.x, p.y)) value = g < 2 ? high : std::max(value, middle);
    return value;
  }
  std::vector<std::unique_ptr<Gdiplus::Region>> groups_;
  // A pixel whose whole neighbourhood expects the same alpha, scanning from (x, y) rightwards.
  bool FlatPixelNear(int& x, int y, int base, int middle, int high, int& value) {
    // x is moved in place, so the caller gets the pixel found and goes on from there. The bound
    // keeps the neighbourhood off the bitmap's right edge.
    for (; x < static_cast<int>(scene.foundationLayer.image->GetWidth()) - kReach; x += 3) {
      value = ExpectedAlpha(x, y, base, middle, high);
      bool flat = true;
      // Samples every third pixel, 7 x 7 points instead of 361, to keep the region lookups few.
      for (int j = -kReach; j <= kReach && flat; j += 3)
        for (int i = -kReach; i <= kReach && flat; i += 3)
          flat = ExpectedAlpha(x + i, y + j, base, middle, high) == value;
      if (flat) return true;
    }
    return false;
  }
};

TEST_F(FoundationTest, BitmapAndOriginFollowTheFaceBox) {
  // Face box 100 x 120 at (200, 300); eyes, brows and mouth small inside it.
  const POINT face[9] = {{200, 300}, {200, 360}, {220, 400}, {250, 420}, {280, 400}, {300, 360},
                         {300, 300}, {270, 310}, {230, 310}};
  for (int i = 0; i < 9; ++i) scene.controlPoints[i] = face[i];
  // These points fall in x 240 to 249 and y 340 to 346, so the nine outline points alone set the
  // box.
  for (int i = 9; i < kControlPointCount; ++i) scene.controlPoints[i] = POINT{240 + i % 4 * 3, 340 + i % 3 * 3};
  BuildFoundationRegion(scene.foundationLayer, scene.foundationOrigin, scene.controlPoints);
  ASSERT_NE(scene.foundationLayer.image, nullptr);
  // The box grows by half its width on each side, two heights above and one below: 100 + 2 * 50 =
  // 200 and 4 * 120 = 480, with the origin at 200 - 50 = 150 and 300 - 2 * 120 = 60.
  EXPECT_EQ(scene.foundationLayer.image->GetWidth(), 200u);
  EXPECT_EQ(scene.foundationLayer.image->GetHeight(), 480u);
  EXPECT_EQ(scene.foundationOrigin.x, 150);
  EXPECT_EQ(scene.foundationOrigin.y, 60);
  // The region is kept in layer coordinates.
  EXPECT_TRUE(scene.foundationLayer.region->IsVisible(250 - 150, 380 - 60));
  // Read as layer coordinates, the same numbers mean photo point (400, 440), which is outside the
  // face box.
  EXPECT_FALSE(scene.foundationLayer.region->IsVisible(250, 380));
}

TEST_F(FoundationTest, EyesBrowsAndMouthAreCutOut) {
  UseDefaultFace(2.0);
  BuildFoundationRegion(scene.foundationLayer, scene.foundationOrigin, scene.controlPoints);
  const Gdiplus::Region* region = scene.foundationLayer.region.get();
  const int ox = scene.foundationOrigin.x, oy = scene.foundationOrigin.y;
  auto centre = [&](int first) {
    int x = 0, y = 0;
    for (int i = 0; i < 8; ++i) x += scene.controlPoints[first + i].x, y += scene.controlPoints[first + i].y;
    return POINT{x / 8 - ox, y / 8 - oy};
  };
  for (int first : {9, 17, 25, 33, 48}) {
    const POINT c = centre(first);
    EXPECT_FALSE(region->IsVisible(c.x, c.y)) << first;
  }
  const POINT cheek = {(scene.controlPoints[2].x + scene.controlPoints[44].x) / 2 - ox, scene.controlPoints[44].y - oy};
  EXPECT_TRUE(region->IsVisible(cheek.x, cheek.y));
}

TEST_F(FoundationTest, LevelsGiveTheirAlphasInsideTheFaceRegion) {
  struct Case {
    int level, base, middle, high;
  };
  const Case cases[] = {{1, 90, 110, 120}, {2, 60, 80, 90}, {0, 30, 50, 60}, {3, 30, 50, 60}};
  UseDefaultFace(2.0);
  scene.foundationLayer.colors[0] = RGB(240, 200, 170);
  BuildFoundationRegion(scene.foundationLayer, scene.foundationOrigin, scene.controlPoints);
  // The face region keeps the upper part of the face only.
  scene.faceRegion = new Gdiplus::Region(Gdiplus::Rect(0, 0, 800, 560));
  for (const Case& c : cases) {
    BuildFoundationLayer(scene.foundationLayer, scene.foundationOrigin, scene.controlPoints, scene.faceRegion, c.level);
    Gdiplus::Bitmap* image = scene.foundationLayer.image.get();
    int seen[3] = {0, 0, 0};
    const int oy = scene.foundationOrigin.y;
    // These photo rows end 40 above the face region's edge at 560, beyond the blur's reach of 9;
    // row 600, checked below, is as far under it.
    for (int y : {440 - oy, 480 - oy, 520 - oy}) {
      for (int x = 300; x < static_cast<int>(image->GetWidth()) - 300; x += 13) {
        int value = 0;
        if (!FlatPixelNear(x, y, c.base, c.middle, c.high, value)) break;
        const Px p = PixelAt(image, x, y);
        EXPECT_NEAR(p[3], value, 2) << c.level << " at " << x << "," << y;
        EXPECT_NEAR(p[2], 240, 2);
        EXPECT_NEAR(p[0], 170, 2);
        for (int k = 0; k < 3; ++k) seen[k] += value == (k == 0 ? c.base : k == 1 ? c.middle : c.high);
      }
    }
    // The product is zero if one of the three alphas was never sampled, so a scan that misses a
    // group can't pass unnoticed.
    EXPECT_GT(seen[0] * seen[1] * seen[2], 0) << "every value met at level " << c.level;
    EXPECT_EQ(AllPixels(scene.foundationLayer.sourceImage.get()), AllPixels(image));
    // Below the face region's edge nothing shows.
    EXPECT_EQ(PixelAt(image, image->GetWidth() / 2, 600 - oy)[3], 0);
  }
}

TEST_F(FoundationTest, RecolouringKeepsRegionAndOrigin) {
  UseDefaultFace(1.0);
  BuildFoundationRegion(scene.foundationLayer, scene.foundationOrigin, scene.controlPoints);
  BuildFoundationLayer(scene.foundationLayer, scene.foundationOrigin, scene.controlPoints, scene.faceRegion, 1);
  const Gdiplus::Region* region = scene.foundationLayer.region.get();
  const int ox = scene.foundationOrigin.x;
  scene.foundationLayer.colors[0] = RGB(10, 20, 30);
  BuildFoundationLayer(scene.foundationLayer, scene.foundationOrigin, scene.controlPoints, scene.faceRegion, 0);
  EXPECT_EQ(scene.foundationLayer.region.get(), region);
  EXPECT_EQ(scene.foundationOrigin.x, ox);
  int top = 0;
  // The colour is expected in every pixel, whatever its alpha. Bytes run blue, green, red, alpha,
  // so RGB(10, 20, 30) reads back as 30, 20, 10.
  for (const Px& p : AllPixels(scene.foundationLayer.image.get())) {
    top = std::max(top, p[3]);
    EXPECT_NEAR(p[0], 30, 2);
    EXPECT_NEAR(p[1], 20, 2);
    EXPECT_NEAR(p[2], 10, 2);
  }
  EXPECT_LE(top, 60);
  EXPECT_GE(top, 57);
}

// All nine outline points share y = 200, so the face box has no height. The layer step must then
// accept the missing region and leave the image null.
TEST_F(FoundationTest, AFlatOutlineBuildsNothing) {
  for (int i = 0; i < 9; ++i) scene.controlPoints[i] = POINT{100 + i * 10, 200};
  BuildFoundationRegion(scene.foundationLayer, scene.foundationOrigin, scene.controlPoints);
  BuildFoundationLayer(scene.foundationLayer, scene.foundationOrigin, scene.controlPoints, scene.faceRegion, 1);
  EXPECT_EQ(scene.foundationLayer.image, nullptr);
  EXPECT_EQ(scene.foundationLayer.region, nullptr);
}

}  // namespace
