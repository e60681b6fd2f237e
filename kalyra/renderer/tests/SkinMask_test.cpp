// The skin mask: the face's own skin sampled on the cheeks and nose keeps a layer on skin and off
// hair, the wall and whatever else lies inside the makeup's outline.
#include "kalyra/renderer/SkinMask.h"

#include <gtest/gtest.h>

#include <memory>

#include "kalyra/renderer/MakeupLayer.h"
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
