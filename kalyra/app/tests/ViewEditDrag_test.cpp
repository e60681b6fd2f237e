/*
 * Calls the view's mouse, wheel and size handlers directly, without a window, and checks the edit
 * mode, outline points, zoom and display rectangle that result. The view reaches its side panels
 * through panelLink, where RecordingPanels logs the calls and keeps the last slider position. The
 * fixture shows a 120 x 100 photo at 200 %, so a photo point (x, y) is pressed at view point (10 +
 * 2x, 20 + 2y). The later tests replace that framing with ones the view works out from a face
 * rectangle and its client size.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/RecordPanelLink.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// The panels' side, writing down what the view asks of it.
class RecordingPanels : public RecordPanelLink {
 public:
  // Another name for the base's edit, through which a test picks the feature tab the view sees.
  EditPanels& state = edit;
  std::string log;
  std::vector<POINT> shape[2];
  // -1 lies outside the slider's range, so it shows that no position has been set.
  int sliderPos = -1;
  // The calls share one string, so comparing it checks their order as well as their number.
  void RebuildBlushCheek(int side) override { log += "cheek" + std::to_string(side) + " "; }
  void RefreshBlushStrength() override { log += "strength "; }
  void SetBlushShape(const std::vector<POINT>& left, const std::vector<POINT>& right) override {
    shape[0] = left;
    shape[1] = right;
    log += "shape";
  }
  // These limits are what the wheel test runs into: its zoom stops at 50.
  bool ZoomSliderRange(int& minimum, int& maximum) const override {
    minimum = 50;
    maximum = 300;
    return true;
  }
  void SetZoomSliderPos(int pos) override { sliderPos = pos; }
  void OpenColorBar() override { log += "colors"; }
};

class ViewEditDragTest : public ::testing::Test {
 protected:
  CKalyraView view;
  RecordingPanels panels;

  void SetUp() override {
    std::unique_ptr<Gdiplus::Bitmap> photo = MakeBitmap(120, 100, {90, 120, 160, 255});
    // Comes before the rectangle and zoom below, because taking a photo can frame it anew and
    // change both.
    view.SetPhoto(photo.get());
    view.panelLink = &panels;
    view.displayRect = CRect(10, 20, 250, 220);  // 200 %
    view.zoomPercent = 200;
    // A 10 x 10 square on each cheek, in photo pixels; index 0 is the left one.
    view.blushLayer[0].points = {{30, 60}, {40, 60}, {40, 70}, {30, 70}};
    view.blushLayer[1].points = {{80, 60}, {90, 60}, {90, 70}, {80, 70}};
  }
};

TEST_F(ViewEditDragTest, PressMoveReleaseOfABlushPoint) {
  view.editMode = EditMode::Blush;
  view.editHandlesShown = 1;
  // View point (90, 140) is photo point (40, 60), exactly point 1 of the left outline.
  view.OnLButtonDown(MK_LBUTTON, CPoint(10 + 2 * 40, 20 + 2 * 60));
  ASSERT_EQ(view.editMode, EditMode::DragLeftBlushPoint);
  view.OnMouseMove(MK_LBUTTON, CPoint(10 + 2 * 44, 20 + 2 * 55));
  EXPECT_EQ(view.blushLayer[0].points[1].x, 44);
  EXPECT_EQ(view.blushLayer[0].points[1].y, 55);
  EXPECT_EQ(panels.log, "");  // nothing is rebuilt while the button is held
  view.OnLButtonUp(0, CPoint(10 + 2 * 44, 20 + 2 * 55));
  EXPECT_EQ(view.editMode, EditMode::Blush);
  // Only the dragged side is rebuilt, and the strength and the shape follow once.
  EXPECT_EQ(panels.log, "cheek0 strength shape");
  ASSERT_EQ(panels.shape[0].size(), 4u);
  EXPECT_EQ(panels.shape[0][1].x, 44);
}

TEST_F(ViewEditDragTest, ReleaseAfterDeletingABlushPointRebuildsBothCheeks) {
  // The mode is set by hand, without a press. It names no side, unlike DragLeftBlushPoint, and
  // both cheeks are expected to be rebuilt.
  view.editMode = EditMode::DeleteBlushPoint;
  view.OnLButtonUp(0, CPoint(0, 0));
  EXPECT_EQ(panels.log, "cheek0 cheek1 strength shape");
}

TEST_F(ViewEditDragTest, ReleaseOnThePaletteButtonOpensTheColourBarOnTabsWithColours) {
  if (!view.makeupOverlay.get()) view.ComposeMakeupLayers();
  ASSERT_NE(view.makeupOverlay.get(), nullptr);
  view.paletteButton.rect = CRect(300, 10, 372, 40);
  struct Case {
    int featureKind;
    POINT at;
    const char* expect;
  };
  // Tabs 4 and 9 have colours. The third case uses tab 4 too, but x = 200 lies left of the button,
  // which starts at 300; the rest hit the button on tabs without colours.
  const Case cases[] = {{4, {310, 20}, "colors"}, {9, {310, 20}, "colors"}, {4, {200, 20}, ""},
                        {0, {310, 20}, ""},       {3, {310, 20}, ""},       {10, {310, 20}, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.featureKind);
    panels.log.clear();
    panels.state.featureKind = static_cast<FeatureKind>(c.featureKind);
    view.OnLButtonUp(0, CPoint(c.at.x, c.at.y));
    EXPECT_EQ(panels.log, c.expect);
  }
}

TEST_F(ViewEditDragTest, WheelZoomsWithinTheSliderAndSetsIt) {
  // One wheel notch is 120 and changes the zoom by 10, from 200 to 210.
  view.OnMouseWheel(0, 120, CPoint(0, 0));
  EXPECT_EQ(view.zoomPercent, 210);
  EXPECT_EQ(panels.sliderPos, 210);
  view.zoomPercent = 55;
  // 55 - 10 would be 45, so the zoom stops at the slider's minimum of 50; two more notches down
  // leave it there.
  view.OnMouseWheel(0, -120, CPoint(0, 0));
  EXPECT_EQ(view.zoomPercent, 50);
  view.OnMouseWheel(0, -240, CPoint(0, 0));
  EXPECT_EQ(view.zoomPercent, 50);
}

TEST_F(ViewEditDragTest, TheSliderFollowsEveryZoomTheViewComesToByItself) {
  // Left, top, width and height, not right and bottom: the face covers x 30 to 90 and y 20 to 90
  // of the photo.
  view.faceRect[0] = 30, view.faceRect[1] = 20, view.faceRect[2] = 60, view.faceRect[3] = 70;
  view.OnSize(0, 800, 600);
  struct Case {
    const char* what;
    std::function<void()> zoom;
  };
  const Case cases[] = {
      {"a feature tab's zoom", [&] { view.displayRect = view.GetFeatureRect(FeatureKind::FullMakeup); }},
      {"framing a region",
       [&] { view.displayRect = view.ZoomToRegion({10, 10, 20, 20}, {120, 100}, CRect(0, 0, 800, 600)); }},
      {"a new photo framed on its face",
       [&] {
         std::unique_ptr<Gdiplus::Bitmap> photo = MakeBitmap(300, 200, {90, 120, 160, 255});
         view.SetPhoto(photo.get());
       }},
  };
  for (const Case& c : cases) {
    // Both values are reset for each case, so a match afterwards can't come from the case before.
    panels.sliderPos = -1;
    view.zoomPercent = 200;
    c.zoom();
    EXPECT_NE(view.zoomPercent, 200) << c.what;
    EXPECT_EQ(panels.sliderPos, view.zoomPercent) << c.what;
  }
}

// The frame chooses the tab again whenever it lays itself out, before the view has its new size
// (a display sends no further layout after the last size change). A maximise and a restore still
// come back to the framing the view had, the framed face as well as a photo the user moved.
TEST_F(ViewEditDragTest, AMaximiseAndRestoreOfTheFrameKeepsTheFramingItHad) {
  view.faceRect[0] = 30, view.faceRect[1] = 20, view.faceRect[2] = 60, view.faceRect[3] = 70;
  const SIZE normal{600, 400}, maximised{1000, 700};
  // Repeats the frame's order of calls. The rectangle must be read first, because GetFeatureRect
  // changes the zoom and its result replaces displayRect; KeepFramingThroughLayout then gets the
  // old one before OnSize brings the new size.
  auto resize = [&](SIZE to) {
    const CRect before = view.displayRect;
    view.displayRect = view.GetFeatureRect(FeatureKind::FullMakeup);  // the tab chosen again, at the view's old size
    view.KeepFramingThroughLayout(before, FeatureKind::FullMakeup);
    view.OnSize(0, to.cx, to.cy);
  };
  view.OnSize(0, normal.cx, normal.cy);
  view.displayRect = view.GetFeatureRect(FeatureKind::FullMakeup);
  const int framedZoom = view.zoomPercent;
  const CRect framed = view.displayRect;
  // Shifted 40 left and 25 down at the same size, as after a pan, so framedZoom fits this start
  // too.
  const CRect moved(framed.left - 40, framed.top + 25, framed.right - 40, framed.bottom + 25);
  for (const CRect& start : {framed, moved}) {
    view.displayRect = start;
    view.zoomPercent = framedZoom;
    resize(maximised);
    EXPECT_EQ(panels.sliderPos, view.zoomPercent);
    EXPECT_NE(view.zoomPercent, framedZoom);  // the feature's zoom for the larger view
    resize(normal);
    EXPECT_EQ(view.displayRect, start);
    EXPECT_EQ(view.zoomPercent, framedZoom);
    EXPECT_EQ(panels.sliderPos, framedZoom);
    // A layout without a size change leaves it where it is.
    resize(normal);
    EXPECT_EQ(view.displayRect, start);
  }
}

}  // namespace
