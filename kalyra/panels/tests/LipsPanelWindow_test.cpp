// The lips panel as a window on the in-memory desktop, driven by pointer input: what a thumbnail
// press records before the controller runs, the tips of each lip mode, the outline buttons of
// both tabs, and a slider notification reaching the pearl layer.
#include <gtest/gtest.h>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "kalyra/panels/tests/PanelWindowFixture.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/testing/DefaultFace.h"

namespace {

// Records what the panel asks of the left bar.
class LipsRecordingHost : public FeaturePanelHost, public LipsPanelHost {
 public:
  // CurrentFeature answers with feature. It starts at 8, the number ApplyTemplate filters on, so a
  // press counts as made on the current tab until a test sets another value.
  int feature = 8, mode = 0, historyPaneCalls = 0;
  std::vector<int> applied, toggled;
  std::vector<CString> tips;
  std::optional<FeatureKind> CurrentFeature() const override { return static_cast<FeatureKind>(feature); }
  void ApplyTemplate(FeatureKind kind, const CString&, int index) override {
    // Only a template applied under kind 8 is recorded, so a panel passing another kind would
    // leave the list empty and fail the checks on it.
    const int f = static_cast<int>(kind);
    if (f == 8) applied.push_back(index);
  }
  void ShowTip(CWnd&, const CString& text, POINT) override { tips.push_back(text); }
  void HideTip() override {}
  void ShowHistoryPane() override { ++historyPaneCalls; }
  int LipModeNow() const override { return mode; }
  void ToggleLipEditing(int button) override { toggled.push_back(button); }
  void RefreshLenses() override {}
  void ShowLipBrushColors() override {}
  void HideColorBar() override {}
};

// An even grey picture. An alpha below 255 gives the fade tests an opacity to move away from.
std::unique_ptr<Gdiplus::Bitmap> Solid(int w, int h, BYTE alpha = 255) {
  return imaging_test::ToBitmap(imaging_test::Flat(w, h, 90, 90, 90, alpha), w, h);
}

// Files and face points are in place before the panel window opens, and the lip folder is loaded
// last, into the open panel.
class LipsPanelWindow : public panels_test::OnePanelWindowTest<CChildDlgMouth, LipsRecordingHost> {
 protected:
  LipsPanelWindow() : OnePanelWindowTest("kalyra_lips_panel") {}
  void SetUp() override {
    OnePanelWindowTest::SetUp();
    // The lipstick text has the bare number as its key, while the other two modes put their own
    // prefix before it.
    WriteLanguage("KYPopOutTipWndChunCai01=colour one\nKYPopOutTipWndChunXian01=liner one\n01=lipstick one\n");
    WritePictures("Shangzhuang/Chuncai", {"cc01.jpg", "cc02.jpg", "cc03.jpg", "cc04.jpg"});
    // A fatal assertion inside a helper returns from that helper only, so without this check SetUp
    // would go on with pictures missing.
    if (HasFatalFailure()) return;
    GiveSkinImages([](int w, int h) { return Solid(w, h); });
    const FaceModel face = DefaultFaceModel(1.0);
    view.controlPoints = face.controlPoints;
    view.keyPoints = face.keyPoints;
    ShowPhoto(Solid(400, 520));
    ASSERT_NO_FATAL_FAILURE(OpenParent());
    ASSERT_NO_FATAL_FAILURE(Open(panel, kLipsPanelTemplate));
    panel.LoadLipFolder(0, Folder("Shangzhuang\\Chuncai"));
  }
};

// The press lands in one style field picked by the lip mode, but strength and blend mode come from
// the pressed index alone: template 2 gives 150 and 2, template 1 gives 100.
TEST_F(LipsPanelWindow, APressRecordsTheChoiceOfTheLipModeThenApplies) {
  ASSERT_EQ(panel.grid.Count(), 4);
  host.mode = 1;
  ClickAt(panel.grid.thumbnailRects[2].CenterPoint());
  EXPECT_EQ(host.applied, std::vector<int>{2});
  EXPECT_EQ(panel.linerStyle, 2);
  EXPECT_EQ(view.lipLinerLayer.styleIndex, 2);
  EXPECT_EQ(view.lipLayer.strength, 150) << "the lip colour's strength follows any press";
  EXPECT_EQ(panel.colorStyle, -1);
  EXPECT_EQ(panel.GetLipBlendMode(0), 2);

  // Another tab current: the choice is kept, nothing applied.
  host.mode = 0;
  // Mode 0 with another feature current separates recording from applying: the style and strength
  // still change, while applied keeps its one entry from the first press.
  host.feature = 5;
  ClickAt(panel.grid.thumbnailRects[1].CenterPoint());
  EXPECT_EQ(host.applied.size(), 1u);
  EXPECT_EQ(panel.colorStyle, 1);
  // The colour's style index sits in lipLayer2 and its strength in lipLayer, so a change to one
  // layer must not be taken to cover the other.
  EXPECT_EQ(view.lipLayer2.styleIndex, 1);
  EXPECT_EQ(view.lipLayer.strength, 100);
}

TEST_F(LipsPanelWindow, TipsFollowTheLipMode) {
  // For a 16 x 16 icon the rectangle spans 25 to 9 pixels left of the slot's right edge and 20 to
  // 4 above its bottom, so the press lands 17 left and 12 up.
  const POINT icon = panel.grid.InfoIconRect(0, SIZE{16, 16}).CenterPoint();
  const char* expected[] = {"colour one", "liner one", "lipstick one"};
  for (int mode = 0; mode < 3; ++mode) {
    host.mode = mode;
    ClickAt(icon);
    // Each press must add exactly one tip. The check is fatal because back() on an empty list is
    // undefined.
    ASSERT_EQ(host.tips.size(), static_cast<size_t>(mode + 1));
    EXPECT_EQ(host.tips.back(), CString(expected[mode]));
  }
  EXPECT_TRUE(host.applied.empty());
}

// The order matters: each tab has its own row of outline buttons, and the second row is pressed
// only after the switch to tab 1 has been confirmed.
TEST_F(LipsPanelWindow, OutlineButtonsOfBothTabsReachTheBar) {
  ClickAt(panel.outlineButtons[1].rect.CenterPoint());
  EXPECT_EQ(host.toggled, std::vector<int>{1});
  ClickAt(panel.tabButtons[1].rect.CenterPoint());
  ASSERT_EQ(panel.currentTab, 1);
  EXPECT_EQ(view.editMode, EditMode::Brush);
  EXPECT_TRUE(panel.regions.Built());
  ClickAt(panel.outlineButtons2[0].rect.CenterPoint());
  EXPECT_EQ(host.toggled, (std::vector<int>{1, 0}));
  // On the brush tab the thumbnails are hidden: a press there chooses nothing.
  ClickAt(panel.grid.thumbnailRects[0].CenterPoint());
  // The grid keeps its rectangles while hidden, so the press falls on a real slot position and the
  // panel itself has to ignore it.
  EXPECT_TRUE(host.applied.empty());
  EXPECT_EQ(panel.lastTemplate, -1);
}

TEST_F(LipsPanelWindow, ThePearlStrengthNotificationFadesThePearlLayer) {
  // The panel's picture and both view layers start at alpha 200, so a fade down to 0 cannot be
  // mistaken for the starting state.
  panel.highlightImages[0].reset(Solid(30, 20, 200).release());
  view.lipHighlight.reset(Solid(30, 20, 200).release());
  view.lipHighlight2.reset(Solid(30, 20, 200).release());
  panel.pearlStrengthSlider.SetPos(0);
  NMHDR header{panel.pearlStrengthSlider.m_hWnd, static_cast<UINT_PTR>(kPearlStrengthSliderId),
               static_cast<UINT>(SliderChanging)};
  ::SendMessage(panel.m_hWnd, WM_NOTIFY, kPearlStrengthSliderId, reinterpret_cast<LPARAM>(&header));
  PackedPixels p;
  ASSERT_TRUE(ReadPixels(view.lipHighlight.get(), p));
  // Byte 3 is the alpha of the first pixel; slider position 0 takes it from 200 to 0.
  EXPECT_EQ(p.bytes[3], 0);
  // The final notification is not one the panel acts on.
  panel.pearlStrengthSlider.SetPos(100);
  header.code = static_cast<UINT>(SliderFinal);
  ::SendMessage(panel.m_hWnd, WM_NOTIFY, kPearlStrengthSliderId, reinterpret_cast<LPARAM>(&header));
  ASSERT_TRUE(ReadPixels(view.lipHighlight.get(), p));
  // The slider now stands at 100, so the 0 left by the first message shows that the second changed
  // nothing.
  EXPECT_EQ(p.bytes[3], 0);
}

TEST_F(LipsPanelWindow, BothPearlSlidersBringTheHistoryPaneBack) {
  for (const int id : {kPearlSliderId, kPearlStrengthSliderId}) {
    // Fresh pictures on each pass keep the first slider's change from reaching the second slider's
    // check.
    panel.highlightImages[0].reset(Solid(30, 20, 200).release());
    view.lipHighlight.reset(Solid(30, 20, 200).release());
    view.lipHighlight2.reset(Solid(30, 20, 200).release());
    const int before = host.historyPaneCalls;
    // Casting one branch to CWnd& gives both branches a common type, whatever the two slider
    // classes are.
    CWnd& slider = id == kPearlSliderId ? static_cast<CWnd&>(panel.pearlSlider) : panel.pearlStrengthSlider;
    NMHDR header{slider.m_hWnd, static_cast<UINT_PTR>(id), static_cast<UINT>(SliderChanging)};
    ::SendMessage(panel.m_hWnd, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(host.historyPaneCalls, before + 1) << id;
  }
  // Without the highlight pictures the gloss slider has nothing to act on.
  panel.highlightImages[0].reset();
  // The count is taken again because the loop above has already raised it, and only a further call
  // would be wrong here.
  const int before = host.historyPaneCalls;
  NMHDR header{panel.pearlSlider.m_hWnd, static_cast<UINT_PTR>(kPearlSliderId), static_cast<UINT>(SliderChanging)};
  ::SendMessage(panel.m_hWnd, WM_NOTIFY, kPearlSliderId, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(host.historyPaneCalls, before);
}

}  // namespace
