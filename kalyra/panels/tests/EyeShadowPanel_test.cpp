// The eye-shadow panel as a window on the in-memory desktop with a view holding the default face:
// its kind folders, the custom tab driven by the pointer (styles, swatches), the outlines a drag
// leaves, a degenerate eye, and what each tab sets in the view.
#include <gtest/gtest.h>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/CChildDlgYanYing.h"
#include "kalyra/panels/tests/PanelWindowFixture.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"
#include "platform/gdiplus/Region.h"

namespace {

// Stands in for the feature host: it reports kind 4 as the current feature and keeps the template
// paths and tip texts it is handed, so a test can tell which press reached the host.
class RecordingHost : public FeaturePanelHost {
 public:
  int historyPaneCalls = 0;
  std::vector<CString> applied;
  void ShowHistoryPane() override { ++historyPaneCalls; }
  std::optional<FeatureKind> CurrentFeature() const override { return static_cast<FeatureKind>(4); }
  void ApplyTemplate(FeatureKind kind, const CString& path, int) override {
    const int f = static_cast<int>(kind);
    // Paths applied under another kind are dropped, so a template applied with the wrong kind
    // shows up as an empty list.
    if (f == 4) applied.push_back(path);
  }
  void ShowTip(CWnd&, const CString& text, POINT) override { tips.push_back(text); }
  void HideTip() override {}
  std::vector<CString> tips;
};

class RecordingColors : public EyeShadowColorHost {
 public:
  // selected starts at -1, which is no slot, so a first press on slot 0 would still be noticed.
  int count = 0, selected = -1, opened = 0;
  std::vector<bool> shown;
  ShadowColor colors[3];
  void SetStyleColors(int n, const ShadowColor c[3]) override {
    count = n;
    // Copies just the first n colours and leaves later slots as they were; n must not exceed the
    // three slots.
    for (int i = 0; i < n; ++i) colors[i] = c[i];
  }
  void SelectColorSlot(int slot) override { selected = slot; }
  void ShowColorBar(bool show) override { shown.push_back(show); }
  void OpenBrushColorBar() override { ++opened; }
  ShadowColor FirstColor() const override { return {200, 100, 50}; }
};

std::unique_ptr<Gdiplus::Bitmap> Skin(int w, int h) { return MakeBitmap(w, h, {150, 170, 210, 255}); }

bool SameColor(const ShadowColor& a, const ShadowColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class EyeShadowPanel : public panels_test::OnePanelWindowTest<CChildDlgYanYing, RecordingHost> {
 protected:
  EyeShadowPanel() : OnePanelWindowTest("kalyra_eye_shadow_panel") {}
  // The photo and its control points are in place and the colour host is linked before the panel
  // window opens, so the panel finds them from its first message on.
  void SetUp() override {
    OnePanelWindowTest::SetUp();
    GiveSkinImages(Skin);
    ShowPhoto(Skin(400, 560));
    view.controlPoints = DefaultFaceModel(1.0).controlPoints;
    ASSERT_NO_FATAL_FAILURE(OpenParent(20));
    panel.colorHost = &colors;
    ASSERT_NO_FATAL_FAILURE(Open(panel, kEyeShadowPanelTemplate));
  }
  void TearDown() override {
    // SetUp can stop before the window exists, so the handle is checked; the panel's window goes
    // before the base class's own teardown.
    if (panel.m_hWnd) panel.DestroyWindow();
    OnePanelWindowTest::TearDown();
  }

  RecordingColors colors;
};

TEST_F(EyeShadowPanel, KindFoldersNumberTheirMaterialsAndPointAtTheTemplateFolder) {
  ASSERT_NO_FATAL_FAILURE(WritePictures("Shangzhuang/Yanying/Duose", {"a.png", "b.png"}));
  panel.SelectEyeShadowKind(1);
  ASSERT_EQ(panel.grid.Count(), 2);
  EXPECT_EQ(panel.materialKind, 1);
  EXPECT_TRUE(panel.kindButtons[1].Highlighted());
  EXPECT_FALSE(panel.kindButtons[0].Highlighted());
  // Shown last file first: a.png, numbered first, is item 1.
  EXPECT_EQ(panel.grid.materialNumbers[1], CString(L"050201"));
  EXPECT_EQ(panel.grid.thumbnailPaths[1], Folder("Shangzhuang\\Yanying") + L"\\a.png");
  EXPECT_EQ(panel.TipKeyFor(1), CString(L"KYPopOutTipWndYanYingDuose01"));

  // A thumbnail press applies the path the list holds.
  ClickAt(panel.grid.thumbnailRects[1].CenterPoint());
  ASSERT_EQ(host.applied.size(), 1u);
  EXPECT_EQ(host.applied[0], panel.grid.thumbnailPaths[1]);

  // A folder naming no kind: no numbers, the bare file name.
  ASSERT_NO_FATAL_FAILURE(WritePictures("Other", {"c.png"}));
  panel.LoadThumbnails(Folder("Other"), 0);
  ASSERT_EQ(panel.grid.Count(), 1);
  EXPECT_TRUE(panel.grid.materialNumbers.empty());
  EXPECT_EQ(panel.grid.thumbnailPaths[0], CString(L"\\c.png"));
}

TEST_F(EyeShadowPanel, CustomTabStylesAndSwatchesByPointer) {
  ClickAt(panel.tabButtons[1].rect.CenterPoint());
  ASSERT_EQ(panel.currentTab, 1);
  EXPECT_EQ(view.editMode, EditMode::CustomEyeShadow);
  ASSERT_FALSE(colors.shown.empty());
  EXPECT_TRUE(colors.shown.back());

  ClickAt(panel.styleRects[2].CenterPoint());
  EXPECT_EQ(panel.selectedStyle, 2);
  EXPECT_EQ(colors.count, 3);
  const CustomShadowStyle& style = CustomStyleOf(2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(SameColor(panel.colorSlotColors[i], style.colors[i])) << i;
    EXPECT_TRUE(SameColor(colors.colors[i], style.colors[i])) << i;
  }
  // A literal colour pins the style table itself; the loop above only shows that panel and colour
  // host agree with whatever the table holds.
  EXPECT_TRUE(SameColor(style.colors[1], ShadowColor{196, 143, 55}));
  for (int eye = 0; eye < 2; ++eye) {
    const MakeupLayer& layer = view.eyeShadowMaskLayer[eye];
    ASSERT_NE(layer.image, nullptr) << eye;
    // The record's rectangle must be as wide as its image, because the alpha check below turns
    // photo coordinates into image pixels by subtracting the rectangle's corner.
    EXPECT_EQ(static_cast<LONG>(layer.image->GetWidth()), layer.rect.right - layer.rect.left);
    // The shadow lies above the lid middle and not on the eye.
    const POINT lid = view.controlPoints[eye == 0 ? 15 : 23];
    const POINT brow = view.controlPoints[eye == 0 ? 31 : 39];
    // y grows downwards, so this point sits a quarter of the way from lid to brow: a lid at y 200
    // and a brow at 160 give 190.
    const POINT onLid{lid.x, lid.y - (lid.y - brow.y) / 4};
    EXPECT_GT(PixelAt(layer.image.get(), onLid.x - layer.rect.left, onLid.y - layer.rect.top)[3], 150) << eye;
  }

  ClickAt(panel.colorSlotRects[1].CenterPoint());
  EXPECT_EQ(panel.selectedColorSlot, 1);
  EXPECT_EQ(colors.selected, 1);
  EXPECT_EQ(view.editHandlesShown, 1);

  // Style 1 has two swatches: a press where the third would be does nothing.
  ClickAt(panel.styleRects[1].CenterPoint());
  // Forgets the earlier press on slot 1; a call for a real slot after this would replace the -1.
  colors.selected = -1;
  ClickAt(panel.colorSlotRects[2].CenterPoint());
  EXPECT_EQ(colors.selected, -1);
  EXPECT_EQ(panel.selectedColorSlot, 1);
}

TEST_F(EyeShadowPanel, PressesOnTheCustomTabNeverReachTheHiddenGrid) {
  ASSERT_NO_FATAL_FAILURE(WriteNumberedPictures("Shangzhuang/Yanying/Danse", "d%d.png", 8));
  panel.SelectEyeShadowKind(0);
  ASSERT_EQ(panel.grid.Count(), 8);
  panel.SelectTab(1);
  // Slot 2's info icon lies under style 1's button.
  const CRect icon = panel.grid.InfoIconRect(2, SIZE{16, 16});
  // Guards the premise: if a new layout moved the icon off the button, the empty lists below would
  // prove nothing.
  ASSERT_TRUE(panel.styleRects[1].PtInRect(icon.CenterPoint()));
  ClickAt(icon.CenterPoint());
  EXPECT_TRUE(host.tips.empty());
  EXPECT_TRUE(host.applied.empty());
  EXPECT_EQ(panel.selectedStyle, 1);
}

// ChooseStyle computes the outline afresh, even for the style already chosen, while
// RebuildCustomEyeShadow draws from the stored points; the 6-pixel shift tells the two apart.
TEST_F(EyeShadowPanel, DraggedPointsSurviveARebuildButNotAStyleClick) {
  panel.SelectTab(1);
  panel.ChooseStyle(1);
  const POINT computed = panel.leftShadowArea1[5];
  panel.leftShadowArea1[5].y -= 6;
  panel.RebuildCustomEyeShadow();
  EXPECT_EQ(panel.leftShadowArea1[5].y, computed.y - 6);
  // The copy of that point in area 2 stays where it was.
  EXPECT_EQ(panel.leftShadowArea2[2].y, computed.y);
  panel.ChooseStyle(1);
  EXPECT_EQ(panel.leftShadowArea1[5].y, computed.y);
}

TEST_F(EyeShadowPanel, LidLevelWithOrBelowTheBrowGetsNoLayer) {
  for (int drop : {0, 12}) {
    view.controlPoints = DefaultFaceModel(1.0).controlPoints;
    // Point 31 is the brow above lid point 15 of eye 0. A drop of 0 puts both level and 12 puts
    // the brow 12 pixels below the lid, which leaves no room for a shadow; eye 1 keeps its normal
    // points and so its layer.
    view.controlPoints[31].y = view.controlPoints[15].y + drop;
    panel.SelectTab(1);
    panel.ChooseStyle(2);
    EXPECT_EQ(view.eyeShadowMaskLayer[0].image, nullptr) << drop;
    EXPECT_NE(view.eyeShadowMaskLayer[1].image, nullptr) << drop;
    panel.RebuildCustomEyeShadow();
    EXPECT_EQ(view.eyeShadowMaskLayer[0].image, nullptr) << drop;
    EXPECT_NE(view.eyeShadowMaskLayer[1].image, nullptr) << drop;
  }
}

TEST_F(EyeShadowPanel, TabsSetTheViewsModeAndTheBrushRegions) {
  panel.SelectTab(2);
  EXPECT_EQ(panel.currentTab, 2);
  EXPECT_EQ(view.editMode, EditMode::Brush);
  EXPECT_EQ(colors.opened, 1);
  ASSERT_TRUE(panel.leftPaintRegion && panel.rightPaintRegion);
  // The band lies between lid and brow and leaves the eye out.
  const ControlPointSet& cp = view.controlPoints;
  const POINT lid = cp[15], brow = cp[31];
  EXPECT_TRUE(panel.leftPaintRegion->IsVisible(static_cast<INT>(lid.x), static_cast<INT>((lid.y + brow.y) / 2)));
  // The averaged x of points 9 and 13 and the averaged y of points 11 and 15 give the middle of
  // the eye.
  EXPECT_FALSE(panel.leftPaintRegion->IsVisible(static_cast<INT>((cp[9].x + cp[13].x) / 2),
                                                static_cast<INT>((cp[11].y + cp[15].y) / 2)));
  // The brush takes its colour from the colour host, whose FirstColor has red 200.
  EXPECT_EQ(panel.brushColor[0], 200);

  // Drops the calls of earlier tabs, so the comparison below also proves that SelectTab(0) makes
  // just one ShowColorBar call.
  colors.shown.clear();
  panel.SelectTab(0);
  EXPECT_EQ(view.editMode, EditMode::Idle);
  EXPECT_EQ(colors.shown, std::vector<bool>{false});  // no template layer: the colour bar hides

  CKalyraView empty;
  panel.view = &empty;
  panel.SelectTab(1);
  // Tab 0 was the last one opened, so a refused switch leaves 0.
  EXPECT_EQ(panel.currentTab, 0) << "nothing without a photo";
}

}  // namespace
