// The left bar's powder: the second layers take the colour bar's active colour.
#include <gtest/gtest.h>

#include <algorithm>

#include "kalyra/bars/tests/FaceFixture.h"
#include "kalyra/renderer/tests/PixelFixtures.h"

namespace {

class PowderTest : public ViewFixture {
 protected:
  MakeupLayer& Second(int area) { return view.powderLayer2[area]; }
};

TEST_F(PowderTest, SecondLayersTakeTheColourBarsSelectedColour) {
  // The face must be set before the regions are built from it.
  UseDefaultFace(2.0);
  colorBar.currentRed[2] = 11;  // red of entry 2
  colorBar.currentGreen[2] = 22;
  colorBar.currentBlue[2] = 33;
  colorBar.activeColor = 2;
  // The region is built first and then coloured, area by area.
  for (int area = 2; area <= 5; ++area) {
    bar.foundation.BuildPowderAreaRegion(area);
    bar.foundation.ColorPowderArea(area);
    ASSERT_NE(Second(area).image, nullptr) << area;
    EXPECT_NE(Second(area).region, nullptr);
    // Pixels are stored blue, green, red, alpha, so index 0 is compared with the blue value 33.
    const Px p = PixelAt(Second(area).image.get(), 0, 0);
    EXPECT_NEAR(p[0], 33, 2) << area;
    EXPECT_NEAR(p[1], 22, 2) << area;
    EXPECT_NEAR(p[2], 11, 2) << area;
    // The colour check says nothing about opacity, so the highest alpha shows that the image is
    // not wholly transparent.
    int top = 0;
    for (const Px& q : AllPixels(Second(area).image.get())) top = std::max(top, q[3]);
    EXPECT_GT(top, 0) << area;
  }
}

}  // namespace
