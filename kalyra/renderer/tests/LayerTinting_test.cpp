/*
 * Checks recolouring towards a target colour by comparing every pixel with a result built from
 * lower-level calls. A target with unequal channels must match a colorize at its hue, and a grey
 * one a shift measured against a copy of the source. Each test also compares the source with a
 * snapshot taken first, since a changed source would feed both sides alike and go unnoticed.
 */
#include "kalyra/renderer/LayerTinting.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/imaging/ToneFilters.h"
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
  // Hues drop their fraction: {40, 200, 90} gives 60 * (2 + 50 / 160) = 138.75, so 138. {129, 128,
  // 128} is one step off grey yet still takes the colorize path, with the same result as pure red.
  const Case cases[] = {{255, 0, 0, 0}, {255, 128, 0, 30}, {0, 0, 255, 240}, {129, 128, 128, 0}, {40, 200, 90, 138}};
  Bmp source = Texture();
  const auto before = AllPixels(source.get());
  for (const Case& c : cases) {
    Bmp tinted(TintBitmapToColor(source.get(), c.r, c.g, c.b));
    Bmp expected(ColorizeBitmap(source.get(), c.hue, 0, 50));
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
    // A second copy, so the shift's reference is not the bitmap being compared.
    Bmp templ(CloneWholeBitmap(source.get()));
    ShiftColorToTarget(expected.get(), templ.get(), grey, grey, grey);
    EXPECT_EQ(AllPixels(tinted.get()), AllPixels(expected.get())) << grey;
  }
  EXPECT_EQ(AllPixels(source.get()), before);
}

TEST(LayerTintingTest, ColorizeKeepsAlphaAndLeavesItsInput) {
  Bmp source = Texture();
  const auto before = AllPixels(source.get());
  Bmp out(ColorizeBitmap(source.get(), 340, -30, 100));
  const auto pixels = AllPixels(out.get());
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(pixels[i][3], before[i][3]);
  EXPECT_NE(pixels[0], before[0]);
  EXPECT_EQ(AllPixels(source.get()), before);
  EXPECT_EQ(ColorizeBitmap(nullptr, 0, 0, 50), nullptr);
}

}  // namespace
