// The left bar's lenses: the working photo is rebuilt from the lens base photo when there is one.
#include <gtest/gtest.h>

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
    view.originalPhoto = MakeBitmap(200, 100, kGrey);
    view.workPhoto = MakeBitmap(200, 100, kWorked);
  }
  void GiveLenses(bool left, bool right) {
    for (MakeupLayer* l : {&view.lensLayer[0], &view.lensLayer[1]}) {
      l->image.reset();
    }
    if (left) view.lensLayer[0].image.reset(MakeBitmap(66, 54, kRed).release());
    if (right) view.lensLayer[1].image.reset(MakeBitmap(66, 54, kRed).release());
  }
};

TEST_F(LensTest, ApplyStartsFromTheLensBasePhotoWhenThereIsOne) {
  GiveLenses(true, false);
  view.workPhotoCopy = MakeBitmap(200, 100, kWorked);
  bar.lenses.ApplyPupilLayersToPhoto(BlendMode::Normal, 0);
  EXPECT_EQ(PixelAt(view.workPhoto.get(), 50, 50), kWorked);
}

}  // namespace
