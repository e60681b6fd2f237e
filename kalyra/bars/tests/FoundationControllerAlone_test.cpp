// One foundation controller over a view with the default face and a host that logs what the
// controller asks of the bar: no frame, no left bar, no history list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/FoundationController.h"
#include "kalyra/bars/tests/ControllerAlone.h"
#include "kalyra/bars/tests/LoggingControllerHost.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"

namespace {

class FoundationControllerAlone : public ControllerAloneTest {
 protected:
  FoundationControllerAlone() : ControllerAloneTest(Px{150, 170, 200, 255}) {}
  // Which powder areas (0 to 7) hold an image in their first slot.
  std::vector<int> PaintedAreas() const {
    std::vector<int> areas;
    for (int a = 0; a < 8; ++a)
      if (view.powderLayer[a].image) areas.push_back(a);
    return areas;
  }
  LoggingControllerHost host{FeatureKind::Foundation};
  FoundationController foundation{Links(), own.context, host};
};

TEST_F(FoundationControllerAlone, PowderPaintsTheChosenAreasAndGivesEachItsStrength) {
  struct Case {
    int number;
    std::vector<int> painted;  // areas holding an image afterwards
    int featureRecords;        // strengths asked of the bar, one per area
    int recordArea;            // the area the last strength went to
  };
  const Case cases[] = {{0, {1, 2, 3, 4, 5, 6}, 6, 6}, {3, {3}, 1, 3}, {7, {7}, 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    for (int a = 0; a < 8; ++a) {
      ResetMakeupLayer(view.powderLayer[a]);
      ResetMakeupLayer(view.powderLayer2[a]);
    }
    host.log.clear();
    foundation.SetFoundationMode(1);
    foundation.ApplyFoundationTemplate(c.number);
    EXPECT_EQ(PaintedAreas(), c.painted);
    EXPECT_EQ(view.foundationLayer.image, nullptr);
    std::vector<std::string> expected(static_cast<size_t>(c.featureRecords), "feature 1 0.700000");
    expected.push_back("name");
    expected.push_back("colour bar if hidden");
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(foundation.powderArea, c.number);
    EXPECT_EQ(foundation.foundationRecordArea, c.recordArea);
  }
}

TEST_F(FoundationControllerAlone, LiquidCoversTheFaceAndPowderRefusesNumbersWithoutAnArea) {
  foundation.SetFoundationMode(0);
  foundation.ApplyFoundationTemplate(1);
  ASSERT_NE(view.foundationLayer.image, nullptr);
  EXPECT_TRUE(PaintedAreas().empty());
  EXPECT_EQ(foundation.foundationRecordArea, 0);
  EXPECT_EQ(host.log, (std::vector<std::string>{"colour bar if hidden", "feature 1 0.700000", "name"}));
  // A mode that is neither liquid nor powder leaves the mode as it was.
  foundation.SetFoundationMode(2);
  EXPECT_EQ(foundation.foundationMode, FoundationMode::Liquid);
  foundation.SetFoundationMode(1);
  for (int n : {-1, 8, 40}) {
    host.log.clear();
    foundation.ApplyFoundationTemplate(n);
    EXPECT_TRUE(host.log.empty()) << n;
    EXPECT_TRUE(PaintedAreas().empty()) << n;
    EXPECT_EQ(foundation.powderArea, 0) << n;
  }
  // The links are read when a step runs: without a view nothing changes.
  viewLink = nullptr;
  foundation.ApplyFoundationTemplate(2);
  EXPECT_TRUE(host.log.empty());
  EXPECT_TRUE(PaintedAreas().empty());
}

}  // namespace
