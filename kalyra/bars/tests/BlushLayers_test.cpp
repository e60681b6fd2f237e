// The left bar's blush: the blush panel's slider gives the gradient angle, mirrored on the right cheek.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kalyra/bars/tests/FaceFixture.h"
#include "kalyra/renderer/MakeupAnchors.h"
#include "kalyra/renderer/SkinDepth.h"
#include "kalyra/renderer/tests/PixelFixtures.h"

namespace {

class BlushTest : public ViewFixture {
 protected:
  // A rounded cheek of five points spanning (100, 200) to (160, 250).
  void Cheeks() {
    const std::vector<POINT> cheek = {{100, 220}, {130, 200}, {160, 220}, {150, 250}, {110, 250}};
    for (MakeupLayer* l : {&view.blushLayer[0], &view.blushLayer[1]}) {
      l->points = cheek;
      l->colors[0] = RGB(255, 0, 0);
      l->colors[1] = RGB(0, 0, 255);
    }
  }
  MakeupLayer& Left() { return view.blushLayer[0]; }
  MakeupLayer& Right() { return view.blushLayer[1]; }
};

TEST_F(BlushTest, GradientAngleRule) {
  struct Case {
    int slider;
    bool mirrored;  // the cheeks' gradients run in opposite directions across
  };
  const Case cases[] = {{0, true}, {30, true}, {90, false}};
  Cheeks();
  bar.blush.SetBlushColorMode(BlushFill::Gradient);
  for (const Case& c : cases) {
    blushPanel.angleSlider.SetPos(c.slider);
    bar.blush.BuildBlushLayerLeft();
    bar.blush.BuildBlushLayerRight();
    const Px leftWest = PixelAt(Left().image.get(), 25, 45), leftEast = PixelAt(Right().image.get(), 75, 45);
    const Px rightWest = PixelAt(Right().image.get(), 25, 45);
    if (c.mirrored) {
      EXPECT_GT(leftWest[2], leftWest[0]) << c.slider;    // red first on the left cheek
      EXPECT_GT(rightWest[0], rightWest[2]) << c.slider;  // blue first on the right one
    } else {
      // The cheeks blur differently (all channels, alpha only): equal up to the truncations.
      EXPECT_NEAR(leftWest[0], rightWest[0], 2) << c.slider;
      EXPECT_NEAR(leftWest[2], rightWest[2], 2) << c.slider;
    }
    (void)leftEast;
  }
}

}  // namespace

namespace {

// Foundation, powder and blush on the default face over a photo of even skin whose left side, in
// from the temple, is dark hair: each layer keeps off the hair and stays on the cheeks.
class SkinOnlyTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    UseDefaultFace(1.0);
    hairEdge = view.controlPoints[control::kLeftTemple].x + 30;
    PackedPixels p;
    p.width = 400;
    p.height = 500;
    p.bytes.resize(p.Count() * 4);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const Px v = x < hairEdge ? Px{25 + x % 7, 35 + y % 5, 55 + (x + y) % 9, 255}
                                  : Px{120 + (x * 3 + y) % 7, 150 + (x + y * 5) % 7, 205 + x % 9, 255};
        for (int c = 0; c < 4; ++c) p.At(x, y)[c] = static_cast<BYTE>(v[c]);
      }
    view.workPhoto.reset(NewBitmapFromPixels(p));
  }
  void TearDown() override {
    view.workPhoto = nullptr;
    ViewFixture::TearDown();
  }
  // Largest alpha of the layer (placed at left, top) over the hair, away from its edge, and over
  // the skin to the right of the hair.
  void Check(const MakeupLayer& layer, int left, int top) {
    ASSERT_NE(layer.image, nullptr);
    PackedPixels p;
    ASSERT_TRUE(ReadPixels(layer.image.get(), p));
    int onHair = 0, onSkin = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const int px = x + left, a = p.At(x, y)[3];
        if (px < hairEdge - 15) onHair = std::max(onHair, a);
        if (px > hairEdge + 25) onSkin = std::max(onSkin, a);
      }
    EXPECT_GT(onSkin, 20);
    EXPECT_LE(onHair, onSkin / 10) << "paint on the hair left of x = " << hairEdge;
  }
  int hairEdge = 0;
};

TEST_F(SkinOnlyTest, FoundationPowderAndBlushStayOffTheHair) {
  view.foundationLayer.colors[0] = RGB(236, 205, 180);
  bar.foundation.BuildFoundationRegion();
  bar.foundation.BuildFoundationLayer(1);
  {
    SCOPED_TRACE("foundation");
    Check(view.foundationLayer, view.foundationOrigin.x, view.foundationOrigin.y);
  }
  view.powderLayer[1].colors[0] = RGB(236, 205, 180);
  view.powderLayer[1].strength = 120;
  bar.foundation.BuildPowderAreaRegion(1);
  bar.foundation.ColorPowderArea(1);
  {
    SCOPED_TRACE("powder");
    Check(view.powderLayer[1], view.powderLayer[1].rect.left, view.powderLayer[1].rect.top);
  }
  POINT anchors[kMakeupAnchorCount];
  bar.ComputeAnchorPoints(anchors, 0, 0, 1.0);
  view.blushLayer[0].points.assign(anchors + anchor::kLeftCheek, anchors + anchor::kLeftCheek + 6);
  view.blushLayer[0].colors[0] = RGB(230, 90, 120);
  view.blushLayer[0].strength = 70;
  bar.blush.SetBlushColorMode(BlushFill::Single);
  bar.blush.BuildBlushLayerLeft();
  {
    SCOPED_TRACE("blush");
    Check(view.blushLayer[0], view.blushLayer[0].rect.left, view.blushLayer[0].rect.top);
  }
}

}  // namespace

namespace {

// Powder on the default face over a photo of one even skin.
class PowderDepthTest : public ViewFixture {
 protected:
  void Photo(const Px& skin) {
    UseDefaultFace(1.0);
    view.workPhoto.reset(MakeBitmap(400, 500, skin).release());
  }
  void TearDown() override {
    view.workPhoto = nullptr;
    ViewFixture::TearDown();
  }
};

double LumaOf(const Px& p) { return 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2]; }

}  // namespace

// A light powder under the eye lifts dark skin only a little (not to a pale patch) and its edge
// falls off over several pixels; on light skin it keeps the chosen colour.
TEST_F(PowderDepthTest, PowderKeepsTheDepthOfDarkSkinAndFallsOffSoftly) {
  struct Case {
    const char* name;
    Px skin;
    double mostLift;  // luma levels over the skin where the powder is strongest
  };
  const Case cases[] = {{"dark skin", {45, 65, 105, 255}, 20}, {"light skin", {170, 195, 235, 255}, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Photo(c.skin);
    MakeupLayer& layer = view.powderLayer[2];
    layer.colors[0] = RGB(236, 205, 180);
    layer.strength = 120;
    bar.foundation.BuildPowderAreaRegion(2);
    bar.foundation.ColorPowderArea(2);
    ASSERT_NE(layer.image, nullptr);
    const std::vector<Px> pixels = AllPixels(layer.image.get());
    const int w = static_cast<int>(layer.image->GetWidth());
    const auto strongest = std::max_element(pixels.begin(), pixels.end(), [](const Px& a, const Px& b) { return a[3] < b[3]; });
    ASSERT_GT((*strongest)[3], 100);
    const Px& p = *strongest;
    const double lift = p[3] / 255.0 * (LumaOf(p) - LumaOf(c.skin));
    EXPECT_LE(lift, c.mostLift);
    if (c.mostLift == 255) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], (Px{180, 205, 236})[k], 3);
    }
    // Along the strongest pixel's row the paint rises from a tenth to nine tenths of its
    // strongest over many pixels, not in a hard edge.
    const size_t row = static_cast<size_t>(strongest - pixels.begin()) / w * w;
    int tenth = 0, most = 0;
    while (tenth < w && pixels[row + tenth][3] * 10 < p[3]) ++tenth;
    most = tenth;
    while (most < w && pixels[row + most][3] * 10 < p[3] * 9) ++most;
    EXPECT_GE(most - tenth, 10);  // 8 for the blur of the fill alone
  }
}

// Foundation of any colour, at full strength: on dark skin the strongest pixel laid on lifts the
// skin no more than a lighter shade of it would, and keeps most of its colourfulness (no grey
// mask); on light skin the chosen colour stays.
TEST_F(PowderDepthTest, FoundationKeepsTheDepthAndHueOfDarkSkin) {
  struct Case {
    const char* name;
    Px skin;
    COLORREF colour;
  };
  const Px dark{45, 65, 105, 255}, light{170, 195, 235, 255};
  const Case cases[] = {{"beige on dark skin", dark, RGB(236, 205, 180)},
                        {"pink on dark skin", dark, RGB(201, 157, 188)},
                        {"white on dark skin", dark, RGB(255, 255, 255)},
                        {"beige on light skin", light, RGB(236, 205, 180)}};
  auto saturation = [](const double* c) {
    const double top = std::max({c[0], c[1], c[2]});
    return (top - std::min({c[0], c[1], c[2]})) / top;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Photo(c.skin);
    MakeupLayer& layer = view.foundationLayer;
    layer.colors[0] = c.colour;
    bar.foundation.BuildFoundationRegion();
    bar.foundation.BuildFoundationLayer(1);
    ASSERT_NE(layer.image, nullptr);
    const std::vector<Px> pixels = AllPixels(layer.image.get());
    const Px& p = *std::max_element(pixels.begin(), pixels.end(), [](const Px& a, const Px& b) { return a[3] < b[3]; });
    ASSERT_GT(p[3], 100);
    const double a = p[3] / 255.0;
    double laid[3], skin[3];
    for (int k = 0; k < 3; ++k) skin[k] = c.skin[k], laid[k] = (1 - a) * c.skin[k] + a * p[k];
    const double lift = 0.114 * laid[0] + 0.587 * laid[1] + 0.299 * laid[2] - LumaOf(c.skin);
    if (c.skin == light) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], (Px{GetBValue(c.colour), GetGValue(c.colour), GetRValue(c.colour)})[k], 3);
      continue;
    }
    EXPECT_LE(lift, a * (LightestOverSkin(LumaOf(c.skin)) - LumaOf(c.skin)) + 1);
    EXPECT_GE(saturation(laid), 0.8 * saturation(skin));
  }
}

// Blush on a cheek of even skin, at full strength: a saturated single colour on light skin is a
// flush (each pixel at most a little more than kMostBlushDifference from the skin once laid on),
// still plainly visible; a pale gradient on dark skin lifts it no more than a lighter shade of
// that skin would.
TEST_F(PowderDepthTest, BlushIsAFlushOnLightSkinAndKeepsTheDepthOfDarkSkin) {
  struct Case {
    const char* name;
    Px skin;
    BlushFill fill;
    COLORREF first, second;
    double mostChange, leastChange;  // mean levels of the three channels, where the blush is strongest
    double mostLift;                 // luma levels
  };
  const Case cases[] = {
      {"rose on light skin", {170, 195, 235, 255}, BlushFill::Single, RGB(214, 146, 161), 0, kMostBlushDifference + 2, 20,
       255},
      {"pale gradient on dark skin", {45, 65, 105, 255}, BlushFill::Gradient, RGB(253, 237, 219), RGB(250, 220, 210), 255, 0,
       LightestOverSkin(LumaOf({45, 65, 105, 255})) - LumaOf({45, 65, 105, 255})},
      // The same change in levels is a far stronger colour on darker skin: a pink-red patch.
      {"rose on medium-dark skin", {80, 110, 165, 255}, BlushFill::Single, RGB(214, 146, 161), 0,
       kMostBlushShareOfSkin * LumaOf({80, 110, 165, 255}) + 2, 10, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Photo(c.skin);
    POINT anchors[kMakeupAnchorCount];
    bar.ComputeAnchorPoints(anchors, 0, 0, 1.0);
    MakeupLayer& cheek = view.blushLayer[0];
    cheek.points.assign(anchors + anchor::kLeftCheek, anchors + anchor::kLeftCheek + 6);
    cheek.colors[0] = c.first;
    cheek.colors[1] = c.second;
    cheek.strength = 100;
    bar.blush.SetBlushColorMode(c.fill);
    bar.blush.BuildBlushLayerLeft();
    ASSERT_NE(cheek.image, nullptr);
    double change = 0, lift = 0;
    for (const Px& p : AllPixels(cheek.image.get())) {
      const double a = p[3] / 255.0;
      change = std::max(change, a * (std::abs(p[0] - c.skin[0]) + std::abs(p[1] - c.skin[1]) + std::abs(p[2] - c.skin[2])) / 3);
      lift = std::max(lift, a * (LumaOf(p) - LumaOf(c.skin)));
    }
    EXPECT_LE(change, c.mostChange);
    EXPECT_GE(change, c.leastChange);
    EXPECT_LE(lift, c.mostLift);
  }
}

// A blush on light skin, of one colour or a gradient, is a flush that fades from the middle of
// the cheek: full in the middle (a gradient's flat middle was about half, which the default
// strength then halved to all but nothing), little of the painted area near the strongest alpha
// (not a flat disc with a rim), and nothing left at the layer's border, where the layer's
// rectangle would show as an edge.
TEST_F(PowderDepthTest, BlushFadesFromTheMiddleWithoutAnEdge) {
  for (BlushFill fill : {BlushFill::Single, BlushFill::Gradient}) {
    SCOPED_TRACE(static_cast<int>(fill));
    Photo({170, 195, 235, 255});
    POINT anchors[kMakeupAnchorCount];
    bar.ComputeAnchorPoints(anchors, 0, 0, 1.0);
    MakeupLayer& cheek = view.blushLayer[0];
    cheek.points.assign(anchors + anchor::kLeftCheek, anchors + anchor::kLeftCheek + 6);
    cheek.colors[0] = RGB(214, 146, 161);
    cheek.colors[1] = RGB(244, 111, 110);
    cheek.strength = 100;
    bar.blush.SetBlushColorMode(fill);
    bar.blush.BuildBlushLayerLeft();
    for (Gdiplus::Bitmap* layer : {cheek.image.get(), cheek.sourceImage.get()}) {
      ASSERT_NE(layer, nullptr);
      const int w = static_cast<int>(layer->GetWidth()), h = static_cast<int>(layer->GetHeight());
      const std::vector<int> alpha = Alphas(layer);
      const int top = *std::max_element(alpha.begin(), alpha.end());
      // One colour keeps less where it differs too much from the skin.
      EXPECT_GE(top, fill == BlushFill::Gradient ? 230 : 60);
      int strong = 0, painted = 0, border = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int a = alpha[static_cast<size_t>(y) * w + x];
          strong += 5 * a >= 4 * top;
          painted += 5 * a >= top;
          if (x == 0 || y == 0 || x == w - 1 || y == h - 1) border = std::max(border, a);
        }
      EXPECT_LE(strong, painted / 4);
      EXPECT_LE(border, top / 20);
    }
  }
}

// The far cheek of a turned face has its outline squeezed to a narrow shape: its blush is as
// strong in the middle as the near cheek's, not a faint sliver beside a full flush.
TEST_F(PowderDepthTest, ANarrowCheekIsAsStrongInTheMiddleAsAWideOne) {
  Photo({170, 195, 235, 255});
  POINT anchors[kMakeupAnchorCount];
  bar.ComputeAnchorPoints(anchors, 0, 0, 1.0);
  std::vector<POINT> wide(anchors + anchor::kLeftCheek, anchors + anchor::kLeftCheek + 6), narrow = wide;
  int cx = 0;
  for (const POINT& p : wide) cx += p.x;
  cx /= static_cast<int>(wide.size());
  for (POINT& p : narrow) p.x = cx + (p.x - cx) * 3 / 10;
  view.blushLayer[0].points = wide;
  view.blushLayer[1].points = narrow;
  for (MakeupLayer& cheek : view.blushLayer) cheek.colors[0] = RGB(214, 146, 161), cheek.strength = 100;
  bar.blush.SetBlushColorMode(BlushFill::Single);
  bar.blush.BuildBlushLayerLeft();
  bar.blush.BuildBlushLayerRight();
  ASSERT_NE(view.blushLayer[0].image, nullptr);
  ASSERT_NE(view.blushLayer[1].image, nullptr);
  const std::vector<int> a = Alphas(view.blushLayer[0].image.get()), b = Alphas(view.blushLayer[1].image.get());
  const int wideTop = *std::max_element(a.begin(), a.end()), narrowTop = *std::max_element(b.begin(), b.end());
  EXPECT_GE(narrowTop * 10, wideTop * 9);
}
