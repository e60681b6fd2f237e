#include "kalyra/renderer/LensLayers.h"

#include <gtest/gtest.h>

#include "foundation/imaging/Resample.h"
#include "kalyra/bars/tests/FaceFixture.h"
#include "kalyra/renderer/tests/PixelFixtures.h"

namespace {

const Px kGrey{100, 100, 100, 255};
const Px kWorked{10, 200, 10, 255};
const Px kRed{0, 0, 255, 255};

class LensTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    // Both eyes 36 x 16 pixels: one unit per pixel. Left box at (14, 23), right at (116, 24).
    auto& cp = view.controlPoints;
    cp[9] = {40, 50};
    cp[13] = {76, 50};
    cp[15] = {58, 42};
    cp[11] = {58, 58};
    cp[17] = {120, 50};
    cp[21] = {156, 50};
    cp[23] = {138, 42};
    cp[19] = {138, 58};
    view.originalPhoto = MakeBitmap(200, 100, kGrey).release();
    view.workPhoto = MakeBitmap(200, 100, kWorked).release();
  }
  void GiveLenses(bool left, bool right) {
    for (MakeupLayer* l : {&view.lensLayer[0], &view.lensLayer[1]}) {
      delete l->image;
      l->image = nullptr;
    }
    if (left) view.lensLayer[0].image = MakeBitmap(66, 54, kRed).release();
    if (right) view.lensLayer[1].image = MakeBitmap(66, 54, kRed).release();
  }
};

TEST_F(LensTest, ApplyRebuildsThePhotoAndBlendsTheChosenLenses) {
  struct Case {
    int which;
    bool leftLens, rightLens;
  };
  const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {5, false, false}};
  for (const Case& c : cases) {
    GiveLenses(true, true);
    bar.ApplyPupilLayersToPhoto(BlendMode::Normal, c.which);
    EXPECT_EQ(PixelAt(view.workPhoto, 50, 50), c.leftLens ? kRed : kGrey) << c.which;
    EXPECT_EQ(PixelAt(view.workPhoto, 150, 50), c.rightLens ? kRed : kGrey) << c.which;
    EXPECT_EQ(PixelAt(view.workPhoto, 100, 5), kGrey) << c.which;  // outside both boxes
    EXPECT_EQ(PixelAt(view.originalPhoto, 50, 50), kGrey);
  }
}

TEST_F(LensTest, ApplyStartsFromTheLensBasePhotoWhenThereIsOne) {
  GiveLenses(true, false);
  view.workPhotoCopy = MakeBitmap(200, 100, kWorked).release();
  bar.ApplyPupilLayersToPhoto(BlendMode::Normal, 0);
  EXPECT_EQ(PixelAt(view.workPhoto, 50, 50), kWorked);
}

TEST_F(LensTest, NothingChangesWithoutALeftLens) {
  GiveLenses(false, true);
  Gdiplus::Bitmap* work = view.workPhoto;
  const auto rightBefore = AllPixels(view.lensLayer[1].image);
  bar.ApplyPupilLayersToPhoto(BlendMode::Normal, 3);
  bar.BlendPupilLayers(BlendMode::Normal);
  EXPECT_EQ(view.workPhoto, work);
  EXPECT_EQ(PixelAt(view.workPhoto, 150, 50), kWorked);
  EXPECT_EQ(AllPixels(view.lensLayer[1].image), rightBefore);
}

TEST_F(LensTest, BlendingTakesThePhotoIntoTheLensLayersWhereTheyMeet) {
  const Px halfRed{0, 0, 255, 128};
  view.lensLayer[0].image = MakeBitmap(66, 54, halfRed).release();
  view.lensLayer[1].image = MakeBitmap(66, 54, halfRed).release();
  // Half the lens over the photo's own colour, drawn opaque over the lens.
  const Px mixed{4, 99, 132, 255};
  // The right box reaches past the photo's right edge (x 116 to 182 of 200: all inside) and the
  // left one is moved so that it starts left of the photo.
  view.controlPoints[9].x = 10;
  view.controlPoints[13].x = 46;  // box x = 10 - 26 = -16
  bar.BlendPupilLayers(BlendMode::Normal);
  Gdiplus::Bitmap* left = view.lensLayer[0].image;
  ASSERT_EQ(left->GetWidth(), 66u);
  EXPECT_EQ(PixelAt(left, 5, 30), halfRed);  // left of the photo: artwork kept
  EXPECT_EQ(PixelAt(left, 40, 30), mixed);
  EXPECT_EQ(PixelAt(view.lensLayer[1].image, 33, 27), mixed);
}

TEST_F(LensTest, ABoxWhollyOutsideThePhotoOnlyResamplesTheLens) {
  GiveLenses(true, false);
  SetPixelAt(view.lensLayer[0].image, 3, 3, {0, 255, 0, 128});
  std::unique_ptr<Gdiplus::Bitmap> lens(CloneWholeBitmap(view.lensLayer[0].image));
  for (int i : {9, 13, 11, 15}) view.controlPoints[i].y += 1000;  // box far below the photo
  view.controlPoints[13].x = 112;                                 // two units per pixel across
  bar.BlendPupilLayers(BlendMode::Normal);
  std::unique_ptr<Gdiplus::Bitmap> down(ResampleBitmap(132, 54, lens.get()));
  std::unique_ptr<Gdiplus::Bitmap> back(ResampleBitmap(66, 54, down.get()));
  EXPECT_EQ(AllPixels(view.lensLayer[0].image), AllPixels(back.get()));
}

TEST_F(LensTest, NothingToRebuildFromKeepsTheWorkingPhoto) {
  GiveLenses(true, true);
  delete view.originalPhoto;
  view.originalPhoto = nullptr;
  Gdiplus::Bitmap* work = view.workPhoto;
  bar.ApplyPupilLayersToPhoto(BlendMode::Normal, 3);
  EXPECT_EQ(view.workPhoto, work);
  EXPECT_EQ(PixelAt(view.workPhoto, 50, 50), kWorked);
}

TEST_F(LensTest, AnEyeWithoutWidthIsSkipped) {
  GiveLenses(true, true);
  view.controlPoints[13] = view.controlPoints[9];  // left eye corners at one place
  const auto leftBefore = AllPixels(view.lensLayer[0].image);
  bar.BlendPupilLayers(BlendMode::Normal);
  EXPECT_EQ(AllPixels(view.lensLayer[0].image), leftBefore);
  bar.ApplyPupilLayersToPhoto(BlendMode::Normal, 3);
  EXPECT_EQ(PixelAt(view.workPhoto, 50, 50), kGrey);
  EXPECT_EQ(PixelAt(view.workPhoto, 150, 50), kRed);
}

}  // namespace
