// One lip controller over a view with the default face model, its panel and a host that logs what
// the controller asks of the bar: no frame, no left bar, no history list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/LipController.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "kalyra/bars/tests/ControllerAlone.h"
#include "kalyra/bars/tests/LoggingControllerHost.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"

namespace {

class LipControllerAlone : public ControllerAloneTest {
 protected:
  LipControllerAlone() : ControllerAloneTest(Px{110, 130, 190, 255}, false) {
    // The mouth's control points too, placed from its corners as the photo loader places them.
    const FaceModel face = DefaultFaceModel(1.0);
    view.landmarks = face.landmarks;
    view.controlPoints = face.controlPoints;
    view.keyPoints = face.keyPoints;
    colorBar.currentRed[0] = 200;
    colorBar.currentGreen[0] = 30;
    colorBar.currentBlue[0] = 70;
  }
  CChildDlgFullMakeup presets{own.context};
  CChildDlgFullMakeup* presetLink = nullptr;
  CChildDlgMouth panel{own.context};
  LipMode mode = LipMode::Color;
  LoggingControllerHost host{FeatureKind::Lips};
  LipController lips{Links(), panel, mode, presetLink, host};
};

TEST_F(LipControllerAlone, TemplateTakesTheColourBarsColourUnlessAPresetKeepsItsOwn) {
  struct Case {
    bool colourBar, storedColours;
    COLORREF drawn;
    std::vector<std::string> log;
  };
  const std::vector<std::string> records = {"feature 7 0.700000", "name"};
  std::vector<std::string> withBar = {"colour bar"};
  withBar.insert(withBar.end(), records.begin(), records.end());
  const COLORREF kept = RGB(1, 2, 3);
  const Case cases[] = {{false, false, RGB(0, 0, 0), records},
                        {true, false, RGB(200, 30, 70), withBar},
                        {true, true, kept, withBar}};
  for (const Case& c : cases) {
    colorLink = c.colourBar ? &colorBar : nullptr;
    presets.useStoredColors = c.storedColours ? 1 : 0;
    presetLink = &presets;
    view.lipLayer.colors[0] = kept;
    host.log.clear();
    lips.ApplyLipTemplate(1);
    EXPECT_EQ(host.log, c.log) << c.colourBar << c.storedColours;
    EXPECT_EQ(view.lipLayer.colors[0], c.drawn) << c.colourBar << c.storedColours;
    EXPECT_EQ(panel.outerLipPoints.size(), 8u);  // seeded from the face
  }
  // The links are read when a step runs: without a view nothing is asked.
  viewLink = nullptr;
  host.log.clear();
  lips.ApplyLipTemplate(2);
  EXPECT_TRUE(host.log.empty());
}

TEST_F(LipControllerAlone, Modes) {
  const std::pair<int, LipMode> steps[] = {{1, LipMode::Liner}, {3, LipMode::Liner}, {2, LipMode::Lipstick},
                                           {-1, LipMode::Lipstick}, {0, LipMode::Color}};
  for (const auto& [given, after] : steps) {
    lips.SetMode(given);
    EXPECT_EQ(mode, after) << given;  // the bar's own lip mode
  }
}

}  // namespace
