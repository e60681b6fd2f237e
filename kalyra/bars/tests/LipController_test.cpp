// The lip controller and the lips panel on a made-up photo without windows: the outlines seeded
// and kept, the one record a lip layer gets and the names it carries, the template presses'
// strengths and styles, the outline editing switch, the pearl sliders reaching the pearl layer,
// and the brush tab's regions as the view asks for them.
#include <gtest/gtest.h>

#include <filesystem>

#include "kalyra/bars/tests/RecordListFixture.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/tests/LipHighlightFiles.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"

namespace {

namespace fs = std::filesystem;

// Drives the bar's own lip controller, `bar.lips`, together with its panel, `lips`. Both work on
// the same view layers, so a test can press through one and check through the other.
class LipController : public RecordListFixture {
 protected:
  // The base fixture comes first because the steps below fill in its view, colour bar and bar.
  void SetUp() override {
    RecordListFixture::SetUp();
    // The record names the tests expect are put together from these strings: Tip06, two dashes,
    // Tip00 and the template's number give 唇部唇彩--模板2, and Tip07 in place of Tip06 gives the
    // liner's name.
    UseProgramFolder("kalyra-lips",
                     "KYBarLeftTip00=模板\nKYBarLeftTip06=唇部唇彩\nKYBarLeftTip07=唇部唇线\nKYBarLeftRecTip07=唇彩\n"
                     "KYBarLeftRecTip077=唇线\nKYDlgRecordTip19=唇彩\nKYBarLeftTip03=唇彩\n");
    // The highlight pictures go below `root_`, so the program folder has to point there before a
    // press renders, or the lips get no gloss.
    WriteHighlights();
    platform::SetProgramFolderForTesting(platform::Utf8ToWide(root_.string() + "/"));
    face = DefaultFaceModel(1.0);
    view.landmarks = face.landmarks;
    view.controlPoints = face.controlPoints;
    view.keyPoints = face.keyPoints;
    // Both photos start with the same flat colour, so a pixel that differs between them can only
    // come from something the test did to one of them.
    view.workPhoto = MakeBitmap(400, 520, Px{110, 130, 190, 255});
    view.originalPhoto = MakeBitmap(400, 520, Px{110, 130, 190, 255});
    colorBar.activeColor = 0;
    colorBar.currentRed[0] = 200;
    colorBar.currentGreen[0] = 30;
    colorBar.currentBlue[0] = 70;
    bar.currentFeature = kTabLips;
    lips.host = &bar.panelHost;  // as the bar's panel set makes it
  }
  // The program folder is set through a free function and not held by the fixture, so it is
  // cleared here or the next test would still look in this one.
  void TearDown() override {
    platform::SetProgramFolderForTesting(L"");
    RecordListFixture::TearDown();
  }

  // Four highlight pictures: white, alpha 200.
  void WriteHighlights() {
    ASSERT_TRUE(WriteLipHighlights(root_, 40, 20, [](int) { return Px{255, 255, 255, 200}; }));
  }

  // A thumbnail press of the panel followed by the controller, in the given lip mode.
  void Press(int mode, int k) {
    // The mode has to be set first: RecordTemplateChoice reads it to decide whether the number
    // becomes the colour's style or the liner's. ApplyLipTemplate then renders and lists the
    // layer.
    bar.lips.SetMode(mode);
    lips.RecordTemplateChoice(k);
    bar.lips.ApplyLipTemplate(k);
  }

  // Empties the history as well as the three layers, so that the next press counts as a first one
  // and has to add its record again.
  void Forget() {
    records.ClearAllRecords();
    for (MakeupLayer* l : {&view.lipLayer, &view.lipLayer2, &view.lipLinerLayer}) ResetMakeupLayer(*l);
  }

  // The highest alpha of a bitmap.
  static int MaxAlpha(Gdiplus::Bitmap* b) {
    PackedPixels p;
    // A bitmap that can't be read gives -1, so it can't be mistaken for a fully transparent one,
    // which gives 0. Alpha is the fourth byte of each pixel.
    if (!ReadPixels(b, p)) return -1;
    int m = 0;
    for (size_t i = 0; i < p.Count(); ++i) m = std::max<int>(m, p.bytes[i * 4 + 3]);
    return m;
  }

  // Takes x halfway between the mouth corners and y halfway between the middles of the upper and
  // lower lip, in photo pixels.
  POINT MouthCentre() const {
    const POINT l = view.controlPoints[control::kMouthLeftCorner], r = view.controlPoints[control::kMouthRightCorner];
    const POINT up = view.controlPoints[control::kUpperLipMiddle], low = view.controlPoints[control::kLowerLipMiddle];
    return POINT{(l.x + r.x) / 2, (up.y + low.y) / 2};
  }

  // A reference into the bar's panel set and not a second panel, so what the controller changes
  // shows up here at once.
  CChildDlgMouth& lips = bar.panelSet.lipsPanel;
  FaceModel face;
};


TEST_F(LipController, FirstColourSeedsTheOutlinesAndAddsOneRecordAtSeventy) {
  Press(0, 2);
  // The eight mouth control points lie one after the other from `kMouth`, in the order in which
  // the panel's outline and the layer's points take them.
  const POINT* mouth = &view.controlPoints[control::kMouth];
  ASSERT_EQ(lips.outerLipPoints.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(lips.outerLipPoints[i].x, mouth[i].x);
    EXPECT_EQ(view.lipLayer.points[i].y, mouth[i].y);
  }
  // The face model has no ready inner outline: it is worked out from two key points, and the
  // panel's list and the second layer must both hold the result.
  const auto inner = DefaultInnerLipOutline(face.keyPoints[3], face.keyPoints[4]);
  ASSERT_EQ(lips.innerLipPoints.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(lips.innerLipPoints[i].x, inner[i].x);
    EXPECT_EQ(view.lipLayer2.points[i].y, inner[i].y);
  }
  ASSERT_EQ(records.history.visibleRecords.size(), 1u);
  EXPECT_EQ(records.history.visibleRecords[0], &view.lipLayer);
  // The thumbnail press for template 2 had set 150; listing the new record afterwards brings the
  // strength to 70.
  EXPECT_EQ(view.lipLayer.strength, 70);
  EXPECT_EQ(records.history.selectedRecord, 0);
  EXPECT_EQ(view.lipLayer.name, CString(L"唇部唇彩--模板2"));
  EXPECT_TRUE(colorBar.visible) << "the palette docks for the first lip layer";

  // A second colour re-renders and renames; an outline the user moved is kept.
  lips.outerLipPoints[2].y -= 3;
  Press(0, 0);
  EXPECT_EQ(records.history.visibleRecords.size(), 1u);
  EXPECT_EQ(view.lipLayer.name, CString(L"唇部唇彩--模板0"));
  EXPECT_EQ(view.lipLayer.points[2].y, mouth[2].y - 3);

  // A liner adds its record; the colour's name takes the liner's number too.
  Press(1, 1);
  // A new record goes to the front, so the liner is now at 0 and the colour has moved to 1.
  ASSERT_EQ(records.history.visibleRecords.size(), 2u);
  EXPECT_EQ(records.history.visibleRecords[0], &view.lipLinerLayer);
  EXPECT_EQ(view.lipLinerLayer.name, CString(L"唇部唇线--模板1"));
  EXPECT_EQ(view.lipLayer.name, CString(L"唇部唇彩--模板1"));
  EXPECT_EQ(view.lipLinerLayer.strength, 70);
  EXPECT_EQ(lips.linerStyle, 1);
}

// Colour and lipstick modes share the two lip layers and the inner outline switch picks between
// them, while the liner has one layer whatever the switch says.
TEST_F(LipController, TheRecordSlotFollowsTheModeAndTheInnerOutline) {
  struct Case {
    int mode, inner;
    MakeupLayer* record;
  } cases[] = {{0, 0, &view.lipLayer},     {0, 1, &view.lipLayer2},     {2, 0, &view.lipLayer},
               {2, 1, &view.lipLayer2},    {1, 0, &view.lipLinerLayer}, {1, 1, &view.lipLinerLayer}};
  for (const Case& c : cases) {
    Forget();
    lips.useInnerOutline = c.inner;
    lips.colorStyle = lips.activeColorStyle = 0;  // the liner renders with a colour template chosen
    Press(c.mode, 0);
    ASSERT_EQ(records.history.visibleRecords.size(), 1u) << "mode " << c.mode << " inner " << c.inner;
    EXPECT_EQ(records.history.visibleRecords[0], c.record) << "mode " << c.mode << " inner " << c.inner;
    EXPECT_NE(c.record->image, nullptr);
    EXPECT_EQ(c.record->strength, 70);
  }
}

// Calls only RecordTemplateChoice, without the apply step that would bring a new record's strength
// to 70, so the raw values of each template can be seen.
TEST_F(LipController, TemplatePressesSetStrengthsStylesAndTheBlendMode) {
  EXPECT_EQ(lips.GetLipBlendMode(0), -1) << "before any press";
  // Indexed by template. Template 4 sets no strength, so the 255 checked for it is what template 3
  // left behind in the same loop; the order of the loop matters.
  const int strength[] = {255, 100, 150, 255, 255};  // the fifth leaves the fourth's
  // Here -1 means that the template brings no blend mode of its own, the same answer as before any
  // press.
  const int blend[] = {3, 0, 2, -1, -1};
  bar.lips.SetMode(0);
  for (int k = 0; k < 5; ++k) {
    lips.RecordTemplateChoice(k);
    EXPECT_EQ(view.lipLayer.strength, strength[k]) << k;
    EXPECT_EQ(view.lipLayer2.strength, strength[k]) << k;
    EXPECT_EQ(lips.GetLipBlendMode(0), blend[k]) << k;
    EXPECT_EQ(lips.GetLipBlendMode(1), -1);
    EXPECT_EQ(lips.colorStyle, k);
    EXPECT_EQ(lips.activeColorStyle, k);
    EXPECT_EQ(view.lipLayer2.styleIndex, k);
  }
  // The liner's third template: its own style, yet the lip colour strength follows the press.
  bar.lips.SetMode(1);
  // In liner mode the number lands in the liner's style, but strength and blend mode are still set
  // for the lip colour: template 2 gives 150 and 2, as in the tables above.
  lips.RecordTemplateChoice(2);
  EXPECT_EQ(lips.linerStyle, 2);
  EXPECT_EQ(view.lipLinerLayer.styleIndex, 2);
  EXPECT_EQ(view.lipLayer.strength, 150);
  EXPECT_EQ(lips.colorStyle, 4) << "the colour's style stays";
  EXPECT_EQ(lips.GetLipBlendMode(0), 2);
}

TEST_F(LipController, GlossAndPearlSlidersReachThePearlLayerAndTheOverlay) {
  Press(0, 0);
  ASSERT_NE(view.lipHighlight, nullptr);
  EXPECT_EQ(lips.pearlShown, 1);
  // Every 25 steps of the slider complete one highlight and start the next: 50 / 25 + 1 = 3. The
  // count stops at 4, so position 100 gives 4 and not 5.
  EXPECT_EQ(lips.highlightCount, 3) << "gloss 50: two highlights and a third at alpha 0";
  const int alphaAt50 = MaxAlpha(view.lipHighlight.get());
  EXPECT_GT(alphaAt50, 0);

  lips.pearlSlider.SetPos(100);
  // The tests call the handler themselves after SetPos; moving the slider alone is not relied on
  // to update the layers.
  lips.OnSliderStrength(nullptr, nullptr);
  EXPECT_EQ(lips.highlightCount, 4);
  const int alphaAt100 = MaxAlpha(view.lipHighlight.get());
  EXPECT_GT(alphaAt100, alphaAt50) << "more highlights stacked";

  // Pearl transparency 0: the pearl layer disappears from the composed overlay.
  const Px before = PixelAt(view.makeupOverlayFull.get(), MouthCentre().x, MouthCentre().y);
  lips.pearlStrengthSlider.SetPos(0);
  lips.OnSliderPearlStrength(nullptr, nullptr);
  EXPECT_EQ(MaxAlpha(view.lipHighlight.get()), 0);
  const Px after = PixelAt(view.makeupOverlayFull.get(), MouthCentre().x, MouthCentre().y);
  EXPECT_NE(before, after);
  lips.pearlStrengthSlider.SetPos(100);
  lips.OnSliderPearlStrength(nullptr, nullptr);
  // `lipHighlight2` keeps the stack before the pearl strength is applied and `lipHighlight` is the
  // scaled result. At 100 the two agree, which also shows that going down to 0 lost nothing.
  EXPECT_EQ(MaxAlpha(view.lipHighlight.get()), MaxAlpha(view.lipHighlight2.get()));

  // Without a photo a step changes nothing.
  Gdiplus::Bitmap* stack = view.lipHighlight.get();
  CKalyraView::ScaleAlpha(stack, 1.0);
  std::swap(view.workPhoto, view.originalPhoto);
  // After the swap this slot holds the work photo, which is dropped here. The former original
  // moves to `photo` on the next line, so the view has neither until it is put back below.
  view.originalPhoto = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> photo = std::move(view.workPhoto);
  lips.pearlStrengthSlider.SetPos(0);
  lips.OnSliderPearlStrength(nullptr, nullptr);
  // Had the step run, position 0 would have cleared the left side while the unscaled stack on the
  // right kept its alpha.
  EXPECT_EQ(MaxAlpha(view.lipHighlight.get()), MaxAlpha(view.lipHighlight2.get()));
  view.workPhoto = std::move(photo);
}

TEST_F(LipController, OutlineButtonsToggleEditingAndSwitchTheRecordedLayer) {
  Press(0, 1);
  ASSERT_EQ(records.history.visibleRecords[0], &view.lipLayer);
  bar.lips.ToggleLipEditing(0);
  EXPECT_EQ(lips.editingOutline, 1);
  EXPECT_EQ(view.editHandlesShown, 1);
  EXPECT_EQ(view.editMode, EditMode::Lips);
  bar.lips.ToggleLipEditing(0);
  EXPECT_EQ(lips.editingOutline, 0) << "the same button twice: off again";
  EXPECT_EQ(view.editHandlesShown, 0);

  // Pressing the button of the outline not in use switches to it and starts editing; only a second
  // press of the same button ends editing.
  bar.lips.ToggleLipEditing(1);
  EXPECT_EQ(lips.useInnerOutline, 1);
  EXPECT_EQ(lips.editingOutline, 1);
  EXPECT_NE(view.lipLayer2.image, nullptr) << "the open-mouth layer is rendered";
  // The colour's entry must point to the second layer in both lists, otherwise the list would go
  // on working on a layer that is no longer the one drawn.
  EXPECT_EQ(records.history.visibleRecords[0], &view.lipLayer2);
  EXPECT_EQ(records.history.allRecords[0], &view.lipLayer2);
  bar.lips.ToggleLipEditing(0);
  EXPECT_EQ(lips.useInnerOutline, 0);
  EXPECT_EQ(lips.editingOutline, 1) << "the other button switches layers and keeps editing";
  EXPECT_EQ(records.history.visibleRecords[0], &view.lipLayer);
  EXPECT_EQ(lips.outlineButtons[0].currentImage, lips.outlineButtons[0].highlightImage);
}

// The colour lives in both lip slots: its record's delete empties both, so neither the second
// outline nor a rebuild after a drag brings it back unlisted.
TEST_F(LipController, DeletingTheLipColourEmptiesBothColourSlots) {
  Press(0, 2);
  ASSERT_NE(view.lipLayer.image, nullptr);
  // A press with the outer outline alone fills the second slot too, which is why deleting the one
  // record has to empty two layers.
  ASSERT_NE(view.lipLayer2.image, nullptr);
  ASSERT_EQ(records.history.visibleRecords.size(), 1u);
  records.DeleteRecord(0);
  EXPECT_TRUE(records.history.visibleRecords.empty());
  EXPECT_EQ(view.lipLayer.image, nullptr);
  EXPECT_EQ(view.lipLayer2.image, nullptr);
  // This switch renders the second layer when a colour is there, as the test before shows, so an
  // image left null means that the delete also stops later renders.
  bar.lips.ToggleLipEditing(1);
  EXPECT_EQ(view.lipLayer2.image, nullptr) << "the second outline draws no colour";
  EXPECT_FALSE(view.GatherDragPanels().lipsImage) << "a released lip point renders nothing";
  EXPECT_TRUE(records.history.visibleRecords.empty());
}

TEST_F(LipController, TheBrushTabBuildsTheRegionsTheViewHoldsStrokesTo) {
  CKalyraView empty;
  lips.view = &empty;
  lips.SelectTab(1);
  EXPECT_EQ(lips.currentTab, 0) << "without a photo the tab stays";
  // Takes back the pointer to the local `empty`, which dies with this test while the panel lives
  // on. The checks below show that the panel reaches the fixture's view without it.
  lips.view = nullptr;

  // The colour is opaque green, given as alpha, red, green, blue. The photos are otherwise alike,
  // so the pixel can only match again if the work photo is restored from the original.
  view.workPhoto->SetPixel(5, 5, Gdiplus::Color(255, 0, 255, 0));  // drawn straight into the work photo
  lips.SelectTab(1);
  EXPECT_EQ(lips.currentTab, 1);
  EXPECT_EQ(PixelAt(view.workPhoto.get(), 5, 5), PixelAt(view.originalPhoto.get(), 5, 5)) << "a tab change drops it";
  EXPECT_EQ(view.editMode, EditMode::Brush);
  // The brush tab hides the template colour and shows the shape layer in its place; going back to
  // tab 0 below reverses both.
  EXPECT_EQ(view.lipLayer.visible, 0);
  EXPECT_EQ(view.lipShapeLayer.visible, 1);
  ASSERT_TRUE(lips.regions.Built());
  EXPECT_EQ(lips.outlineWidth, 1);

  const POINT centre = MouthCentre();
  // Halfway between the top lip's middle and the centre of the mouth, so it lies on the upper lip;
  // `below` is 20 pixels under the lower lip and must be refused.
  const POINT upperLip{centre.x, (view.controlPoints[control::kUpperLipMiddle].y + centre.y) / 2};
  const POINT below{centre.x, view.controlPoints[control::kLowerLipMiddle].y + 20};
  EXPECT_TRUE(bar.viewSide.LipsPaintRegionHas(upperLip));
  EXPECT_FALSE(bar.viewSide.LipsPaintRegionHas(below));
  EditPanels panels;
  panels = PressFromPanels(bar.viewSide);
  EXPECT_EQ(panels.lipsTab, 1);
  // The view is handed the panel's own region objects and not copies, so these are pointer
  // comparisons.
  EXPECT_EQ(panels.lipsPaintRegion, lips.regions.hit.get());
  EXPECT_EQ(panels.lipAreas[1], lips.regions.lower.get());
  EXPECT_EQ(panels.lipEdges[0], lips.regions.upperOutline.get());
  ComposePanels compose;
  compose = ComposeFromPanels(bar.viewSide);
  EXPECT_EQ(compose.lipsTab, 1);
  // A dragged outline point reaches the panel's lists through these.
  DragPanels drag;
  lips.eraseMode = 1;
  DragFromPanels(bar.viewSide, drag);
  // The addresses of the panel's lists are passed on, so that a drag changes the very points the
  // next render uses.
  EXPECT_EQ(drag.lipLists[0], &lips.outerLipPoints);
  EXPECT_EQ(drag.lipLists[1], &lips.innerLipPoints);
  EXPECT_EQ(drag.eraseMode, 1);

  lips.brushSizeSlider.SetPos(6);
  lips.OnSliderBrushSize(nullptr, nullptr);
  EXPECT_EQ(lips.outlineWidth, 1) << "the brush size never widens the outline band";

  lips.SelectTab(0);
  EXPECT_EQ(view.lipLayer.visible, 1);
  EXPECT_EQ(view.lipShapeLayer.visible, 0);
  EXPECT_EQ(view.editMode, EditMode::Idle);
}

TEST_F(LipController, AfterALipstickThePearlLayerStaysOnTheLips) {
  Press(0, 0);
  Press(2, 0);
  const MakeupLayer& lip = view.lipLayer;
  ASSERT_NE(view.lipHighlight, nullptr);
  // Colour and lipstick renders cut different blocks around the lips, so a pearl layer kept from
  // the colour press would have the wrong size here.
  const int w = lip.rect.right - lip.rect.left, h = lip.rect.bottom - lip.rect.top;
  // The pearl layer is drawn over the lipstick's rectangle: it must be cut for that rectangle.
  ASSERT_EQ(static_cast<int>(view.lipHighlight->GetWidth()), w);
  ASSERT_EQ(static_cast<int>(view.lipHighlight->GetHeight()), h);
  // The region is in photo coordinates and the mask in layer pixels, hence the shift by the
  // rectangle's left and top.
  const auto inside = RegionInsideMask(lip.region.get(), -lip.rect.left, -lip.rect.top, w, h);
  PackedPixels p;
  ASSERT_TRUE(ReadPixels(view.lipHighlight.get(), p));
  int shown = 0, stray = 0;
  for (size_t i = 0; i < p.Count(); ++i) {
    if (p.bytes[i * 4 + 3] == 0) continue;
    ++shown;
    stray += inside[i] ? 0 : 1;
  }
  // Without this check an empty pearl layer would pass, as it has no stray pixels either.
  EXPECT_GT(shown, 0);
  EXPECT_EQ(stray, 0);
}

}  // namespace
