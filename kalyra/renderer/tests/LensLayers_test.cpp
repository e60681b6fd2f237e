#include "kalyra/renderer/LensLayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/imaging/Resample.h"
#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

TEST(LensBoxTest, UnitsAndOriginsFromTheEyeControlPoints) {
  ControlPointSet cp{};
  cp[9] = {100, 208};
  cp[13] = {172, 208};
  cp[11] = {136, 216};
  cp[15] = {136, 200};
  cp[17] = {300, 208};
  cp[21] = {345, 208};
  cp[19] = {320, 220};
  cp[23] = {320, 196};
  const LensBox left = LeftLensBox(cp);
  EXPECT_DOUBLE_EQ(left.unitX, 2.0);
  EXPECT_DOUBLE_EQ(left.unitY, 1.0);
  EXPECT_EQ(left.x, 48);
  EXPECT_EQ(left.y, 181);
  // A 60 x 40 lens fills 120 x 40 pixels there.
  EXPECT_EQ(static_cast<int>(60 * left.unitX), 120);
  EXPECT_EQ(static_cast<int>(40 * left.unitY), 40);
  const LensBox right = RightLensBox(cp);
  EXPECT_DOUBLE_EQ(right.unitX, 1.25);
  EXPECT_DOUBLE_EQ(right.unitY, 1.5);
  EXPECT_EQ(right.x, 295);  // 300 - 5
  EXPECT_EQ(right.y, 169);  // 196 - 27
}

const Px kGrey{100, 100, 100, 255};
const Px kWorked{10, 200, 10, 255};
const Px kRed{0, 0, 255, 255};

// Lenses over a working photo rebuilt from an original one.
class LensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both eyes 36 x 16 pixels: one unit per pixel. Left box at (14, 23), right at (116, 24).
    cp[9] = {40, 50};
    cp[13] = {76, 50};
    cp[15] = {58, 42};
    cp[11] = {58, 58};
    cp[17] = {120, 50};
    cp[21] = {156, 50};
    cp[23] = {138, 42};
    cp[19] = {138, 58};
    originalPhoto = MakeBitmap(200, 100, kGrey);
    workPhoto = MakeBitmap(200, 100, kWorked);
  }
  void GiveLenses(bool left, bool right) {
    for (MakeupLayer* l : {&lenses[0], &lenses[1]}) {
      l->image.reset();
    }
    if (left) lenses[0].image.reset(MakeBitmap(66, 54, kRed).release());
    if (right) lenses[1].image.reset(MakeBitmap(66, 54, kRed).release());
  }
  void Apply(BlendMode mode, int which) {
    ApplyLensLayersToPhoto(lenses, cp, workPhoto, originalPhoto.get(), mode, which);
  }
  void Blend(BlendMode mode) { BlendLensLayers(lenses, cp, workPhoto.get(), mode); }

  MakeupLayer lenses[2];
  ControlPointSet cp{};
  std::unique_ptr<Gdiplus::Bitmap> workPhoto, originalPhoto;
};

TEST_F(LensTest, ApplyRebuildsThePhotoAndBlendsTheChosenLenses) {
  struct Case {
    int which;
    bool leftLens, rightLens;
  };
  const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {5, false, false}};
  for (const Case& c : cases) {
    GiveLenses(true, true);
    Apply(BlendMode::Normal, c.which);
    EXPECT_EQ(PixelAt(workPhoto.get(), 50, 50), c.leftLens ? kRed : kGrey) << c.which;
    EXPECT_EQ(PixelAt(workPhoto.get(), 150, 50), c.rightLens ? kRed : kGrey) << c.which;
    EXPECT_EQ(PixelAt(workPhoto.get(), 100, 5), kGrey) << c.which;  // outside both boxes
    EXPECT_EQ(PixelAt(originalPhoto.get(), 50, 50), kGrey);
  }
}

// A lens drawn as it is must not cover the eye's pupil with its own: over the photo's dark pupil
// and over the lens's own dark centre it lets the photo through; elsewhere it is drawn as it is.
// The left box lies at (14, 23), one unit per pixel.
TEST_F(LensTest, NormalModeShowsThePupilOfThePhotoNotOfTheLens) {
  GiveLenses(true, true);
  for (int y = 24; y < 30; ++y)
    for (int x = 30; x < 36; ++x) SetPixelAt(lenses[0].image.get(), x, y, {10, 10, 12, 255});  // its pupil
  for (int y = 47; y < 53; ++y)
    for (int x = 60; x < 66; ++x) SetPixelAt(originalPhoto.get(), x, y, {14, 12, 12, 255});  // the eye's
  Apply(BlendMode::Normal, 3);
  EXPECT_EQ(PixelAt(workPhoto.get(), 62, 50), (Px{14, 12, 12, 255}));  // the real pupil shows
  EXPECT_EQ(PixelAt(workPhoto.get(), 46, 49), kGrey);                  // the lens's own does not
  EXPECT_EQ(PixelAt(workPhoto.get(), 40, 40), kRed);                   // the rest of the lens
  EXPECT_EQ(PixelAt(workPhoto.get(), 150, 50), kRed);                  // the other eye's lens
  // The other modes blend the lens with the photo anyway: the lens is taken as it is.
  GiveLenses(true, false);
  SetPixelAt(lenses[0].image.get(), 32, 26, {10, 10, 12, 255});
  Apply(BlendMode::Color, 1);
  EXPECT_NE(PixelAt(workPhoto.get(), 62, 50), (Px{14, 12, 12, 255}));
}

// A lens drawn as it is keeps the light of the eye it lies on: its colours as they are in a lit
// eye, darkened as the eye's white is in a shaded one (down to a floor), where drawn as they are
// they read as a flat disc brighter than the eye round it. The left eye is drawn with all eight
// points, a white and an iris of radius 7 at (58, 50); the lens is a red disc over the iris.
TEST_F(LensTest, NormalModeKeepsTheEyesShade) {
  const POINT eye[8] = {{40, 50}, {49, 56}, {58, 58}, {67, 56}, {76, 50}, {67, 44}, {58, 42}, {49, 44}};
  double px[8], py[8];
  for (int k = 0; k < 8; ++k) cp[control::kLeftEye + k] = eye[k], px[k] = eye[k].x, py[k] = eye[k].y;
  struct Case {
    const char* what;
    int skin, white, iris;
    int red;  // the lens's red over the iris
  } cases[] = {
      {"a lit eye", 170, 220, 60, 255},
      {"an eye in shade", 110, 80, 25, 128},  // its white half as light as a lit one's
      {"an eye in deep shade", 60, 40, 12, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    originalPhoto = MakeBitmap(200, 100, Px{c.skin, c.skin, c.skin, 255});
    for (int y = 40; y <= 60; ++y)
      for (int x = 38; x <= 78; ++x) {
        const int grey = std::hypot(x - 58, y - 50) <= 7 ? c.iris : c.white;
        if (InPolygon(px, py, 8, x, y)) SetPixelAt(originalPhoto.get(), x, y, Px{grey, grey, grey, 255});
      }
    lenses[0].image = MakeBitmap(66, 54, Px{0, 0, 0, 0});
    for (int y = 0; y < 54; ++y)
      for (int x = 0; x < 66; ++x)
        if (std::hypot(x - 44, y - 27) <= 6) SetPixelAt(lenses[0].image.get(), x, y, kRed);
    lenses[1].image.reset();
    Apply(BlendMode::Normal, 1);
    const Px over = PixelAt(workPhoto.get(), 57, 50);
    EXPECT_NEAR(over[2], c.red, 3);
    EXPECT_EQ(over[1], 0);
  }
}

// Colour replace and soft light paint at full strength wherever the lens's alpha is not 0: a
// nearly transparent part of the lens (its soft rim, a fade off the white, a stray colour that
// resampling leaves there) is left out instead of painted as if opaque, while a lens faint as a
// whole (a low strength) still paints. The left box lies at (14, 23), one unit per pixel.
TEST_F(LensTest, FullStrengthModesLeaveOutTheLensesFaintParts) {
  for (BlendMode mode : {BlendMode::ColorReplace, BlendMode::SoftLight}) {
    SCOPED_TRACE(static_cast<int>(mode));
    GiveLenses(true, true);
    for (int y = 5; y < 16; ++y)
      for (int x = 40; x < 51; ++x) SetPixelAt(lenses[0].image.get(), x, y, {0, 255, 0, 30});
    Apply(mode, 3);
    EXPECT_EQ(PixelAt(workPhoto.get(), 59, 33), kGrey);  // under the faint part
    EXPECT_NE(PixelAt(workPhoto.get(), 40, 40), kGrey);  // under the rest of the lens
    for (int y = 0; y < 54; ++y)
      for (int x = 0; x < 66; ++x) SetPixelAt(lenses[0].image.get(), x, y, {0, 0, 255, 60});
    Apply(mode, 1);
    EXPECT_NE(PixelAt(workPhoto.get(), 40, 40), kGrey);
  }
}

// The colour mode gives the photo the lens's hue at the photo's own lightness: a dark iris takes
// little of it, a lid or a shaded white of middle lightness much, so the lens's faint rim, left
// where the lens was faded off the white and the lids, would tint them as much as the lens's body
// tints the iris. It is left out; a lens faint as a whole still paints. The left box lies at
// (14, 23), one unit per pixel: the lens pixel (36, 27) lies on the photo at (50, 50), in the
// middle of an iris of radius 10.
TEST_F(LensTest, ColourModeLeavesTheLidsUnderTheLensesFaintRimUntinted) {
  const Px iris{45, 45, 45, 255};
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (std::hypot(x - 50, y - 50) <= 10 || std::hypot(x - 150, y - 50) <= 10) SetPixelAt(originalPhoto.get(), x, y, iris);
  GiveLenses(true, true);
  for (int y = 0; y < 54; ++y)
    for (int x = 0; x < 66; ++x) {
      const double d = std::hypot(x - 36, y - 27);
      SetPixelAt(lenses[0].image.get(), x, y, {0, 0, 255, d <= 10 ? 255 : d <= 18 ? 40 : 0});
    }
  Apply(BlendMode::Color, 1);
  EXPECT_EQ(PixelAt(workPhoto.get(), 64, 50), kGrey);  // the lid under the faint rim
  EXPECT_EQ(PixelAt(workPhoto.get(), 50, 36), kGrey);
  const Px tinted = PixelAt(workPhoto.get(), 50, 50);  // the iris under the lens's body
  EXPECT_GT(tinted[2], tinted[0]);
  for (int y = 0; y < 54; ++y)
    for (int x = 0; x < 66; ++x) SetPixelAt(lenses[0].image.get(), x, y, {0, 0, 255, 60});
  Apply(BlendMode::Color, 1);
  EXPECT_NE(PixelAt(workPhoto.get(), 64, 50), kGrey);
}

TEST_F(LensTest, NothingChangesWithoutALeftLens) {
  GiveLenses(false, true);
  Gdiplus::Bitmap* work = workPhoto.get();
  const auto rightBefore = AllPixels(lenses[1].image.get());
  Apply(BlendMode::Normal, 3);
  Blend(BlendMode::Normal);
  EXPECT_EQ(workPhoto.get(), work);
  EXPECT_EQ(PixelAt(workPhoto.get(), 150, 50), kWorked);
  EXPECT_EQ(AllPixels(lenses[1].image.get()), rightBefore);
}

TEST_F(LensTest, BlendingTakesThePhotoIntoTheLensLayersWhereTheyMeet) {
  const Px halfRed{0, 0, 255, 128};
  lenses[0].image.reset(MakeBitmap(66, 54, halfRed).release());
  lenses[1].image.reset(MakeBitmap(66, 54, halfRed).release());
  // Half the lens over the photo's own colour, drawn opaque over the lens.
  const Px mixed{4, 99, 132, 255};
  // The right box reaches past the photo's right edge (x 116 to 182 of 200: all inside) and the
  // left one is moved so that it starts left of the photo.
  cp[9].x = 10;
  cp[13].x = 46;  // box x = 10 - 26 = -16
  Blend(BlendMode::Normal);
  Gdiplus::Bitmap* left = lenses[0].image.get();
  ASSERT_EQ(left->GetWidth(), 66u);
  EXPECT_EQ(PixelAt(left, 5, 30), halfRed);  // left of the photo: artwork kept
  EXPECT_EQ(PixelAt(left, 40, 30), mixed);
  EXPECT_EQ(PixelAt(lenses[1].image.get(), 33, 27), mixed);
}

TEST_F(LensTest, ABoxWhollyOutsideThePhotoOnlyResamplesTheLens) {
  GiveLenses(true, false);
  SetPixelAt(lenses[0].image.get(), 3, 3, {0, 255, 0, 128});
  std::unique_ptr<Gdiplus::Bitmap> lens(CloneWholeBitmap(lenses[0].image));
  for (int i : {9, 13, 11, 15}) cp[i].y += 1000;  // box far below the photo
  cp[13].x = 112;                                 // two units per pixel across
  Blend(BlendMode::Normal);
  std::unique_ptr<Gdiplus::Bitmap> down(ResampleBitmap(132, 54, lens.get()));
  std::unique_ptr<Gdiplus::Bitmap> back(ResampleBitmap(66, 54, down.get()));
  EXPECT_EQ(AllPixels(lenses[0].image.get()), AllPixels(back.get()));
}

TEST_F(LensTest, NothingToRebuildFromKeepsTheWorkingPhoto) {
  GiveLenses(true, true);
  originalPhoto = nullptr;
  Gdiplus::Bitmap* work = workPhoto.get();
  Apply(BlendMode::Normal, 3);
  EXPECT_EQ(workPhoto.get(), work);
  EXPECT_EQ(PixelAt(workPhoto.get(), 50, 50), kWorked);
}

TEST_F(LensTest, AnEyeWithoutWidthIsSkipped) {
  GiveLenses(true, true);
  cp[13] = cp[9];  // left eye corners at one place
  const auto leftBefore = AllPixels(lenses[0].image.get());
  Blend(BlendMode::Normal);
  EXPECT_EQ(AllPixels(lenses[0].image.get()), leftBefore);
  Apply(BlendMode::Normal, 3);
  EXPECT_EQ(PixelAt(workPhoto.get(), 50, 50), kGrey);
  EXPECT_EQ(PixelAt(workPhoto.get(), 150, 50), kRed);
}

}  // namespace
