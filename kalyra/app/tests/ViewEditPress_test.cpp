/*
 * Presses the left button on a view without a window and checks the mode, the panning flag and the
 * edit overlay. The view takes its editing state from the panels and stores it back through
 * KeepingPanels, so a new point shows up there. The fixture's photo is shown at 200 % with its
 * corner at (10, 20).
 */
#include <gtest/gtest.h>

#include <memory>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/RecordPanelLink.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// The panels' side: what the view hands over after a press comes back at the next one.
class KeepingPanels : public RecordPanelLink {
 public:
  EditPanels& state = edit;
  int stores = 0;
  // Counting the stores shows that one press hands the state back exactly once.
  void StoreEditPanels(const EditPanels& panels) override {
    state = panels;
    ++stores;
  }
};

class ViewEditPressTest : public ::testing::Test {
 protected:
  CKalyraView view;
  KeepingPanels panels;

  void SetUp() override {
    std::unique_ptr<Gdiplus::Bitmap> photo = MakeBitmap(120, 100, {90, 120, 160, 255});
    view.SetPhoto(photo.get());
    view.panelLink = &panels;
    view.displayRect = CRect(10, 20, 250, 220);  // 200 %
    view.zoomPercent = 200;
  }
};

TEST_F(ViewEditPressTest, EyelidPressesGoThroughThePanelsAndRedrawTheOverlay) {
  panels.state.featureKind = FeatureKind::DoubleEyelid;
  view.editMode = EditMode::Eyelid;
  view.editHandlesShown = 1;
  // mousePoint and the press carry the same place, view point (70, 120), which is photo point (30,
  // 40).
  view.mousePoint = {10 + 2 * 30, 20 + 2 * 40};
  view.OnLButtonDown(MK_LBUTTON, CPoint(view.mousePoint.x, view.mousePoint.y));
  EXPECT_EQ(view.editMode, EditMode::DragEyelidPoint);
  EXPECT_EQ(view.buttonDown, 1);
  EXPECT_EQ(panels.stores, 1);
  EXPECT_EQ(panels.state.eyelidPoints[0].x, 30);
  EXPECT_EQ(panels.state.eyelidPoints[0].y, 40);
  ASSERT_NE(view.editOverlay, nullptr);
  EXPECT_EQ(view.editOverlay->GetWidth(), 120u);
  EXPECT_EQ(view.editOverlay->GetHeight(), 100u);
  EXPECT_GT(CountAlpha(view.editOverlay.get()), 0);  // the ring round the new, selected point
  // The overlay has the photo's size, not the view's 240 x 200, so the point is looked up in photo
  // pixels. The ring leaves its centre transparent.
  EXPECT_EQ(PixelAt(view.editOverlay.get(), 30, 40)[3], 0);
}

TEST_F(ViewEditPressTest, WholePhotoViewOnlyComesBack) {
  view.savedEditMode = EditMode::Blush;
  view.savedDisplayRect = CRect(0, 0, 120, 100);
  view.editMode = EditMode::WholePhoto;
  view.OnLButtonDown(MK_LBUTTON, CPoint(50, 50));
  EXPECT_EQ(view.editMode, EditMode::Blush);
  EXPECT_EQ(view.displayRect, CRect(0, 0, 120, 100));
  // The press is used up by the return to the saved mode and rectangle and must not start a pan as
  // well.
  EXPECT_EQ(view.panning, 0);
}

TEST_F(ViewEditPressTest, NoPhotoMeansNoOverlayAndAPressPans) {
  // A view of its own, with neither photo nor panelLink, since the fixture's already has both.
  CKalyraView empty;
  empty.DrawEditOverlay();
  EXPECT_EQ(empty.editOverlay, nullptr);
  empty.OnLButtonDown(MK_LBUTTON, CPoint(5, 5));
  EXPECT_EQ(empty.editMode, EditMode::Idle);
  EXPECT_EQ(empty.panning, 1);
}

}  // namespace
