// The hair-dye and double-eyelid controllers alone, over their panels and a logging host: what the
// view's editing exchanges with the panels, and on which tab.
#include <gtest/gtest.h>

#include "kalyra/app/EditDrag.h"
#include "kalyra/app/EditPress.h"
#include "kalyra/bars/EyelidController.h"
#include "kalyra/bars/HairController.h"
#include "kalyra/bars/tests/LoggingControllerHost.h"
#include "kalyra/panels/CChildDlgFaXing.h"
#include "kalyra/panels/CChildDlgShuangYanPi.h"
#include "kalyra/ui/ProgramContext.h"

namespace {

TEST(HairControllerAlone, TheCurveReachesTheViewOnlyOnTheHairTab) {
  OwnProgramContext own;
  CChildDlgFaXing panel{own.context};
  LoggingControllerHost host{FeatureKind::HairDye};
  HairController hair{panel, host};
  panel.faceCurveEditing = 1;
  for (FeatureKind tab : {FeatureKind::HairDye, FeatureKind::Lips, FeatureKind::FullMakeup}) {
    host.tab = tab;
    const int expected = tab == FeatureKind::HairDye ? 1 : 0;
    EXPECT_EQ(hair.ProtectCurveEditing(), expected) << static_cast<int>(tab);
  }
  // A tab switch ends the curve's editing.
  host.tab = FeatureKind::HairDye;
  hair.StopCurveEditing();
  EXPECT_EQ(hair.ProtectCurveEditing(), 0);
  EXPECT_TRUE(host.log.empty());
}

TEST(EyelidControllerAlone, EyelidPointsAreKeptOnlyFromDoubleEyelidEditing) {
  OwnProgramContext own;
  CChildDlgShuangYanPi panel{own.context};
  EyelidController eyelid{&panel};
  EditPanels edit;
  edit.eyelidCount = 3;
  edit.eyelidSide = 1;
  for (int i = 0; i < 2 * kEyelidPointCount; ++i) edit.eyelidPoints[i] = POINT{i, 2 * i};
  for (FeatureKind kind : {FeatureKind::Blush, FeatureKind::DoubleEyelid}) {
    edit.featureKind = kind;
    eyelid.StoreEditPanels(edit);
  }
  EXPECT_EQ(panel.pointCount, 3);
  EXPECT_EQ(panel.editedEyelid, 1);
  EXPECT_EQ(panel.firstEyelidPoints[1].y, 2);
  EXPECT_EQ(panel.secondEyelidPoints[0].x, kEyelidPointCount);
  edit.eyelidCount = 5;
  edit.featureKind = FeatureKind::Lips;
  eyelid.StoreEditPanels(edit);
  EXPECT_EQ(panel.pointCount, 3);
  eyelid.ForgetPoints();
  EXPECT_EQ(panel.pointCount, 0);
  // Without a panel nothing is kept and nothing fails.
  eyelid.eyelidPanel = nullptr;
  edit.featureKind = FeatureKind::DoubleEyelid;
  eyelid.StoreEditPanels(edit);
  eyelid.ForgetPoints();
}

}  // namespace
