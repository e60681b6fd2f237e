// The double-eyelid and hair-dye panels as windows on the in-memory desktop: the tip animation on
// the fake clock, the drawing switch, the sliders, and the hair panel's opening and toggles.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/CChildDlgFaXing.h"
#include "kalyra/panels/CChildDlgShuangYanPi.h"
#include "kalyra/panels/tests/PanelWindowFixture.h"
#include "kalyra/renderer/PaintedLayerSet.h"

namespace {

// Stands in for the feature host with kind 10 as the current feature. Only calls for the history
// pane are counted; tips are ignored.
class CountingHost : public FeaturePanelHost {
 public:
  int historyPaneCalls = 0;
  void ShowHistoryPane() override { ++historyPaneCalls; }
  std::optional<FeatureKind> CurrentFeature() const override { return static_cast<FeatureKind>(10); }
  void ShowTip(CWnd&, const CString&, POINT) override {}
  void HideTip() override {}
};

// Gives a blank, fully transparent bitmap that the caller owns; each use here hands it straight to
// a unique_ptr.
Gdiplus::Bitmap* Solid(int w, int h) { return new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB); }

class EyelidHairPanels : public panels_test::PanelWindowTest<CountingHost> {
 protected:
  EyelidHairPanels() : PanelWindowTest("kalyra_eyelid_hair") {}
  void SetUp() override {
    PanelWindowTest::SetUp();
    GiveSkinImages([](int w, int h) { return std::unique_ptr<Gdiplus::Bitmap>(Solid(w, h)); });
    ShowPhoto(std::unique_ptr<Gdiplus::Bitmap>(Solid(200, 260)));
    ASSERT_NO_FATAL_FAILURE(OpenParent());
  }
  // Supplies blank frames, as the program folder used here has no tip picture. Their content does
  // not matter, only how many there are: the index wraps to 0 after frame count - 1.
  static void GiveFrames(TipAnimation& tip, unsigned count) {
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> frames(count);
    for (auto& f : frames) f.reset(Solid(100, 120));
    tip.SetFrames(frames.data(), count);
  }
};

TEST_F(EyelidHairPanels, TipFramesComeAfter5Then500Or2000MsAndResumeAfterTheTabReturns) {
  CChildDlgShuangYanPi panel{own.context};
  Open(panel, kEyelidPanelTemplate);
  EXPECT_EQ(panel.tip.FrameCount(), 0u) << "no tip picture in this program folder";
  GiveFrames(panel.tip, 14);
  // Opening the tab starts the timer, so the frames have to be in place before it; without frames
  // no timer runs.
  panel.SelectTab(0);
  EXPECT_EQ(panel.tipRect, CRect(21, 200, 169, 500));

  // The panel asks for 5 ms; the platform's shortest timer period, 10 ms, makes it 10.
  desk.Advance(9);
  EXPECT_EQ(panel.tipFramesDrawn, 0);
  desk.Advance(1);  // frame 0
  EXPECT_EQ(panel.tipFramesDrawn, 1);
  // FrameIndex names the frame to be drawn next, not the one on show: after frame 0 it is 1.
  EXPECT_EQ(panel.tip.FrameIndex(), 1u);
  desk.Advance(499);
  EXPECT_EQ(panel.tipFramesDrawn, 1);
  desk.Advance(1);  // frame 1
  EXPECT_EQ(panel.tipFramesDrawn, 2);
  // Each of these frames follows the one before by 500 ms; the 2000 ms wait begins only once frame
  // 5 has been drawn.
  desk.Advance(4 * 500);  // frames 2, 3, 4 and 5
  EXPECT_EQ(panel.tip.FrameIndex(), 6u);
  desk.Advance(1999);  // frame 5 is held
  EXPECT_EQ(panel.tip.FrameIndex(), 6u);
  desk.Advance(1);
  EXPECT_EQ(panel.tip.FrameIndex(), 7u);

  // Another tab: the left bar stops the timer; coming back resumes after the last frame shown.
  panel.StopAnimation();
  const int drawn = panel.tipFramesDrawn;
  // Five times the longest hold, so a timer still running would have drawn something.
  desk.Advance(10000);
  EXPECT_EQ(panel.tipFramesDrawn, drawn);
  EXPECT_EQ(panel.tip.FrameIndex(), 7u);
  panel.SelectTab(0);
  // The first frame after a return comes after the short start delay, not after the 500 ms due
  // between frames.
  desk.Advance(10);
  EXPECT_EQ(panel.tipFramesDrawn, drawn + 1);
  EXPECT_EQ(panel.tip.FrameIndex(), 8u) << "frame 7 was drawn";

  // Frames 11 and 12 are held too; after frame 13 the first comes again.
  desk.Advance(500 * 3);  // frames 8, 9, 10
  EXPECT_EQ(panel.tip.FrameIndex(), 11u);
  desk.Advance(500);  // frame 11
  // Frame 11 was drawn at the end of the last step, so its 2000 ms hold passes before frame 12
  // appears; frame 12 is held likewise.
  desk.Advance(2000);  // frame 12
  desk.Advance(2000);  // frame 13
  // Drawing frame 13, the last of 14, wraps the index to 0.
  EXPECT_EQ(panel.tip.FrameIndex(), 0u);
  panel.StopAnimation();
}

TEST_F(EyelidHairPanels, PaintingClearsTheTipBandBesideTheAnimationAndAllOfItWithoutOne) {
  CChildDlgShuangYanPi panel{own.context};
  Open(panel, kEyelidPanelTemplate);
  panel.SelectTab(0);
  const CRect tipRect = panel.tipRect;
  ASSERT_EQ(tipRect, CRect(21, 200, 169, 500));
  // What a panel shown before left in this place: red all over.
  auto stain = [&] {
    // Paints straight on the window's device context, past the panel's own painting, and covers
    // all the points probed below.
    HDC dc = ::GetDC(panel.m_hWnd);
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 190, 700};
    ::FillRect(dc, &all, red);
    ::DeleteObject(red);
    ::ReleaseDC(panel.m_hWnd, dc);
  };
  auto red = [&](int x, int y) { return desk.Window(panel.m_hWnd).At(x, y) == RGB(255, 0, 0); };
  struct Case {
    unsigned frames;
    bool tipRectCleared;
  } cases[] = {{0, true}, {14, false}};
  // The case without frames runs first because frames, once given, stay with the panel for the
  // next round.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " tip frames");
    if (c.frames) GiveFrames(panel.tip, c.frames);
    stain();
    // Without red to begin with, the checks for its absence would pass for nothing.
    ASSERT_TRUE(red(10, 300));
    panel.OnPaint();
    EXPECT_FALSE(red(10, 300));   // left of the tip
    EXPECT_FALSE(red(180, 450));  // right of it
    EXPECT_FALSE(red(95, 100));   // above the band
    EXPECT_FALSE(red(95, 600));   // below it
    // (95, 350) lies inside the tip rectangle. The clock stands still here, so with 14 frames none
    // has been drawn over the stain, and it stays red unless OnPaint wipes it.
    EXPECT_EQ(!red(95, 350), c.tipRectCleared);  // the animation's own while it runs
  }
  panel.StopAnimation();
}

TEST_F(EyelidHairPanels, WithoutTipFramesNoTimerRuns) {
  CChildDlgShuangYanPi panel{own.context};
  Open(panel, kEyelidPanelTemplate);
  panel.SelectTab(0);
  desk.Advance(5000);
  EXPECT_EQ(panel.tipFramesDrawn, 0);
  EXPECT_EQ(panel.tip.FrameIndex(), 0u);
}

TEST_F(EyelidHairPanels, SlidersStoreOnlyOnceACreaseExistsAndOnlyStrengthCallsTheHistoryPane) {
  CChildDlgShuangYanPi panel{own.context};
  Open(panel, kEyelidPanelTemplate);
  panel.SelectTab(0);
  EXPECT_FALSE(panel.sizeSlider.IsWindowVisible());
  EXPECT_TRUE(panel.strengthSlider.IsWindowVisible());
  EXPECT_EQ(panel.eyelidSize, 24);

  panel.strengthSlider.SetPos(40);
  panel.thicknessSlider.SetPos(3);
  // The handlers get null for both arguments and take the value from the slider itself. With no
  // crease the new positions 40 and 3 are ignored, and 115 and 15.0 remain.
  panel.OnSliderStrength(nullptr, nullptr);
  panel.OnSliderThickness(nullptr, nullptr);
  EXPECT_EQ(panel.eyelidStrength, 115);
  EXPECT_EQ(panel.eyelidThickness, 15.0);
  EXPECT_EQ(host.historyPaneCalls, 0);

  view.eyelidLayer[0].reset(Solid(10, 10));  // a first crease was rendered
  // A value other than 0, so that the reset by the thickness handler can be seen.
  panel.editedEyelid = 2;
  panel.OnSliderThickness(nullptr, nullptr);
  EXPECT_EQ(panel.eyelidThickness, 3.0);
  EXPECT_EQ(panel.editedEyelid, 0);
  EXPECT_EQ(host.historyPaneCalls, 0);
  panel.OnSliderStrength(nullptr, nullptr);
  EXPECT_EQ(panel.eyelidStrength, 40);
  EXPECT_EQ(host.historyPaneCalls, 1);
  panel.StopAnimation();
}

TEST_F(EyelidHairPanels, DrawingSwitchShowsAndHidesBothCreasesAndNeedsAPhoto) {
  CChildDlgShuangYanPi panel{own.context};
  Open(panel, kEyelidPanelTemplate);
  panel.SelectTab(0);
  const POINT button = panel.drawButton.rect.CenterPoint();

  ClickAt(panel, button);
  EXPECT_EQ(view.editMode, EditMode::Eyelid);
  EXPECT_EQ(view.eyelidDrawing, 1);
  EXPECT_EQ(view.editHandlesShown, 1);
  // Adding the two flags checks both creases at once: 2 means both are shown, 0 neither.
  EXPECT_EQ(view.eyelidLayerVisible[0] + view.eyelidLayerVisible[1], 2);
  EXPECT_EQ(panel.drawButton.currentImage, panel.drawButton.highlightImage);
  EXPECT_EQ(host.historyPaneCalls, 1);

  ClickAt(panel, button);
  EXPECT_EQ(view.editMode, EditMode::Idle);
  EXPECT_EQ(view.eyelidDrawing + view.editHandlesShown, 0);
  EXPECT_EQ(view.eyelidLayerVisible[0] + view.eyelidLayerVisible[1], 0);

  // Without a photo the click changes nothing.
  view.workPhoto = nullptr;
  ClickAt(panel, button);
  EXPECT_EQ(view.editMode, EditMode::Idle);
  EXPECT_EQ(panel.drawingOn, 0);
  // One call for switching on and one for switching off; the click without a photo adds none.
  EXPECT_EQ(host.historyPaneCalls, 2);
  panel.StopAnimation();
}

TEST_F(EyelidHairPanels, OpeningTheTabDropsPartlyPlacedPointsUntilACreaseExists) {
  CChildDlgShuangYanPi panel{own.context};
  Open(panel, kEyelidPanelTemplate);
  auto place = [&](int count) {
    // Points 0 to 4 go to the first crease and 5 to 9 to the second, each with its number as both
    // coordinates, so secondEyelidPoints[4] holds 9.
    for (int i = 0; i < count; ++i) (i < 5 ? panel.firstEyelidPoints[i] : panel.secondEyelidPoints[i - 5]) = {i, i};
    panel.pointCount = count;
  };
  place(3);
  panel.SelectTab(0);
  EXPECT_EQ(panel.pointCount, 0);
  EXPECT_EQ(panel.firstEyelidPoints[0].x, -1);

  place(10);
  view.eyelidLayer[0].reset(Solid(10, 10));
  panel.SelectTab(0);
  EXPECT_EQ(panel.pointCount, 10);
  EXPECT_EQ(panel.secondEyelidPoints[4].x, 9);
  panel.StopAnimation();
}

TEST_F(EyelidHairPanels, HairTabOpensOnTheFaceCurveAndTheBrushPaints) {
  CChildDlgFaXing panel{own.context};
  Open(panel, kHairPanelTemplate);
  panel.SelectTab(0);
  EXPECT_EQ(view.editMode, EditMode::Contour);
  EXPECT_EQ(panel.faceCurveEditing, 1);
  EXPECT_EQ(panel.showCurveButton.currentImage, panel.showCurveButton.highlightImage);
  EXPECT_EQ(panel.dyeBrushButton.currentImage, panel.dyeBrushButton.normalImage);
  EXPECT_EQ(view.brushState, 1);
  ASSERT_NE(view.hairPaint.paintedMask, nullptr) << "the hair set is prepared";

  ClickAt(panel, panel.dyeBrushButton.rect.CenterPoint());
  EXPECT_EQ(view.editMode, EditMode::Brush);
  // Taking the brush ends curve editing, which is why the refine press further down does nothing.
  EXPECT_EQ(panel.faceCurveEditing, 0);
  ClickAt(panel, panel.eraseButton.rect.CenterPoint());
  EXPECT_EQ(panel.erasing, 1);
  EXPECT_EQ(panel.dyeBrushButton.currentImage, panel.dyeBrushButton.normalImage);

  // Refining the edge works only while the curve is edited.
  ClickAt(panel, panel.refineEdgeButton.rect.CenterPoint());
  EXPECT_EQ(view.faceMask, nullptr);

  // Without a photo the tab opens with everything off.
  view.workPhoto = nullptr;
  // The brush was in use until now, so Idle shows that opening the tab without a photo resets the
  // mode rather than leaving it.
  panel.SelectTab(0);
  EXPECT_EQ(view.editMode, EditMode::Idle);
  EXPECT_EQ(panel.faceCurveEditing, 0);
  EXPECT_EQ(panel.showCurveButton.currentImage, panel.showCurveButton.normalImage);
}

}  // namespace
