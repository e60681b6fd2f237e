// The eye-shadow panel inside the left bar: what its tab switch prepares, an outline point dragged
// on the photo through the view's editing, and the colour bar recolouring the custom areas.
#include <gtest/gtest.h>

#include "kalyra/bars/tests/FaceFixture.h"
#include "kalyra/renderer/tests/PixelFixtures.h"

namespace {

class EyeShadowBar : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    frame.barLeft = &bar.viewSide;
    colorBar.leftBar = &bar;
    UseDefaultFace(1.0);
    view.workPhoto = MakeBitmap(400, 520, Px{120, 140, 170, 255});
    view.clientSize.cx = 600;
    view.clientSize.cy = 600;
    view.panelLink = &bar.viewSide;
  }
  // The custom tab open with a style chosen, the photo shown unscaled at the view's corner.
  void OpenCustomStyle(int style) {
    bar.SelectFeatureTab(4);
    bar.panelSet.eyeShadowPanel.SelectTab(1);
    bar.panelSet.eyeShadowPanel.ChooseStyle(style);
    view.displayRect = CRect(0, 0, 400, 520);
    view.zoomPercent = 100;
  }
  CChildDlgYanYing& panel() { return bar.panelSet.eyeShadowPanel; }
};

TEST_F(EyeShadowBar, TheTabSwitchComputesTheOutlinesWithBlankLayers) {
  bar.SelectFeatureTab(4);
  EXPECT_EQ(panel().colorHost, &bar.eyeShadowColors);
  for (int eye = 0; eye < 2; ++eye) {
    const MakeupLayer& layer = view.eyeShadowMaskLayer[eye];
    ASSERT_NE(layer.image, nullptr) << eye;
    EXPECT_EQ(CountAlpha(layer.image.get()), 0) << eye;
  }
  EXPECT_EQ(panel().leftShadowArea1[0].x, view.controlPoints[9].x);
  EXPECT_EQ(panel().rightShadowArea1[0].x, view.controlPoints[17].x);
  ComposePanels shown;
  shown = ComposeFromPanels(bar.viewSide);
  EXPECT_EQ(shown.eyeShadowTab, 0);
}

// Another tab and back: the custom layers are blank again, and the view shows them so instead of
// the shadow made before, which the document no longer holds.
TEST_F(EyeShadowBar, ReturningToTheTabShowsTheBlankCustomLayersItMade) {
  OpenCustomStyle(2);
  ASSERT_GT(CountAlpha(view.makeupOverlay.get()), 0);
  bar.SelectFeatureTab(7);
  ASSERT_GT(CountAlpha(view.makeupOverlay.get()), 0) << "the custom shadow stays on other tabs";
  bar.SelectFeatureTab(4);
  for (int eye = 0; eye < 2; ++eye) {
    ASSERT_NE(view.eyeShadowMaskLayer[eye].image, nullptr) << eye;
    EXPECT_EQ(CountAlpha(view.eyeShadowMaskLayer[eye].image.get()), 0) << eye;
  }
  EXPECT_EQ(CountAlpha(view.makeupOverlay.get()), 0) << "the view still shows the discarded shadow";
}

TEST_F(EyeShadowBar, DraggingAnOutlinePointMovesOnlyThatOutlineAndRebuildsTheLayer) {
  OpenCustomStyle(2);
  panel().ChooseColorSlot(0);
  ASSERT_EQ(view.editMode, EditMode::CustomEyeShadow);
  const POINT handle = panel().leftShadowArea1[5];
  const POINT sharedCopy = panel().leftShadowArea2[2];
  ASSERT_EQ(handle.x, sharedCopy.x);
  const auto before = AllPixels(view.eyeShadowMaskLayer[0].image.get());

  view.OnMouseMove(0, CPoint(handle.x, handle.y));
  view.OnLButtonDown(0, CPoint(handle.x, handle.y));
  EXPECT_EQ(view.editMode, EditMode::DragCustomLeft);
  EXPECT_EQ(panel().leftDragIndex, 5);
  view.OnMouseMove(MK_LBUTTON, CPoint(handle.x, handle.y - 8));
  view.OnLButtonUp(0, CPoint(handle.x, handle.y - 8));

  EXPECT_EQ(view.editMode, EditMode::CustomEyeShadow);
  EXPECT_EQ(panel().leftShadowArea1[5].y, handle.y - 8);
  EXPECT_EQ(panel().leftShadowArea2[2].y, sharedCopy.y) << "the neighbouring area keeps its copy";
  EXPECT_NE(AllPixels(view.eyeShadowMaskLayer[0].image.get()), before) << "the release rebuilt the layer";

  // Lists the view hands back with another length are not taken.
  EditPanels edit;
  edit = PressFromPanels(bar.viewSide);
  edit.customPoints[0][0].resize(3);
  edit.customPoints[0][0][0] = {1, 1};
  bar.viewSide.StoreEditPanels(edit);
  EXPECT_EQ(panel().leftShadowArea1[0].x, view.controlPoints[9].x);
}

TEST_F(EyeShadowBar, TheColourBarRecoloursTheSelectedArea) {
  OpenCustomStyle(1);
  colorBar.SetPalette(4, 0);
  // A click on the bar's second current colour selects the panel's second swatch.
  bar.eyeShadow.SelectColorSlot(1);
  EXPECT_EQ(panel().selectedColorSlot, 1);
  const auto before = AllPixels(view.eyeShadowMaskLayer[0].image.get());
  colorBar.activeColor = 1;
  colorBar.ApplyPaletteColor(3, 0);
  const ShadowColor got = panel().colorSlotColors[1];
  EXPECT_EQ(got.red, colorBar.paletteRed[3]);
  EXPECT_EQ(got.green, colorBar.paletteGreen[3]);
  EXPECT_EQ(got.blue, colorBar.paletteBlue[3]);
  EXPECT_NE(AllPixels(view.eyeShadowMaskLayer[0].image.get()), before);
  const ShadowColor first = panel().colorSlotColors[0];
  EXPECT_EQ(first.red, 185) << "the other swatch keeps the style's colour";
}

}  // namespace
