// The skin mask: the face's own skin sampled on the cheeks and nose keeps a layer on skin and off
// hair, the wall and whatever else lies inside the makeup's outline.
#include "kalyra/renderer/SkinMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/tests/PixelFixtures.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

// A 200 x 200 portrait: warm skin with some texture and a shaded right side, dark brown hair over
// the top 50 rows and down the left edge (a fringe and the temple), a light grey-blue wall beside
// the right cheek. The face's points: eyes at row 80, nose tip at (100, 115), mouth corners at
// row 140.
constexpr Px kSkin{120, 150, 205, 255};
constexpr Px kHair{25, 35, 55, 255};
constexpr Px kWall{205, 195, 185, 255};

Px PortraitPixel(int x, int y) {
  if (y < 50 || x < 25) return Px{kHair[0] + (x * 7 + y) % 9, kHair[1] + (x + y * 3) % 9, kHair[2] + (x * 5) % 11, 255};
  if (x >= 175) return kWall;
  const int shade = x > 130 ? (x - 130) / 2 : 0;  // side light
  return Px{kSkin[0] - shade + (x * 3 + y) % 7, kSkin[1] - shade + (x + y * 5) % 7, kSkin[2] - shade + (x * 7) % 9, 255};
}

Bmp Portrait() {
  PackedPixels p;
  p.width = p.height = 200;
  p.bytes.resize(p.Count() * 4);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      for (int c = 0; c < 4; ++c) p.At(x, y)[c] = static_cast<BYTE>(PortraitPixel(x, y)[c]);
  return Bmp(NewBitmapFromPixels(p));
}

ControlPointSet FacePoints() {
  ControlPointSet cp{};
  using namespace control;
  cp[kLeftEye + kEyeLowerLid] = {70, 85};
  cp[kRightEye + kEyeLowerLid] = {130, 85};
  cp[kMouthLeftCorner] = {78, 140};
  cp[kMouthRightCorner] = {122, 140};
  cp[kNoseBridgeLeft] = {95, 85};
  cp[kNoseBridgeRight] = {105, 85};
  cp[kNoseTip] = {100, 115};
  return cp;
}

TEST(SkinMask, LikenessOfSkinHairAndWall) {
  Bmp photo = Portrait();
  const SkinModel model = SampleSkinModel(photo.get(), FacePoints());
  ASSERT_TRUE(model.valid);
  struct Case {
    const char* name;
    int x, y;
    double low, high;
  };
  const Case cases[] = {{"cheek", 80, 110, 0.99, 1.0},     {"forehead", 100, 60, 0.99, 1.0},
                        {"shaded side", 165, 120, 0.99, 1.0}, {"fringe", 100, 20, 0.0, 0.0},
                        {"temple hair", 10, 120, 0.0, 0.0},   {"wall", 190, 120, 0.0, 0.0}};
  for (const Case& c : cases) {
    const Px p = PortraitPixel(c.x, c.y);
    const unsigned char bgr[3] = {static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]),
                                  static_cast<unsigned char>(p[2])};
    const double v = SkinLikeness(model, bgr);
    EXPECT_TRUE(v >= c.low && v <= c.high) << c.name << ": " << v;
  }
}

TEST(SkinMask, LayerKeepsItsAlphaOnSkinAndFadesSoftlyOffIt) {
  Bmp photo = Portrait();
  const SkinModel model = SampleSkinModel(photo.get(), FacePoints());
  // A foundation-like layer over the whole face, placed 10 pixels left of and above the photo.
  MakeupLayer layer;
  layer.image = MakeBitmap(220, 220, {180, 205, 236, 200}).release();
  layer.sourceImage = MakeBitmap(220, 220, {180, 205, 236, 200}).release();
  ConfineLayerToSkin(layer, -10, -10, photo.get(), model, kSkinEdgeSoftening);
  auto alpha = [&](Gdiplus::Bitmap* b, int x, int y) { return PixelAt(b, x + 10, y + 10)[3]; };
  for (Gdiplus::Bitmap* b : {layer.image, layer.sourceImage}) {
    EXPECT_EQ(alpha(b, 100, 110), 200) << "the cheeks keep the layer";
    EXPECT_EQ(alpha(b, 160, 120), 200) << "the shaded side keeps it";
    EXPECT_EQ(alpha(b, 100, 10), 0) << "not on the hair";
    EXPECT_EQ(alpha(b, 5, 120), 0) << "not on the temple hair";
    EXPECT_EQ(alpha(b, 195, 120), 0) << "not on the wall";
    EXPECT_EQ(alpha(b, -5, -5), 0) << "nothing off the photo";
    // The edge into the fringe falls off over several pixels, not from one row to the next.
    int between = 0;
    for (int y = 40; y < 70; ++y) {
      const int a = alpha(b, 100, y);
      if (a > 10 && a < 190) ++between;
    }
    EXPECT_GE(between, 4) << "a hard edge at the fringe";
  }
}

// The likeness by its definition: log colour ratios and brightness, their distance from the
// model in standard distances, 1 within 3 and 0 beyond 7.
double LikenessByDefinition(const SkinModel& m, int b, int g, int r) {
  const double fb = b + 1.0, fg = g + 1.0, fr = r + 1.0;
  const double f[3] = {std::log(fr / fg), std::log(fb / fg), std::log((fr + fg + fb) / 3.0)};
  double d[3], sum = 0;
  for (int i = 0; i < 3; ++i) d[i] = f[i] - m.mean[i];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) sum += d[i] * m.inverse[i][j] * d[j];
  return std::clamp((7.0 - std::sqrt(sum)) / 4.0, 0.0, 1.0);
}

// The likeness is worked from tables and kept a colour at a time; every colour still gives the
// definition's value, and a layer over a photo of colours that share the kept places gets each
// pixel's own.
TEST(SkinMask, EveryColourGetsTheDefinitionsLikeness) {
  Bmp photo = Portrait();
  const SkinModel model = SampleSkinModel(photo.get(), FacePoints());
  ASSERT_TRUE(model.valid);
  for (int b = 0; b < 256; b += 7)
    for (int g = 0; g < 256; g += 5)
      for (int r = 0; r < 256; ++r) {
        const unsigned char bgr[3] = {static_cast<unsigned char>(b), static_cast<unsigned char>(g),
                                      static_cast<unsigned char>(r)};
        ASSERT_EQ(SkinLikeness(model, bgr), LikenessByDefinition(model, b, g, r)) << b << " " << g << " " << r;
      }
  // Skin-like colours in random order, many of them more than once.
  PackedPixels p;
  p.width = p.height = 256;
  p.bytes.resize(p.Count() * 4);
  std::mt19937 rng(3);
  for (size_t i = 0; i < p.Count(); ++i) {
    const int base = static_cast<int>(rng() % 64);
    p.bytes[i * 4] = static_cast<BYTE>(90 + base + rng() % 40);
    p.bytes[i * 4 + 1] = static_cast<BYTE>(120 + base + rng() % 40);
    p.bytes[i * 4 + 2] = static_cast<BYTE>(150 + base / 2 + rng() % 40);
    p.bytes[i * 4 + 3] = 255;
  }
  Bmp colours(NewBitmapFromPixels(p));
  Bmp layer = MakeBitmap(256, 256, {0, 0, 0, 255});
  ConfineToSkin(layer.get(), 0, 0, colours.get(), model, 0.0);
  PackedPixels out;
  ASSERT_TRUE(ReadPixels(layer.get(), out));
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const BYTE* c = p.At(x, y);
      ASSERT_EQ(out.At(x, y)[3], std::lround(255 * LikenessByDefinition(model, c[0], c[1], c[2]))) << x << " " << y;
    }
}

TEST(SkinMask, WithoutASkinModelNothingChanges) {
  // No photo, or points that sample nothing: the model is not valid and the layer stays.
  Bmp photo = Portrait();
  ControlPointSet off{};
  for (POINT& p : off) p = {-500, -500};
  for (const SkinModel& model : {SampleSkinModel(nullptr, FacePoints()), SampleSkinModel(photo.get(), off)}) {
    EXPECT_FALSE(model.valid);
    Bmp layer = MakeBitmap(30, 30, {1, 2, 3, 150});
    ConfineToSkin(layer.get(), 0, 0, photo.get(), model, kSkinEdgeSoftening);
    EXPECT_EQ(PixelAt(layer.get(), 15, 0), (Px{1, 2, 3, 150}));
  }
}

}  // namespace
