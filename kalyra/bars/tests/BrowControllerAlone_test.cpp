// One brow controller over a view with the default face, its panel and a host that logs what the
// controller asks of the bar: no frame, no left bar, no history list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/BrowController.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/tests/ControllerAlone.h"
#include "kalyra/bars/tests/LoggingControllerHost.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgMeiMao.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"

namespace {

class BrowControllerAlone : public ControllerAloneTest {
 protected:
  void SetUp() override {
    colorBar.SetCurrentColor(1, 30, 20, 10);
    colorBar.SetActiveColor(1);
    panel.currentTab = 1;  // drawn brows: no picture to load
  }
  CChildDlgMeiMao panel{own.context};
  CChildDlgFullMakeup presets{own.context};
  CChildDlgFullMakeup* presetLink = &presets;
  LoggingControllerHost host{FeatureKind::Eyebrows};
  BrowController brows{Links(), own.context, &panel, presetLink, host};
};

TEST_F(BrowControllerAlone, DrawnBrowsTakeTheColourBarsColourUnlessAPresetAppliesItsOwn) {
  struct Case {
    FeatureKind tab;
    int storedColors;  // the preset panel applies stored colours
    COLORREF stored;   // the brows' colour before
    COLORREF expected;
    bool colourBarAsked;
  };
  const Case cases[] = {{FeatureKind::Eyebrows, 0, RGB(200, 0, 0), RGB(30, 20, 10), true},
                        {FeatureKind::FullMakeup, 0, RGB(200, 0, 0), RGB(30, 20, 10), false},
                        {FeatureKind::Eyebrows, 1, RGB(0, 90, 0), RGB(0, 90, 0), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tab) * 10 + c.storedColors);
    host.tab = c.tab;
    host.log.clear();
    presets.useStoredColors = c.storedColors;
    view.browLayer[0].colors[0] = c.stored;
    brows.ApplyEyebrowTemplate(3);
    for (const MakeupLayer& brow : view.browLayer) {
      ASSERT_NE(brow.image, nullptr);
      ASSERT_NE(brow.sourceImage, nullptr);
      EXPECT_EQ(brow.colors[0], c.expected);
      EXPECT_TRUE(brow.materialName.IsEmpty());  // drawn brows carry no picture
    }
    EXPECT_EQ(view.browShape, 3);
    std::vector<std::string> expected = {"feature 2 0.800000", "name"};
    if (c.colourBarAsked) expected.push_back("colour bar if hidden");
    EXPECT_EQ(host.log, expected);
  }
  // A preset's brows neither change the shape nor ask for the colour bar.
  host.log.clear();
  brows.ApplyEyebrowTemplateByName(5, L"", L"", 1);
  EXPECT_EQ(view.browShape, 3);
  EXPECT_EQ(host.log, (std::vector<std::string>{"feature 2 0.800000", "name"}));
}

// Picture brows in the removal mode take the photo's own brows off the work photo; a painted
// set's next stroke would otherwise bring them back and paint them as its own.
TEST_F(BrowControllerAlone, BrowsTakenOffThePhotoAreWhatThePaintedSetsKeep) {
  // Dark stripes everywhere, so that the skin taken from above a brow differs from the brow.
  PackedPixels striped;
  ReadPixels(view.workPhoto.get(), striped);
  for (int y = 0; y < striped.height; ++y)
    for (int x = 0; x < striped.width; ++x)
      if ((x / 3 + y / 2) % 2) std::copy_n(std::array<BYTE, 4>{20, 25, 30, 255}.begin(), 4, striped.At(x, y));
  view.workPhoto.reset(NewBitmapFromPixels(striped));
  const std::vector<Px> before = AllPixels(view.workPhoto.get());
  view.Document().PreparePainting(FeatureKind::Blush);
  panel.currentTab = 0;
  panel.browMode = 1;
  brows.ApplyEyebrowTemplateByName(1, L"1", L"070112.png", 0);
  ASSERT_NE(AllPixels(view.workPhoto.get()), before) << "the removal took the brows off";
  EXPECT_EQ(AllPixels(view.blushPaint.basePhoto), AllPixels(view.workPhoto.get()));
  EXPECT_EQ(AllPixels(view.blushPaint.strokeCanvas), AllPixels(view.workPhoto.get()));
}

TEST_F(BrowControllerAlone, BrowsOffThePhotoChangeNothingAndARebuildNeedsBrowsAndAnUntouchedPhoto) {
  view.landmarks[landmark::kLeftBrow + 4].x = -3;
  brows.ApplyEyebrowTemplate(2);
  EXPECT_EQ(view.browLayer[0].image, nullptr);
  EXPECT_TRUE(host.log.empty());
  EXPECT_FALSE(brows.Rebuild());  // no brows yet

  DefaultFace(1.0, view.landmarks, view.controlPoints);
  brows.ApplyEyebrowTemplate(2);
  ASSERT_NE(view.browLayer[0].image, nullptr);
  EXPECT_FALSE(brows.Rebuild());  // nothing untouched to rebuild on
  // Drawn brows are rebuilt on a copy of the untouched photo, which becomes the work photo.
  auto untouched = MakeBitmap(400, 520, Px{60, 70, 80, 255});
  view.originalPhoto.reset(CloneWholeBitmap(untouched.get()));
  EXPECT_TRUE(brows.Rebuild());
  EXPECT_EQ(AllPixels(view.workPhoto.get()), AllPixels(untouched.get()));
  EXPECT_NE(view.browLayer[1].sourceImage, nullptr);
  // Without a panel a thumbnail has nothing to choose from.
  brows.browPanel = nullptr;
  host.log.clear();
  brows.ApplyEyebrowTemplate(2);
  EXPECT_TRUE(host.log.empty());
}

}  // namespace
