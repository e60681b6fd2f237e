// The left bar's computed brows take the stored colour while a preset is applied.
#include <gtest/gtest.h>

#include <algorithm>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgMeiMao.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

constexpr int kRightBrowLandmark = 28, kLeftBrowLandmark = 36;
constexpr int kLeftBrowControl = 25, kRightBrowControl = 33;

// A brow 40 wide and 12 high from (x, y - 1), ordered as the landmark model orders both brows:
// point 0 at its right end, 1 to 3 along the top leftwards, 4 at its left end, 5 to 7 back along
// the bottom.
std::array<POINT, 8> BrowAt(int x, int y) {
  return {POINT{x + 40, y + 6}, {x + 30, y}, {x + 20, y - 1}, {x + 10, y}, {x, y + 6},
          {x + 10, y + 10},      {x + 20, y + 11}, {x + 30, y + 10}};
}

void ExpectColour(const Px& p, const Px& bgr) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], bgr[c], 2) << "channel " << c;
}

// A 200 x 120 photo of even skin (200, 170, 150) with two dark brows (50, 40, 30).
class Brows : public ::testing::Test {
 protected:
  static constexpr Px kSkin{150, 170, 200, 255};
  static constexpr Px kDark{30, 40, 50, 255};

  void SetUp() override {
    frame_.view = &view_;
    frame_.barColor = &colorBar_;
    SetMainFrame(&frame_);
    bar_.browPanel = &panel_;
    bar_.presetPanel = &preset_;
    colorBar_.activeColor = 2;
    colorBar_.currentRed[2] = 90;
    colorBar_.currentGreen[2] = 60;
    colorBar_.currentBlue[2] = 40;
    PlaceBrows(30, 60, 130, 60);  // left brow on the image's left, right brow on its right
    view_.browShape = 9;          // no shape: the brows as placed
    view_.workPhoto = PhotoWithBrows().release();
    view_.originalPhoto = PhotoWithBrows().release();
  }
  void TearDown() override { SetMainFrame(nullptr); }

  void PlaceBrows(int leftX, int leftY, int rightX, int rightY) {
    const auto right = BrowAt(rightX, rightY), left = BrowAt(leftX, leftY);
    for (int i = 0; i < 8; ++i) {
      view_.landmarks[kRightBrowLandmark + i] = right[i];
      view_.landmarks[kLeftBrowLandmark + i] = left[i];
      view_.controlPoints[kRightBrowControl + i] = right[i];
      view_.controlPoints[kLeftBrowControl + i] = left[i];
    }
  }

  Bmp PhotoWithBrows() {
    Bmp photo = MakeBitmap(200, 120, kSkin);
    PackedPixels p;
    ReadPixels(photo.get(), p);
    for (int first : {kRightBrowLandmark, kLeftBrowLandmark}) {
      const POINT* b = &view_.landmarks[first];
      for (int y = b[2].y; y <= b[6].y; ++y)
        for (int x = b[4].x; x <= b[0].x; ++x)
          if (x >= 0 && y >= 0 && x < 200 && y < 120)
            for (int c = 0; c < 4; ++c) p.At(x, y)[c] = static_cast<BYTE>(kDark[c]);
    }
    WritePixels(photo.get(), p);
    return photo;
  }

  CMainFrame frame_;
  CKalyraView view_;
  CBarLeft bar_;
  CBarColor colorBar_;
  CChildDlgMeiMao panel_;
  CChildDlgFullMakeup preset_;
};

TEST_F(Brows, ComputedBrowsTakeTheStoredColourWhileAPresetApplies) {
  // While a preset is applied, both brows take the left brow's stored colour.
  preset_.useStoredColors = 1;
  view_.browLayer[0].colors[0] = RGB(1, 2, 3);
  view_.browLayer[1].colors[0] = RGB(200, 200, 200);
  view_.browLayer[1].strength = 255;
  view_.browShape = 2;
  bar_.BuildBrowRegionRight();
  bar_.CoverBrowRight();
  const MakeupLayer& r = view_.browLayer[1];
  ExpectColour(PixelAt(r.image, 150 - r.rect.left, 63 - r.rect.top), Px{3, 2, 1, 0});

}

}  // namespace
