// The left bar's blush: the blush panel's slider gives the gradient angle, mirrored on the right cheek.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kalyra/bars/tests/FaceFixture.h"
#include "kalyra/renderer/BlushLayers.h"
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

// Blush on a cheek of even skin, at full strength, against the layer the blush steps alone make:
// on light skin it is that layer byte for byte, of one colour or a gradient; a pale gradient on
// dark skin keeps its alpha and lifts the skin no more than a lighter shade of it would.
TEST_F(PowderDepthTest, BlushIsItsOwnLayerOnLightSkinAndKeepsTheDepthOfDarkSkin) {
  const Px light{170, 195, 235, 255}, dark{45, 65, 105, 255};
  struct Case {
    const char* name;
    Px skin;
    BlushFill fill;
    COLORREF first, second;
  };
  const Case cases[] = {
      {"rose on light skin", light, BlushFill::Single, RGB(214, 146, 161), RGB(244, 111, 110)},
      {"gradient on light skin", light, BlushFill::Gradient, RGB(214, 146, 161), RGB(244, 111, 110)},
      {"pale gradient on dark skin", dark, BlushFill::Gradient, RGB(253, 237, 219), RGB(250, 220, 210)},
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
    MakeupLayer own;
    own.points = cheek.points;
    own.colors[0] = c.first;
    own.colors[1] = c.second;
    own.strength = 100;
    bar.blush.SetBlushColorMode(c.fill);
    ASSERT_TRUE(BuildBlushLayer(own, false, c.fill, blushPanel.angleSlider.GetPos(), view.workPhoto.get(),
                                view.faceRegion.get()));
    bar.blush.BuildBlushLayerLeft();
    ASSERT_NE(cheek.image, nullptr);
    const std::vector<Px> made = AllPixels(cheek.image.get()), steps = AllPixels(own.image.get());
    ASSERT_EQ(made.size(), steps.size());
    if (c.skin == light) {
      EXPECT_EQ(made, steps);
      EXPECT_EQ(AllPixels(cheek.sourceImage.get()), steps);
      continue;
    }
    double lift = 0, ownLift = 0;
    for (size_t i = 0; i < made.size(); ++i) {
      ASSERT_EQ(made[i][3], steps[i][3]) << i;
      lift = std::max(lift, made[i][3] / 255.0 * (LumaOf(made[i]) - LumaOf(c.skin)));
      ownLift = std::max(ownLift, steps[i][3] / 255.0 * (LumaOf(steps[i]) - LumaOf(c.skin)));
    }
    EXPECT_LE(lift, LightestOverSkin(LumaOf(c.skin)) - LumaOf(c.skin));
    EXPECT_GT(ownLift, 2 * lift);
  }
}
