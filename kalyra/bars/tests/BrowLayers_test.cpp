// The left bar's computed brows take the stored colour while a preset is applied.
#include <gtest/gtest.h>

#include <algorithm>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgMeiMao.h"
#include "kalyra/renderer/tests/BrowFixtures.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

// A 200 x 120 photo of even skin (200, 170, 150) with two dark brows (50, 40, 30).
class Brows : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_.view = &view_;
    view_.mainFrame = &frame_;
    frame_.barColor = &colorBar_;
    view_.colorBar = &colorBar_;
    bar_.colorBar = &colorBar_;
    bar_.kalyraView = &view_;
    bar_.mainFrame = &frame_;
    bar_.brows.browPanel = &panel_;
    bar_.presetPanel = &preset_;
    preset_.mainFrame = &frame_;
    colorBar_.activeColor = 2;
    colorBar_.currentRed[2] = 90;
    colorBar_.currentGreen[2] = 60;
    colorBar_.currentBlue[2] = 40;
    PlaceBrows(30, 60, 130, 60);  // left brow on the image's left, right brow on its right
    view_.browShape = 9;          // no shape: the brows as placed
    view_.workPhoto = PhotoWithBrows();
    view_.originalPhoto = PhotoWithBrows();
  }

  void PlaceBrows(int leftX, int leftY, int rightX, int rightY) {
    ::PlaceBrows(view_.landmarks, view_.controlPoints, leftX, leftY, rightX, rightY);
  }
  Bmp PhotoWithBrows() { return ::PhotoWithBrows(view_.landmarks); }

  CMainFrame frame_;
  CKalyraView view_;
  OwnProgramContext own;
  CBarLeft bar_{own.context};
  CBarColor colorBar_{own.context};
  CChildDlgMeiMao panel_{own.context};
  CChildDlgFullMakeup preset_{own.context};
};

TEST_F(Brows, ComputedBrowsTakeTheStoredColourWhileAPresetApplies) {
  // While a preset is applied, both brows take the left brow's stored colour.
  preset_.useStoredColors = 1;
  view_.browLayer[0].colors[0] = RGB(1, 2, 3);
  view_.browLayer[1].colors[0] = RGB(200, 200, 200);
  view_.browLayer[1].strength = 255;
  view_.browShape = 2;
  bar_.brows.BuildBrowRegionRight();
  bar_.brows.CoverBrowRight();
  const MakeupLayer& r = view_.browLayer[1];
  ExpectColour(PixelAt(r.image.get(), 150 - r.rect.left, 63 - r.rect.top), Px{3, 2, 1, 0});

}

}  // namespace
