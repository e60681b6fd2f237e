// The view over the real left bar, both windows in the main frame on the in-memory desktop: what
// the view's records (the composition, the brush rings, a press and a drag) take from the panels
// is what the panels hold, and the palette button, a new photo and the bottom bar's reset act as
// the bars say.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "LeftBarDemo.h"
#include "foundation/imaging/BrushStroke.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/program/ProgramApp.h"
#include "kalyra/app/ViewPainting.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

BarServices& Bars() { return *dynamic_cast<BarServices*>(theApp.frameServices); }

class ViewPanelSeam : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.Ready());
    ASSERT_NE(session.Frame().view, nullptr);
    ASSERT_NE(View().workPhoto, nullptr);
    ASSERT_EQ(View().PanelLink(), &Bar().viewSide) << "the frame hands the view the bar itself";
  }
  CKalyraView& View() { return *session.Frame().view; }
  CBarLeft& Bar() { return session.Bar(); }
  LeftBarPanels& Panels() { return Bar().panelSet; }
  MakeupDocument& Doc() { return View().Document(); }

  // The view point over a photo point at the view's zoom.
  POINT OnView(POINT photo) {
    const CKalyraView& v = View();
    return {v.displayRect.left + photo.x * v.zoomPercent / 100, v.displayRect.top + photo.y * v.zoomPercent / 100};
  }
  // A press of the left button at a view point, through the desktop; the button stays down.
  void PressAt(POINT viewPoint) {
    POINT p = viewPoint;
    View().ClientToScreen(&p);
    session.Desk().Advance(1000);  // apart from the last press: no double click
    session.Desk().MoveTo(p.x, p.y);
    session.Desk().Press(p.x, p.y);
    session.Desk().Pump();
  }
  void ReleaseAt(POINT viewPoint) {
    POINT p = viewPoint;
    View().ClientToScreen(&p);
    session.Desk().Release(p.x, p.y);
    session.Desk().Pump();
  }
  void ClickIn(CWnd& window, const CRect& clientRect) {
    POINT p = clientRect.CenterPoint();
    window.ClientToScreen(&p);
    session.Desk().Advance(1000);
    session.Desk().MoveTo(p.x, p.y);
    session.Desk().Click(p.x, p.y);
    session.Desk().Pump();
  }
  // The middle of the face (between the nose tip and the mouth), far from every handle.
  POINT FaceMiddle() {
    const POINT nose = View().controlPoints[control::kNoseTip];
    const POINT mouth = View().controlPoints[control::kUpperLipMiddle];
    return {(nose.x + mouth.x) / 2, (nose.y + mouth.y) / 2};
  }

  leftbardemo::BarSession session{LEFTBAR_DEMO_RUNTIME, true};
};

// The brush ring of every brush tab takes its panel's brush-size slider: eye shadow x 4, lips x 3
// (over the lips only), blush x 2, hair x 2.
TEST_F(ViewPanelSeam, EveryBrushTabRingsTheBrushAtItsPanelsSize) {
  struct Case {
    int tab;
    COwnDrawSliderCtrl* slider;
    int pos, factor;
  } cases[] = {{kTabEyeShadow, &Panels().eyeShadowPanel.brushSizeSlider, 5, 4},
               {kTabLips, &Panels().lipsPanel.brushSizeSlider, 4, 3},
               {kTabBlush, &Panels().blushPanel.brushSizeSlider, 7, 2},
               {kTabHairDye, &Panels().hairPanel.brushSizeSlider, 9, 2}};
  for (const Case& c : cases) {
    Bar().SelectFeatureTab(c.tab);
    if (c.tab == kTabLips) Panels().lipsPanel.SelectTab(1);  // the brush tab builds the paint region
    c.slider->SetPos(c.pos);
    ASSERT_EQ(c.slider->GetPos(), c.pos) << c.tab;
    View().SetEditMode(EditMode::Brush);
    const POINT upperLip{View().controlPoints[control::kUpperLipMiddle].x,
                         (View().controlPoints[control::kUpperLipMiddle].y +
                          View().controlPoints[control::kLowerLipMiddle].y) / 2};
    View().mousePoint = OnView(c.tab == kTabLips ? upperLip : FaceMiddle());
    const ViewPicture shown = View().GatherViewPicture();
    ASSERT_NE(shown.brushPen, nullptr) << "tab " << c.tab;
    EXPECT_EQ(shown.brushCircle.Width(), 2 * c.pos * c.factor * View().zoomPercent / 100) << "tab " << c.tab;
  }
  // Off the lips the lips' ring hides.
  Bar().SelectFeatureTab(kTabLips);
  Panels().lipsPanel.SelectTab(1);
  View().SetEditMode(EditMode::Brush);
  View().mousePoint = OnView({2, 2});
  EXPECT_EQ(View().GatherViewPicture().brushPen, nullptr);
}

// The eyeliner panel's size buttons widen the drawn eyeliner, not only the number they show.
TEST_F(ViewPanelSeam, TheEyelinerSizeButtonsWidenTheDrawnEyeliner) {
  Bar().SelectFeatureTab(kTabEyeliner);
  CChildDlgYanXian& liner = Panels().eyelinerPanel;
  for (MakeupLayer& l : Doc().eyelinerLayer) {
    l.image = MakeBitmap(70, 46, Px{20, 20, 20, 255});
    l.visible = 1;
  }
  View().ComposeMakeupLayers();
  const int before = CountAlpha(View().makeupOverlayFull.get());
  ASSERT_GT(before, 0);
  for (int i = 0; i < 3; ++i) ClickIn(liner, liner.sizeButtons[1].rect);
  ASSERT_EQ(liner.linerSizeOffset, 3);
  EXPECT_EQ(View().GatherComposePanels().eyelinerWidth, 3);
  EXPECT_GT(CountAlpha(View().makeupOverlayFull.get()), before) << "three pixels wider on every side";
  for (int i = 0; i < 3; ++i) ClickIn(liner, liner.sizeButtons[0].rect);
  EXPECT_EQ(CountAlpha(View().makeupOverlayFull.get()), before);
}

// A press on the face of the foundation tab brings the contour handles back while the face curve
// is on, after a pan hid them; with the curve off the press pans.
TEST_F(ViewPanelSeam, APressOnTheFaceBringsTheContourBackWhileTheCurveIsOn) {
  Bar().SelectFeatureTab(kTabFoundation);
  ASSERT_EQ(View().CurrentEditMode(), EditMode::Contour);
  for (bool curveOn : {true, false}) {
    if (!curveOn) Bar().ToggleFaceCurve();
    View().SetEditMode(EditMode::Idle);  // as a pan leaves it
    View().ShowEditHandles(0);
    const POINT at = OnView(FaceMiddle());
    PressAt(at);
    EXPECT_EQ(View().CurrentEditMode(), curveOn ? EditMode::Contour : EditMode::Idle) << curveOn;
    EXPECT_EQ(View().editHandlesShown, curveOn ? 1 : 0) << curveOn;
    EXPECT_EQ(View().panning, curveOn ? 0 : 1) << curveOn;
    ReleaseAt(at);
  }
}

// Brow handles come with a press on a brow only on the eyebrow panel's first tab, never on its
// drawing tab.
TEST_F(ViewPanelSeam, BrowHandlesComeOnlyOnTheEyebrowPanelsFirstTab) {
  Bar().SelectFeatureTab(kTabEyebrows);
  CChildDlgMeiMao* brows = Bar().brows.browPanel;
  ASSERT_NE(brows, nullptr);
  const POINT p = FaceMiddle();
  for (int tab : {1, 0}) {
    brows->SelectTab(tab);
    ASSERT_EQ(brows->currentTab, tab);
    MakeupLayer& brow = Doc().browLayer[0];
    brow.image = MakeBitmap(40, 20, Px{30, 30, 30, 200});
    brow.rect = RECT{p.x - 20, p.y - 10, p.x + 20, p.y + 10};
    View().SetEditMode(EditMode::Idle);
    const POINT at = OnView(p);
    PressAt(at);
    EXPECT_EQ(View().CurrentEditMode(), tab == 0 ? EditMode::Brows : EditMode::Idle) << "tab " << tab;
    EXPECT_EQ(View().panning, tab == 0 ? 0 : 1) << "tab " << tab;
    ReleaseAt(at);
  }
}

// A drag takes the current tab's eraser (and only that one) and the panels' own point lists.
TEST_F(ViewPanelSeam, ADragErasesWithTheCurrentTabsEraserOnly) {
  struct Case {
    int tab;
    int* eraser;
  } cases[] = {{kTabEyeShadow, &Panels().eyeShadowPanel.eraseMode},
               {kTabLips, &Panels().lipsPanel.eraseMode},
               {kTabBlush, &Panels().blushPanel.eraseMode},
               {kTabHairDye, &Panels().hairPanel.erasing}};
  for (const Case& c : cases) {
    Bar().SelectFeatureTab(c.tab);
    for (const Case& other : cases) *other.eraser = 0;
    *c.eraser = 1;
    EXPECT_EQ(View().GatherDragPanels().eraseMode, 1) << "tab " << c.tab;
    Bar().SelectFeatureTab(kTabFullMakeup);
    EXPECT_EQ(View().GatherDragPanels().eraseMode, 0) << "tab " << c.tab;
  }
  const DragPanels drag = View().GatherDragPanels();
  EXPECT_EQ(drag.browLists[0], &Bar().brows.browPanel->leftBrowPoints);
  EXPECT_EQ(drag.browLists[1], &Bar().brows.browPanel->rightBrowPoints);
  EXPECT_EQ(drag.lipLists[0], &Panels().lipsPanel.outerLipPoints);
  EXPECT_EQ(drag.lipLists[1], &Panels().lipsPanel.innerLipPoints);
}

// The palette button opens the colour bar on every tab with colours, also when the tab's makeup
// is painted by hand and its template slot is empty, and brings it back after a pan hid it.
TEST_F(ViewPanelSeam, ThePaletteButtonOpensTheColourBarOnEveryTabWithColours) {
  CBarColor& colors = Bars().colorBar;
  struct Case {
    int tab, panelTab;
    bool opens;
  } cases[] = {{kTabEyeShadow, 2, true}, {kTabLips, 1, true}, {kTabBlush, 2, true},
               {kTabHairDye, 0, true},   {kTabFullMakeup, -1, false}};
  for (const Case& c : cases) {
    Bar().SelectFeatureTab(c.tab);
    if (c.tab == kTabEyeShadow) Panels().eyeShadowPanel.SelectTab(c.panelTab);
    if (c.tab == kTabLips) Panels().lipsPanel.SelectTab(c.panelTab);
    if (c.tab == kTabBlush) Panels().blushPanel.SelectTab(c.panelTab);
    ASSERT_EQ(Doc().eyeShadowLayer[0].image, nullptr);
    ASSERT_EQ(Doc().lipLayer.image, nullptr);
    ASSERT_EQ(Doc().blushLayer[0].image, nullptr);
    colors.ShowBar(false);  // as a pan leaves it
    View().SetEditMode(EditMode::Idle);
    const POINT button = View().paletteButton.rect.CenterPoint();
    View().OnLButtonUp(0, CPoint(button.x, button.y));
    EXPECT_EQ(colors.Shown(), c.opens) << "tab " << c.tab;
  }
}

// A new photo leaves no preset of the old one framed in the full-makeup panel.
TEST_F(ViewPanelSeam, ANewPhotoLeavesNoPresetFramed) {
  CChildDlgFullMakeup& presets = Panels().fullMakeupPanel;
  presets.browser.selectedPreset = 0;  // as the last applied preset leaves it
  leftbardemo::GivePhoto(View());
  EXPECT_EQ(presets.browser.selectedPreset, -1);
}

// The bottom bar's reset: the photo as loaded, before and after, with no makeup and no history.
TEST_F(ViewPanelSeam, TheBottomBarsResetGoesBackToThePhotoAsLoaded) {
  CBarBottom& bottom = Bars().bottomBar;
  CChildDlgRecord& list = Bars().rightBar.recordList;
  MakeupDocument& doc = Doc();
  doc.loadedPhoto.reset(CloneWholeBitmap(doc.workPhoto.get()));  // as the photo's loader leaves it
  const std::vector<Px> loaded = AllPixels(doc.loadedPhoto.get());
  SetPixelAt(doc.workPhoto.get(), 3, 3, Px{0, 255, 0, 255});  // a brush stroke's trace
  doc.beforePhoto.reset(MakeBitmap(10, 10, Px{1, 2, 3, 255}).release());
  MakeupLayer& blush = doc.blushLayer[0];
  blush.image = MakeBitmap(8, 8, Px{90, 60, 200, 180});
  blush.sourceImage = MakeBitmap(8, 8, Px{90, 60, 200, 180});
  const POINT m = FaceMiddle();
  blush.rect = RECT{m.x - 4, m.y - 4, m.x + 4, m.y + 4};
  blush.visible = 1;
  list.AddRecord(&blush);
  View().ComposeMakeupLayers();
  ASSERT_GT(CountAlpha(View().makeupOverlayFull.get()), 0);
  ClickIn(bottom, bottom.buttons[static_cast<int>(BottomBarAction::ResetPhoto)].rect);
  EXPECT_EQ(AllPixels(doc.workPhoto.get()), loaded);
  EXPECT_EQ(AllPixels(doc.beforePhoto.get()), loaded);
  EXPECT_TRUE(list.history.visibleRecords.empty());
  EXPECT_TRUE(list.history.allRecords.empty());
  EXPECT_EQ(blush.image, nullptr);
  EXPECT_EQ(CountAlpha(View().makeupOverlay.get()), 0);
}

// A brush stroke ends when the button comes up, and only then goes into its layer (until then
// it is painted on the working photo alone). The button coming up over another window, or
// another window taking the pointer mid-stroke, must still end it in the view.
TEST_F(ViewPanelSeam, AStrokeEndedOutsideTheViewStillEndsInTheView) {
  enum class End { ReleasedOverTheLeftBar, PointerTakenByAnotherWindow };
  for (const End end : {End::ReleasedOverTheLeftBar, End::PointerTakenByAnotherWindow}) {
    SCOPED_TRACE(end == End::ReleasedOverTheLeftBar ? "released over the left bar" : "pointer taken");
    Bar().SelectFeatureTab(kTabHairDye);
    Panels().hairPanel.SelectTab(0);  // the dye brush
    View().SetEditMode(EditMode::Brush);
    // From the middle of the face out across the cheek's edge.
    const POINT from = FaceMiddle();
    PressAt(OnView(from));
    ASSERT_EQ(View().editMode, EditMode::Stroke);
    for (int i = 1; i <= 6; ++i) {
      POINT p = OnView({from.x - 25 * i, from.y});
      View().ClientToScreen(&p);
      session.Desk().MoveTo(p.x, p.y);
      session.Desk().Pump();
    }
    ASSERT_EQ(View().editMode, EditMode::Stroke);
    POINT overBar{20, 300};
    Bar().ClientToScreen(&overBar);
    if (end == End::PointerTakenByAnotherWindow) {
      Bar().SetCapture();
      session.Desk().Pump();
      EXPECT_EQ(View().editMode, EditMode::Brush) << "the stroke ends when the view loses the pointer";
      ::ReleaseCapture();
    }
    session.Desk().MoveTo(overBar.x, overBar.y);
    session.Desk().Release(overBar.x, overBar.y);
    session.Desk().Pump();
    EXPECT_EQ(View().editMode, EditMode::Brush);
    EXPECT_EQ(::GetCapture(), nullptr);
  }
}

}  // namespace
