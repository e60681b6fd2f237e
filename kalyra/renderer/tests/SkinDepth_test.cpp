// Light makeup over dark skin keeps the skin's depth; over light skin it keeps its own colour.
#include "kalyra/renderer/SkinDepth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/imaging/GaussianBlur.h"
#include "foundation/imaging/RunLengthBlur.h"
#include "kalyra/renderer/tests/PixelFixtures.h"

namespace {

double LumaOf(const Px& p) { return 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2]; }

// Each channel as a share of the colour's luma: what "hue and saturation" mean here.
double ShareDifference(const Px& a, const Px& b) {
  double most = 0;
  for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(a[c] / LumaOf(a) - b[c] / LumaOf(b)));
  return most;
}

}  // namespace

// A layer of one colour over a photo of one skin: the colour stays where it is no lighter than
// that skin allows, and is darkened to what it allows otherwise, its own hue kept or taken towards
// the skin's. Alpha never changes.
TEST(SkinDepth, LightColourDarkenedOverDarkSkinOnly) {
  struct Case {
    const char* name;
    Px skin, colour;
    DepthHue hue;
    bool darkened;
  };
  const Px darkSkin{40, 60, 95, 255}, lightSkin{170, 195, 235, 255};
  const Px beige{180, 205, 236, 120}, lilac{225, 190, 205, 180}, brown{40, 60, 90, 150};
  const Case cases[] = {
      {"beige powder on light skin", lightSkin, beige, DepthHue::Skin, false},
      {"lilac shadow on light skin", lightSkin, lilac, DepthHue::Own, false},
      {"brown shadow on dark skin", darkSkin, brown, DepthHue::Own, false},
      {"beige powder on dark skin", darkSkin, beige, DepthHue::Skin, true},
      {"lilac shadow on dark skin", darkSkin, lilac, DepthHue::Own, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto photo = MakeBitmap(40, 30, c.skin);
    auto layer = MakeBitmap(20, 10, c.colour);
    KeepSkinDepth(layer.get(), 10, 10, photo.get(), 3.0, c.hue);
    const Px got = PixelAt(layer.get(), 10, 5);
    EXPECT_EQ(got[3], c.colour[3]);
    if (!c.darkened) {
      EXPECT_EQ(got, c.colour);
      continue;
    }
    EXPECT_NEAR(LumaOf(got), LightestOverSkin(LumaOf(c.skin)), 1.5);
    EXPECT_LT(LumaOf(got), LumaOf(c.colour) * 0.7);
    if (c.hue == DepthHue::Own) {
      EXPECT_LT(ShareDifference(got, c.colour), 0.03);
    } else {
      // Nearer the skin's hue than the powder's own.
      EXPECT_LT(ShareDifference(got, c.skin), ShareDifference(c.colour, c.skin) * 0.7);
    }
  }
}

// A layer reaching past the photo is darkened only over it; a clear pixel keeps its colour.
TEST(SkinDepth, OnlyPaintOverThePhotoChanges) {
  auto photo = MakeBitmap(20, 20, {40, 60, 95, 255});
  auto layer = MakeBitmap(20, 20, {200, 200, 200, 100});
  SetPixelAt(layer.get(), 3, 5, {200, 200, 200, 0});
  KeepSkinDepth(layer.get(), 10, 0, photo.get(), 0.0, DepthHue::Own);
  EXPECT_LT(PixelAt(layer.get(), 5, 5)[1], 150);               // over the photo
  EXPECT_EQ(PixelAt(layer.get(), 3, 5), (Px{200, 200, 200, 0}));  // clear
  EXPECT_EQ(PixelAt(layer.get(), 15, 5), (Px{200, 200, 200, 100}));  // beyond its right edge
}

// Softened edges of a fill blurred a little (as powder is) fall off over several pixels and never
// spread beyond it: no alpha grows. The middle of a wide patch and of a thin band keeps its alpha.
TEST(SkinDepth, SoftenedEdgesFallOffSlowly) {
  struct Case {
    const char* name;
    RECT paint;
    int steepest;  // the largest step between neighbouring alphas across the left edge
  };
  const Case cases[] = {{"wide patch", {20, 20, 140, 140}, 12}, {"thin band", {20, 73, 140, 87}, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fill = MakeBitmap(160, 160, {180, 205, 236, 0});
    for (int y = c.paint.top; y < c.paint.bottom; ++y)
      for (int x = c.paint.left; x < c.paint.right; ++x) SetPixelAt(fill.get(), x, y, {180, 205, 236, 120});
    std::unique_ptr<Gdiplus::Bitmap> layer(GaussianBlur(fill.get(), 3.0));
    const std::vector<int> before = Alphas(layer.get());
    int steepestBefore = 0;
    for (int x = 0; x < 80; ++x)
      steepestBefore = std::max(steepestBefore, std::abs(PixelAt(layer.get(), x + 1, 80)[3] - PixelAt(layer.get(), x, 80)[3]));
    const int middle = PixelAt(layer.get(), 80, 80)[3];
    SoftenLayerEdges(layer.get(), 16.0);
    EXPECT_GE(PixelAt(layer.get(), 80, 80)[3], middle * 95 / 100);
    const std::vector<int> after = Alphas(layer.get());
    for (size_t i = 0; i < after.size(); ++i) ASSERT_LE(after[i], before[i]) << i;
    int steepest = 0;
    for (int x = 0; x < 80; ++x)
      steepest = std::max(steepest, std::abs(PixelAt(layer.get(), x + 1, 80)[3] - PixelAt(layer.get(), x, 80)[3]));
    EXPECT_LE(steepest, c.steepest) << "blurred fill alone: " << steepestBefore;
  }
}

// Only the paint and what the fall-off reaches around it are worked on: the alphas must be those
// of the whole layer softened at once (its alpha blurred as one plane, the fall-off shortened for
// thin paint), with paint in the middle, on each border, in a corner, two patches far apart, one
// pixel, and a noisy patch.
TEST(SkinDepth, SoftenedEdgesAreThoseOfTheWholeLayer) {
  struct Case {
    const char* name;
    std::vector<RECT> paint;
    double reach;
  };
  const Case cases[] = {
      {"middle", {{40, 30, 70, 50}}, 16.0},
      {"left and top borders", {{0, 0, 25, 18}}, 16.0},
      {"right and bottom borders", {{80, 55, 110, 70}}, 6.0},
      {"two patches", {{3, 5, 12, 14}, {90, 50, 104, 66}}, 20.0},
      {"one pixel", {{60, 40, 61, 41}}, 16.0},
      {"thin band", {{10, 33, 100, 36}}, 16.0},
  };
  const int w = 110, h = 70;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto layer = MakeBitmap(w, h, {30, 60, 90, 0});
    unsigned seed = 7;
    for (const RECT& r : c.paint)
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          seed = seed * 1103515245u + 12345u;
          SetPixelAt(layer.get(), x, y, {30, 60, 90, static_cast<uint8_t>(150 + ((seed >> 16) & 63))});
        }
    // The whole layer at once.
    std::vector<BYTE> alpha(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = PixelAt(layer.get(), x, y)[3];
    const int strongest = *std::max_element(alpha.begin(), alpha.end());
    auto strong = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < w && y < h && 2 * alpha[static_cast<size_t>(y) * w + x] >= strongest;
    };
    double painted = 0, edge = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (strong(x, y)) {
          ++painted;
          edge += !strong(x - 1, y) || !strong(x + 1, y) || !strong(x, y - 1) || !strong(x, y + 1);
        }
    const double reach = std::min(c.reach, 2.0 * painted / edge / 3.0);
    std::vector<BYTE> blurred = alpha;
    runlength::BlurAlphaPlane(blurred.data(), w, h, reach, reach);
    SoftenLayerEdges(layer.get(), c.reach);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        ASSERT_EQ(PixelAt(layer.get(), x, y)[3], std::min<int>((blurred[i] * blurred[i] + strongest / 2) / strongest, alpha[i]))
            << x << "," << y;
      }
  }
}

