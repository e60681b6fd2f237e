// One blush controller over a view with the default face, its panel and a host that logs what the
// controller asks of the bar: no frame, no left bar, no history list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/BlushController.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/panels/CChildDlgSaiHong.h"
#include "kalyra/bars/tests/ControllerAlone.h"
#include "kalyra/bars/tests/LoggingControllerHost.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"

namespace {

class BlushControllerAlone : public ControllerAloneTest {
 protected:
  BlushControllerAlone() : ControllerAloneTest(Px{120, 140, 170, 255}, false) {}
  CChildDlgSaiHong panel{own.context};
  LoggingControllerHost host{FeatureKind::Blush};
  BlushController blush{Links(), panel, host};
};

TEST_F(BlushControllerAlone, TemplateAsksTheBarForItsRecordsAndTheColourBarOnlyWhenOneIsLinked) {
  struct Case {
    bool colourBar;
    FeatureKind tab;
    bool shown;  // the colour bar shows already
    std::vector<std::string> log;
  };
  const std::vector<std::string> records = {"feature 8 0.500000", "name"};
  std::vector<std::string> withBar = records;
  withBar.push_back("colour bar");
  const Case cases[] = {{false, FeatureKind::Blush, false, records},
                        {true, FeatureKind::Blush, false, withBar},
                        {true, FeatureKind::Blush, true, records},
                        {true, FeatureKind::FullMakeup, false, records}};
  for (const Case& c : cases) {
    colorLink = c.colourBar ? &colorBar : nullptr;
    colorBar.visible = c.shown;
    host.tab = c.tab;
    host.log.clear();
    blush.ApplyBlushTemplate(0);
    EXPECT_EQ(host.log, c.log) << c.colourBar << " " << static_cast<int>(c.tab) << " " << c.shown;
    for (const MakeupLayer& cheek : view.blushLayer) EXPECT_NE(cheek.image, nullptr);
    EXPECT_EQ(blush.blushAngleRight, 180 - blush.blushAngleLeft);
  }
  // The links are read when a step runs: without a view nothing changes.
  viewLink = nullptr;
  host.log.clear();
  blush.ApplyBlushTemplate(2);
  blush.EditBlushShape(0);
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(panel.currentTemplate, 0);
}

TEST_F(BlushControllerAlone, ColourModeSetsThePanelAndTheColoursOffered) {
  colorLink = &colorBar;
  colorBar.SetPalette(9, 0);
  struct Case {
    BlushFill fill;
    BlushFill panelAfter;
    int colours;
  };
  const Case cases[] = {{BlushFill::Gradient, BlushFill::Gradient, 2},
                        {BlushFill::Single, BlushFill::Single, 1},
                        {static_cast<BlushFill>(0), BlushFill::Single, 1},  // no fill: nothing changes
                        {BlushFill::Gradient, BlushFill::Gradient, 2},
                        {static_cast<BlushFill>(3), BlushFill::Gradient, 2}};
  for (const Case& c : cases) {
    colorBar.activeColor = 1;
    blush.SetBlushColorMode(c.fill);
    EXPECT_EQ(panel.colorMode, c.panelAfter) << static_cast<int>(c.fill);
    EXPECT_EQ(colorBar.colorCount, c.colours) << static_cast<int>(c.fill);
    // A single colour makes the first current colour the active one.
    EXPECT_EQ(colorBar.activeColor, c.fill == BlushFill::Single ? 0 : 1) << static_cast<int>(c.fill);
    EXPECT_NE(panel.dialImage, nullptr);
  }
}

TEST_F(BlushControllerAlone, TurningTemplateZeroRefreshesTheStrengthsAndPointButtonsDoNot) {
  blush.ApplyBlushTemplate(0);
  host.log.clear();
  blush.EditBlushShape(1);
  EXPECT_EQ(host.log, std::vector<std::string>{"refresh"});
  blush.ApplyBlushTemplate(3);
  host.log.clear();
  blush.EditBlushShape(0);
  EXPECT_EQ(view.editMode, EditMode::AddBlushPoint);
  EXPECT_TRUE(host.log.empty());
}

}  // namespace
