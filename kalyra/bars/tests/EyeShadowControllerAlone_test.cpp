// One eye-shadow controller over a view with the default face, its panel and a host that logs what
// the controller asks of the bar: no frame, no left bar, no history list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/EyeShadowController.h"
#include "kalyra/panels/CChildDlgYanYing.h"
#include "kalyra/bars/tests/ControllerAlone.h"
#include "kalyra/bars/tests/LoggingControllerHost.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/testing/ImageFiles.h"
#include "platform/core/Path.h"

namespace {

// Drives the controller directly and checks three things: the requests it logs at the host, the
// layers it leaves in the view and the colour count it gives the colour bar. Part images are
// written to a folder of the test's own, which the base class deletes. The controller works
// through the fixture's links, so a test can take the view away after construction.
class EyeShadowControllerAlone : public ControllerAloneTest {
 protected:
  void SetUp() override { MakeFolder("eye-shadow", "Yanying/png"); }
  void WritePart(const char* name) {
    // A failed assertion leaves only this helper; the calling test goes on and then fails at its
    // own checks.
    ASSERT_TRUE(SaveImageFile(MakeBitmap(71, 47, Px{40, 60, 200, 180}).get(), (folder / "Yanying/png" / name).string()));
  }
  CString Template(const char* name) const { return ProgramFile(std::filesystem::path("Yanying") / name); }
  CChildDlgYanYing panel{own.context};
  LoggingControllerHost host{FeatureKind::EyeShadow};
  // Declared after the panel and the host because members are initialised in declaration order and
  // the constructor receives both.
  EyeShadowController eyeShadow{Links(), panel, host};
};

TEST_F(EyeShadowControllerAlone, ATemplateWhosePartsLoadIsPlacedListedAndOfferedItsColours) {
  // The .jpg itself is never written. The controller derives the part files from its name:
  // Yanying/ys-d-02.jpg leads to Yanying/png/ys-d-02-1.png.
  eyeShadow.ApplyEyeShadowTemplateByName(Template("ys-d-02.jpg"), L"050202");  // no part written yet
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(view.eyeShadowLayer[0].image, nullptr);
  EXPECT_EQ(colorBar.colorCount, 0);

  WritePart("ys-d-02-1.png");  // the second part is missing: it stays transparent
  eyeShadow.ApplyEyeShadowTemplateByName(Template("ys-d-02.jpg"), L"050202");
  const std::vector<std::string> expected = {"template colour bar", "feature 4 0.800000", "name"};
  EXPECT_EQ(host.log, expected);
  // Two colours and two parts although one part file exists, so neither number counts the images
  // that loaded.
  EXPECT_EQ(colorBar.colorCount, 2);
  for (const MakeupLayer& eye : view.eyeShadowLayer) ASSERT_NE(eye.image, nullptr);
  EXPECT_EQ(view.eyeShadowLayer[0].partCount, 2);
  EXPECT_NE(view.eyeShadowLayer[0].region, nullptr);
  // Without a view nothing is asked.
  viewLink = nullptr;
  host.log.clear();
  eyeShadow.ApplyEyeShadowTemplateByName(Template("ys-d-02.jpg"), L"050202");
  EXPECT_TRUE(host.log.empty());
}

TEST_F(EyeShadowControllerAlone, ColourSlotsAreChosenOnlyOnTheCustomTabOfTheEyeShadowTab) {
  struct Case {
    FeatureKind tab;
    int panelTab;
    int slotAfter;
  };
  // Only the first row meets both conditions; each of the others breaks exactly one, so a check
  // dropped from the controller shows up in its own row.
  const Case cases[] = {{FeatureKind::EyeShadow, 1, 2}, {FeatureKind::EyeShadow, 0, 0}, {FeatureKind::Lips, 1, 0}};
  for (const Case& c : cases) {
    host.tab = c.tab;
    panel.currentTab = c.panelTab;
    // Slot and handles are reset for each row, otherwise the accepted first row would leave its 2
    // and 1 behind for the rejected ones.
    panel.selectedColorSlot = 0;
    view.editHandlesShown = 0;
    eyeShadow.SelectColorSlot(2);
    EXPECT_EQ(panel.selectedColorSlot, c.slotAfter) << static_cast<int>(c.tab) << " " << c.panelTab;
    EXPECT_EQ(view.editHandlesShown, c.slotAfter == 2 ? 1 : 0);
  }
}

}  // namespace
