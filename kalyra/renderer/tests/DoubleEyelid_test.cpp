#include "kalyra/renderer/DoubleEyelid.h"

#include <gtest/gtest.h>

#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/renderer/tests/TwoEyeFaces.h"

namespace {

TEST(CreaseMaskTest, GreyToAlphaHoldsTheRampEnds) {
  struct Case {
    int grey;
    double s;
    int alpha;
  };
  const Case cases[] = {
      {100, 1.0, 125},  // v = 130
      {48, 1.0, 255},   {150, 1.0, 0},    // the ends of the ramp
      // Beyond the ramp the ends hold: a wrapped byte gave grey 0 alpha 119, grey 47 alpha 1,
      // grey 151 alpha 254 and white 250, hard rings in a soft template.
      {0, 1.0, 255},    {47, 1.0, 255},
      {151, 1.0, 0},    {255, 1.0, 0},
      {100, 0.575, 71}, // the panel's default strength 115
      {48, 0.0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(eyelid::CreaseAlpha(c.grey, c.s), c.alpha) << c.grey << " " << c.s;

  // The grey is the truncated mean of the three colour bytes; the mask is black.
  auto templ = MakeBitmap(2, 1, {0, 0, 0, 255});
  SetPixelAt(templ.get(), 0, 0, {99, 100, 102, 255});  // 100.33
  SetPixelAt(templ.get(), 1, 0, {0, 0, 0, 0});
  std::unique_ptr<Gdiplus::Bitmap> mask(eyelid::CreaseMask(templ.get(), 1.0));
  EXPECT_EQ(PixelAt(mask.get(), 0, 0), (Px{0, 0, 0, 125}));
  EXPECT_EQ(PixelAt(mask.get(), 1, 0), (Px{0, 0, 0, 255}));
  EXPECT_EQ(eyelid::CreaseMask(nullptr, 1.0), nullptr);
}

TEST(CreaseGeometryTest, LayerRectangleAndHitBox) {
  struct Case {
    POINT points[5];
    double thickness;
    int photoW, photoH;
    RECT rect, hit;
    int count;
  };
  const Case cases[] = {
      {{{100, 90}, {130, 80}, {160, 85}, {-1, -1}, {7, 7}}, 15, 400, 300, {85, 65, 190, 120}, {100, 70, 160, 90}, 3},
      // Near the top-left corner and the right edge the rectangle is cut to the photo.
      {{{5, 12}, {40, 6}, {-1, -1}, {-1, -1}, {-1, -1}}, 15, 50, 40, {0, 0, 50, 40}, {5, -4, 40, 12}, 2},
      {{{10, 10}, {20, 12}, {30, 10}, {40, 14}, {50, 10}}, 2.5, 200, 100, {7, 7, 55, 19}, {10, 0, 50, 14}, 5},
  };
  for (const Case& c : cases) {
    POINT p[5];
    const int n = eyelid::TakePoints(c.points, p);
    ASSERT_EQ(n, c.count);
    RECT r;
    ASSERT_TRUE(eyelid::LayerRect(p, n, c.thickness, c.photoW, c.photoH, r));
    EXPECT_EQ(r, c.rect);
    EXPECT_EQ(eyelid::HitBox(p, n), c.hit);
  }
  // Wholly off the photo: nothing to draw.
  POINT off[2] = {{300, 300}, {340, 310}};
  RECT r;
  EXPECT_FALSE(eyelid::LayerRect(off, 2, 15, 200, 100, r));
}

TEST(CreaseRenderTest, TheBandHangsBelowTheCurve) {
  auto templ = MakeBitmap(40, 8, {48, 48, 48, 255});  // full strength everywhere
  std::unique_ptr<Gdiplus::Bitmap> mask(eyelid::CreaseMask(templ.get(), 1.0));
  const POINT points[2] = {{20, 30}, {60, 30}};
  const RECT rect{10, 20, 80, 60};
  std::unique_ptr<Gdiplus::Bitmap> layer(eyelid::RenderCrease(points, 2, rect, 10, mask.get()));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetWidth(), 70u);
  EXPECT_EQ(layer->GetHeight(), 40u);
  EXPECT_GT(PixelAt(layer.get(), 30, 14)[3], 200);  // photo (40, 34): inside the band
  EXPECT_EQ(PixelAt(layer.get(), 30, 5)[3], 0);     // above the curve
  EXPECT_EQ(PixelAt(layer.get(), 30, 25)[3], 0);    // below the band
  EXPECT_EQ(PixelAt(layer.get(), 60, 14)[3], 0);    // beyond the last point
  EXPECT_EQ(PixelAt(layer.get(), 30, 14)[0], 0);    // black
  // The rims fade over a few pixels instead of stepping from none to full.
  for (const int y : {9, 10, 19, 20}) {
    const int a = PixelAt(layer.get(), 30, y)[3];
    EXPECT_TRUE(a > 0 && a < 230) << "row " << y << " alpha " << a;
  }

  // Strength 0 gives a transparent layer of the rectangle's size.
  std::unique_ptr<Gdiplus::Bitmap> none(eyelid::CreaseMask(templ.get(), 0.0));
  layer = eyelid::RenderCrease(points, 2, rect, 10, none.get());
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetWidth(), 70u);
  EXPECT_EQ(CountAlpha(layer.get()), 0);
}

TEST(CreaseRenderTest, DegenerateInputIsSkippedNotDividedBy) {
  auto templ = MakeBitmap(300, 6, {60, 60, 60, 255});
  std::unique_ptr<Gdiplus::Bitmap> mask(eyelid::CreaseMask(templ.get(), 1.0));
  const RECT rect{0, 0, 40, 30};
  // Coinciding points: no curve, no layer.
  const POINT same[3] = {{12, 10}, {12, 10}, {12, 10}};
  EXPECT_EQ(eyelid::RenderCrease(same, 3, rect, 5, mask.get()), nullptr);
  // A template only two columns wide leaves most slices without a column.
  auto narrow = MakeBitmap(2, 6, {0, 0, 0, 255});
  std::unique_ptr<Gdiplus::Bitmap> narrowMask(eyelid::CreaseMask(narrow.get(), 1.0));
  const POINT curve[4] = {{5, 10}, {15, 6}, {25, 8}, {34, 12}};
  std::unique_ptr<Gdiplus::Bitmap> layer(eyelid::RenderCrease(curve, 4, rect, 5, narrowMask.get()));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetWidth(), 40u);
  // No template at all: a transparent layer.
  layer = eyelid::RenderCrease(curve, 4, rect, 5, nullptr);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(CountAlpha(layer.get()), 0);
}

TEST(CreaseRenderTest, TheEyeOpeningStaysClear) {
  // A crease layer dark all over, its lower part hanging over the top of the first eye.
  const RECT rect{100, 50, 160, 80};
  auto layer = MakeBitmap(60, 30, {0, 0, 0, 255});
  ControlPointSet controls{};  // no face: nothing is cleared
  eyelid::KeepOffEyes(layer.get(), rect, controls);
  EXPECT_EQ(CountAlpha(layer.get()), 60 * 30);

  // An eye opening 24 x 10 around (130, 78), its points in order round it; the second eye far away.
  const POINT opening[control::kGroupPointCount] = {{118, 78}, {122, 74}, {130, 73}, {138, 74},
                                                    {142, 78}, {138, 82}, {130, 83}, {122, 82}};
  for (int i = 0; i < control::kGroupPointCount; ++i) {
    controls[control::kLeftEye + i] = opening[i];
    controls[control::kRightEye + i] = POINT{opening[i].x + 300, opening[i].y};
  }
  eyelid::KeepOffEyes(layer.get(), rect, controls);
  EXPECT_EQ(PixelAt(layer.get(), 30, 27)[3], 0);    // photo (130, 77): inside the opening
  EXPECT_EQ(PixelAt(layer.get(), 30, 15)[3], 255);  // above the lid: the crease stays
  EXPECT_EQ(PixelAt(layer.get(), 5, 27)[3], 255);   // beside the eye
  // The cut edge is smooth: the top of the opening passes through pixels it covers in part.
  int partial = 0;
  for (int x = 20; x < 40; ++x)
    for (int y = 20; y < 26; ++y) {
      const int a = PixelAt(layer.get(), x, y)[3];
      partial += a > 0 && a < 255 ? 1 : 0;
    }
  EXPECT_GT(partial, 5);
}

// On dark glasses no crease shows: the photo shows lenses there, not lids; open eyes keep it.
TEST(CreaseRenderTest, NoCreaseOnDarkGlasses) {
  using namespace two_eyes;
  const struct {
    Eyes eyes;
    bool kept;
  } cases[] = {{Eyes::Open, true}, {Eyes::Closed, true}, {Eyes::DarkGlasses, false}, {Eyes::TintedGlasses, false}};
  ControlPointSet controls{};
  for (int i = 0; i < control::kGroupPointCount; ++i) {
    controls[control::kLeftEye + i] = kFaceEyes[0][i];
    controls[control::kRightEye + i] = kFaceEyes[1][i];
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.eyes));
    auto photo = FacePhoto(c.eyes);
    // A crease band over the first eye's lid, above its opening.
    const RECT rect{70, 60, 130, 76};
    auto layer = MakeBitmap(60, 16, {0, 0, 0, 200});
    eyelid::KeepOffEyes(layer.get(), rect, controls, photo.get());
    EXPECT_EQ(CountAlpha(layer.get()), c.kept ? 60 * 16 : 0);
  }
}

}  // namespace
