// The blush panel as a window on the in-memory desktop, driven by real pointer input: its tabs,
// the shape and colour-mode buttons reaching the left bar, and the dial turned by dragging.
#include <gtest/gtest.h>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/BlushDial.h"
#include "kalyra/panels/CChildDlgSaiHong.h"
#include "kalyra/panels/tests/PanelWindowFixture.h"
#include "kalyra/renderer/MakeupLayer.h"

namespace {

// Plays both host interfaces for the panel and records what reaches it. The shared call list keeps
// the order across different callbacks, while the typed lists keep the arguments.
class RecordingHost : public FeaturePanelHost, public BlushPanelHost {
 public:
  std::vector<std::string> calls;
  std::vector<int> applied, edited, counts;
  std::vector<BlushFill> modes;
  std::vector<CString> tips;
  // Counted apart from the call list, so a test can expect that list to be empty although the pane
  // was asked for.
  int historyPaneCalls = 0;
  void ShowHistoryPane() override { ++historyPaneCalls; }
  void ShowTip(CWnd&, const CString& text, POINT) override { tips.push_back(text); }
  void HideTip() override {}
  std::optional<FeatureKind> CurrentFeature() const override { return static_cast<FeatureKind>(9); }
  // Thumbnail clicks arrive here with the feature reported by CurrentFeature. Only 9 is passed on,
  // so a click made for another feature would leave the applied list unchanged.
  void ApplyTemplate(FeatureKind kind, const CString&, int index) override {
    const int feature = static_cast<int>(kind);
    if (feature == 9) ApplyBlushTemplate(index);
  }
  void ApplyBlushTemplate(int n) override {
    applied.push_back(n);
    calls.push_back("apply");
  }
  void EditBlushShape(int k) override { edited.push_back(k); }
  void SetBlushColorMode(BlushFill mode) override {
    modes.push_back(mode);
    calls.push_back("mode");
  }
  void BuildBlushLayerLeft() override { calls.push_back("left"); }
  void BuildBlushLayerRight() override { calls.push_back("right"); }
  void RefreshRecordStrength() override { calls.push_back("strength"); }
  void RefreshPupilLayers() override {}
  // Goes to its own list only, so the exact call sequences expected below are not disturbed by
  // colour bar counts.
  void SetColorBarCount(int count) override { counts.push_back(count); }
  void HideColorBar() override { calls.push_back("hide bar"); }
  void DockColorBarOverBottom() override { calls.push_back("dock bar"); }
};

using panels_test::Grey;

// Opens the panel in a parent window with eleven thumbnail files and a plain grey photo. Files,
// skin images and photo are prepared before the windows open, and the thumbnails are loaded last,
// when the panel exists.
class BlushPanelWindow : public panels_test::OnePanelWindowTest<CChildDlgSaiHong, RecordingHost> {
 protected:
  BlushPanelWindow() : OnePanelWindowTest("kalyra_blush_panel") {}
  void SetUp() override {
    OnePanelWindowTest::SetUp();
    WriteLanguage("");
    WriteNumberedPictures("Shangzhuang/Saihong", "sh%d.jpg", 11);
    // A fatal failure inside a helper only leaves that helper, so the setup has to stop itself
    // here.
    if (HasFatalFailure()) return;
    GiveSkinImages([](int w, int h) { return Grey(w, h); }, [](int w, int h) { return Grey(w, h, 200); });
    own.images.ss_btn_o = Grey(70, 22).release();
    own.images.ds_btn_n = Grey(70, 22, 160).release();
    ShowPhoto(Grey(200, 260));
    ASSERT_NO_FATAL_FAILURE(OpenParent());
    panel.blushHost = &host;
    ASSERT_NO_FATAL_FAILURE(Open(panel, kBlushPanelTemplate));
    panel.LoadThumbnails(AppFolderPath + L"\\Shangzhuang\\Saihong", 0);
  }
};

TEST_F(BlushPanelWindow, ThumbnailsInFolderOrderAndTheShapeButtons) {
  ASSERT_EQ(panel.grid.Count(), 11);
  ClickAt(panel.grid.thumbnailRects[2].CenterPoint());
  EXPECT_EQ(host.applied, std::vector<int>{2});  // not reversed: the third file is template 2
  ClickAt(panel.downButton.rect.CenterPoint());
  // A page holds eight thumbnails, so slot 1 of the second page is template 8 + 1 = 9.
  ClickAt(panel.grid.thumbnailRects[1].CenterPoint());
  EXPECT_EQ(host.applied.back(), 9);  // page 2, slot 1
  // Pressed in the order 1, 0, so that the recorded list shows the button's own index and not
  // merely a running count.
  ClickAt(panel.shapeButtons[1].rect.CenterPoint());
  ClickAt(panel.shapeButtons[0].rect.CenterPoint());
  EXPECT_EQ(host.edited, (std::vector<int>{1, 0}));
}

TEST_F(BlushPanelWindow, HiddenThumbnailsAnswerNoPress) {
  // Taken while the grid is still showing, so the click after the tab switch lands exactly where
  // the icon was.
  const CRect icon = panel.grid.InfoIconRect(0, SIZE{16, 16});
  ClickAt(panel.tabButtons[1].rect.CenterPoint());
  ClickAt(icon.CenterPoint());
  ClickAt(panel.grid.thumbnailRects[1].CenterPoint());
  EXPECT_TRUE(host.tips.empty());
  EXPECT_TRUE(host.applied.empty());
  ClickAt(panel.tabButtons[0].rect.CenterPoint());
  // The counter-check: with the grid back, the icon answers, so the silence above came from the
  // hidden tab and not from a missed spot.
  ClickAt(panel.grid.InfoIconRect(0, SIZE{16, 16}).CenterPoint());
  EXPECT_EQ(host.tips.size(), 1u);
}

// Walks through the tabs 1, 2 and 0 in one window, because leaving a tab has to undo what it
// showed. Button rectangles are read at the moment of the click, since a tab switch moves the
// buttons.
TEST_F(BlushPanelWindow, TabsShowTheirSlidersAndPrepareTheBrush) {
  ClickAt(panel.tabButtons[1].rect.CenterPoint());
  EXPECT_EQ(panel.currentTab, 1);
  EXPECT_EQ(panel.contentHeight, 160);
  EXPECT_TRUE(panel.angleSlider.IsWindowVisible());
  EXPECT_FALSE(panel.brushSizeSlider.IsWindowVisible());
  EXPECT_EQ(host.counts.back(), 1);  // single colour
  // Without a blush the colour bar goes away on the colour tab.
  EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "hide bar"), host.calls.end());
  // The tab button of tab 2 moved up to just below tab 1's content.
  ClickAt(panel.tabButtons[2].rect.CenterPoint());
  EXPECT_EQ(panel.currentTab, 2);
  EXPECT_FALSE(panel.angleSlider.IsWindowVisible());
  EXPECT_TRUE(panel.brushSizeSlider.IsWindowVisible());
  EXPECT_TRUE(panel.transparencySlider.IsWindowVisible());
  EXPECT_EQ(view.editMode, EditMode::Brush);
  ASSERT_NE(panel.paintRegion, nullptr);
  EXPECT_EQ(host.calls.back(), "dock bar");
  // Back to the templates: single colour again.
  panel.colorMode = BlushFill::Gradient;
  // The gradient was set directly in the field just before, so the single colour expected below
  // can only come from this switch.
  ClickAt(panel.tabButtons[0].rect.CenterPoint());
  EXPECT_EQ(panel.currentTab, 0);
  EXPECT_EQ(panel.colorMode, BlushFill::Single);
  EXPECT_EQ(view.editMode, EditMode::Idle);
}

TEST_F(BlushPanelWindow, ColourModeButtonsApplyTemplateZeroFirst) {
  ClickAt(panel.tabButtons[1].rect.CenterPoint());
  // Drops what opening the panel and switching the tab recorded, so the sequence below belongs to
  // the button alone.
  host.calls.clear();
  ClickAt(panel.colorModeButtons[1].rect.CenterPoint());
  EXPECT_EQ(host.modes, std::vector<BlushFill>{BlushFill::Gradient});
  // The mode has to reach the host before the template is applied, and both sides are built before
  // the strength is refreshed.
  const std::vector<std::string> expected = {"mode", "apply", "left", "right", "strength"};
  EXPECT_EQ(host.calls, expected);
  // This list was not cleared above, so it also shows that opening the colour tab applied no
  // template.
  EXPECT_EQ(host.applied, std::vector<int>{0});
}

// Calls the slider handlers directly, without a notification header, so that only their own
// conditions decide what happens.
TEST_F(BlushPanelWindow, AngleSliderRebuildsOnlyTheGradientAndTransparencyNeedsAPaintedBlush) {
  LRESULT result = 0;
  panel.OnSliderGradientAngle(nullptr, &result);  // single colour: the history pane only
  EXPECT_EQ(host.historyPaneCalls, 1);
  EXPECT_TRUE(host.calls.empty());
  panel.colorMode = BlushFill::Gradient;
  panel.OnSliderGradientAngle(nullptr, &result);
  // Here the template is applied before the mode is sent, the reverse of the order used by the
  // mode buttons.
  const std::vector<std::string> expected = {"apply", "mode", "left", "right"};
  EXPECT_EQ(host.calls, expected);
  EXPECT_EQ(host.modes, std::vector<BlushFill>{BlushFill::Gradient});
  host.calls.clear();
  panel.OnSliderTransparency(nullptr, &result);  // nothing painted: nothing at all
  // Still 2, one from each of the two angle calls; the transparency call added none.
  EXPECT_EQ(host.historyPaneCalls, 2);
  EXPECT_TRUE(host.calls.empty());
}

// Layers and copies start with different alphas, which tells the two possible sources apart: a
// layer starts at 10, its copy at 200 or 240.
TEST_F(BlushPanelWindow, TransparencyRescalesEveryPaintedBlushFromItsCopy) {
  PaintedLayerSet& set = view.blushPaint;
  set.present = 1;
  for (int i = 0; i < 2; ++i) {
    set.committedLayers.push_back(imaging_test::ToBitmap(imaging_test::Flat(4, 4, 200, 80, 90, 10), 4, 4));
    set.committedCopies.push_back(imaging_test::ToBitmap(imaging_test::Flat(4, 4, 200, 80, 90, 200), 4, 4));
  }
  ReplaceBitmap(set.layer, imaging_test::ToBitmap(imaging_test::Flat(4, 4, 200, 80, 90, 10), 4, 4).release());
  ReplaceBitmap(set.layerCopy, imaging_test::ToBitmap(imaging_test::Flat(4, 4, 200, 80, 90, 240), 4, 4).release());
  // At 50 percent a committed copy of 200 gives 100 and the current copy of 240 gives 120. Scaling
  // the layers themselves would give 5.
  panel.transparencySlider.SetPos(50);
  LRESULT result = 0;
  panel.OnSliderTransparency(nullptr, &result);
  EXPECT_EQ(host.historyPaneCalls, 1);
  Gdiplus::Color c;
  for (const auto& b : set.committedLayers) {
    b->GetPixel(1, 1, &c);
    EXPECT_EQ(c.GetA(), 100);
  }
  set.layer->GetPixel(1, 1, &c);
  EXPECT_EQ(c.GetA(), 120);
  EXPECT_EQ(view.editMode, EditMode::Brush);
}

TEST_F(BlushPanelWindow, EveryTabSwitchPutsTheUntouchedPhotoBack) {
  ASSERT_NE(view.originalPhoto, nullptr);
  // Starts with 1 and ends with 0, so each step is a real change of tab.
  for (int tab : {1, 2, 0}) {
    ReplaceBitmap(view.workPhoto, Grey(200, 260, 10).release());  // something drawn into the work photo
    panel.SelectTab(tab);
    Gdiplus::Color c;
    view.workPhoto->GetPixel(5, 5, &c);
    // 90 is the grey of the loaded photo; a work photo left as it was would still read 10.
    EXPECT_EQ(c.GetR(), 90) << tab;
    // The work photo must be a bitmap of its own, or the next drawing would go into the original
    // as well.
    EXPECT_NE(view.workPhoto, view.originalPhoto);
  }
}

// Drags the handle a quarter turn at a time and checks the slider, which holds the angle. The dial
// image must be set before painting, because the handle rectangle used for the press is filled in
// there.
TEST_F(BlushPanelWindow, DraggingTheDialTurnsTheGradient) {
  ClickAt(panel.tabButtons[1].rect.CenterPoint());
  panel.colorMode = BlushFill::Gradient;
  panel.ReplaceDialImage(DrawBlushDial(1, RGB(255, 0, 0), RGB(0, 0, 255), 0));
  panel.OnPaint();  // places the dial and its handle
  ASSERT_FALSE(panel.handleRect.IsRectEmpty());
  const POINT centre = panel.dialRect.CenterPoint();
  // Panel rectangles are in client coordinates, while the pointer works in desktop coordinates.
  const POINT handle = Screen(panel.handleRect.CenterPoint());
  desk.MoveTo(handle.x, handle.y);
  desk.Press(handle.x, handle.y);
  EXPECT_EQ(panel.dialDragging, 1);
  // Window y grows downwards, so a point straight below the centre is 90 degrees and one to the
  // left is 180.
  const POINT below = Screen({centre.x, centre.y + 20});
  desk.MoveTo(below.x, below.y);
  EXPECT_EQ(panel.angleSlider.GetPos(), 90);
  const POINT left = Screen({centre.x - 20, centre.y});
  desk.MoveTo(left.x, left.y);
  EXPECT_EQ(panel.angleSlider.GetPos(), 180);
  desk.Release(left.x, left.y);
  EXPECT_EQ(panel.dialDragging, 0);
  // Straight up would be 270 if the drag were still going on, so an unchanged 180 shows that the
  // release ended it.
  const POINT up = Screen({centre.x, centre.y - 20});
  desk.MoveTo(up.x, up.y);
  EXPECT_EQ(panel.angleSlider.GetPos(), 180);  // released: the dial stays
}

}  // namespace
