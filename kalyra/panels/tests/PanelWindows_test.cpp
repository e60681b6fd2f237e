// The panels as windows on the in-memory desktop, driven by real pointer input: what a press on
// a thumbnail, an info icon, a page button, the toggle and the size buttons does, what the
// sliders write into the view, and that a second visit of a folder decodes nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/CChildDlgJieMao.h"
#include "kalyra/panels/CChildDlgStyle.h"
#include "kalyra/panels/CChildDlgYanXian.h"
#include "kalyra/panels/tests/PanelWindowFixture.h"

namespace {

// Records what the panel asks of the bars.
class RecordingHost : public FeaturePanelHost {
 public:
  int feature = 6;
  int foundationMode = 0;
  int historyPaneCalls = 0, colorClears = 0;
  struct Applied {
    int feature;
    CString path;
    int index;
  };
  std::vector<Applied> applied;
  std::vector<CString> tips;
  void ShowHistoryPane() override { ++historyPaneCalls; }
  std::optional<FeatureKind> CurrentFeature() const override { return static_cast<FeatureKind>(feature); }
  void ApplyTemplate(FeatureKind kind, const CString& path, int index) override {
    const int f = static_cast<int>(kind);
    applied.push_back({f, path, index});
  }
  int FoundationModeNow() const override { return foundationMode; }
  void ClearColorApplied() override { ++colorClears; }
  void ShowTip(CWnd&, const CString& text, POINT) override { tips.push_back(text); }
  void HideTip() override {}
};

using panels_test::Grey;

// A program folder with a language file and material folders, a view with a photo, and a parent
// window for the panel.
class PanelWindow : public panels_test::PanelWindowTest<RecordingHost> {
 protected:
  PanelWindow() : PanelWindowTest("kalyra_panel_window") {}
  void SetUp() override {
    PanelWindowTest::SetUp();
    WriteLanguage("KYPopOutTipWndJieMao09=lash nine\nKYPopOutTipWndJieMao01=lash one\n"
                  "KYDlgYanXianTip05=%d px\nKYPopOutTipWndFenDiFenDiYe11=liquid eleven\n"
                  "KYPopOutTipWndMeiTong25=lens 25\n");
    WriteNumberedPictures("Shangzhuang/Jiemaogao", "jiemao%d-l.jpg", 9);
    GiveSkinImages([](int w, int h) { return Grey(w, h); });
    ShowPhoto(Grey(200, 260));
    ASSERT_NO_FATAL_FAILURE(OpenParent());
  }
};

TEST_F(PanelWindow, ThumbnailAppliesTheInfoIconOnlyTipsAndReleasesSelect) {
  CChildDlgJieMao panel{own.context};
  Open(panel, kEyelashPanelTemplate);
  panel.LoadThumbnails(Folder("Shangzhuang\\Jiemaogao"), 0);
  ASSERT_EQ(panel.grid.Count(), 9);
  EXPECT_EQ(panel.grid.thumbnailsPerPage, 8);
  const CRect icon0 = panel.grid.InfoIconRect(0, SIZE{16, 16});

  ClickAt(panel, icon0.CenterPoint());
  EXPECT_EQ(host.tips, std::vector<CString>{L"lash nine"});  // the first shown carries the highest number
  EXPECT_TRUE(host.applied.empty());
  EXPECT_EQ(panel.grid.selectedSlot, -1) << "the info icon selects nothing";

  const int before = host.historyPaneCalls;
  ClickAt(panel, panel.grid.thumbnailRects[1].CenterPoint());
  ASSERT_EQ(host.applied.size(), 1u);
  EXPECT_EQ(host.applied[0].feature, 6);
  EXPECT_EQ(host.applied[0].index, 1);
  EXPECT_EQ(host.applied[0].path, panel.grid.thumbnailPaths[1]);
  EXPECT_EQ(panel.grid.selectedSlot, 1);
  EXPECT_EQ(host.historyPaneCalls, before + 2);  // the press and the release

  // Another tab current: nothing applied, the release still selects.
  host.feature = 5;
  ClickAt(panel, panel.grid.thumbnailRects[2].CenterPoint());
  EXPECT_EQ(host.applied.size(), 1u);
  EXPECT_EQ(panel.grid.selectedSlot, 2);

  // An empty slot of the last page: no apply, but selected.
  host.feature = 6;
  ClickAt(panel, panel.downButton.rect.CenterPoint());
  EXPECT_EQ(panel.grid.currentPage, 1);
  ClickAt(panel, panel.downButton.rect.CenterPoint());
  EXPECT_EQ(panel.grid.currentPage, 1) << "no page after the last";
  ClickAt(panel, panel.grid.thumbnailRects[3].CenterPoint());
  EXPECT_EQ(host.applied.size(), 1u);
  EXPECT_EQ(panel.grid.selectedSlot, 3);
  ClickAt(panel, panel.grid.InfoIconRect(0, SIZE{16, 16}).CenterPoint());
  EXPECT_EQ(host.tips.back(), CString(L"lash one"));
  ClickAt(panel, panel.upButton.rect.CenterPoint());
  EXPECT_EQ(panel.grid.currentPage, 0);
}

TEST_F(PanelWindow, APressHitTestsWhereThePointerLastMovedNotTheClickItself) {
  CChildDlgJieMao panel{own.context};
  Open(panel, kEyelashPanelTemplate);
  panel.LoadThumbnails(Folder("Shangzhuang\\Jiemaogao"), 0);
  const POINT moved = Screen(panel, panel.grid.thumbnailRects[4].CenterPoint());
  desk.MoveTo(moved.x, moved.y);
  SendMessage(panel.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON,
              MAKELPARAM(panel.grid.thumbnailRects[5].CenterPoint().x, panel.grid.thumbnailRects[5].CenterPoint().y));
  ASSERT_EQ(host.applied.size(), 1u);
  EXPECT_EQ(host.applied[0].index, 4);
}

TEST_F(PanelWindow, WithoutAPhotoAPressDoesNothing) {
  CChildDlgJieMao panel{own.context};
  Open(panel, kEyelashPanelTemplate);
  panel.LoadThumbnails(Folder("Shangzhuang\\Jiemaogao"), 0);
  CKalyraView empty;
  panel.view = &empty;
  ClickAt(panel, panel.grid.InfoIconRect(0, SIZE{16, 16}).CenterPoint());
  ClickAt(panel, panel.grid.thumbnailRects[0].CenterPoint());
  EXPECT_TRUE(host.tips.empty());
  EXPECT_TRUE(host.applied.empty());
}

TEST_F(PanelWindow, ASecondVisitOfTheFolderDecodesNothing) {
  CChildDlgJieMao panel{own.context};
  Open(panel, kEyelashPanelTemplate);
  const CString lashes = Folder("Shangzhuang\\Jiemaogao");
  panel.LoadThumbnails(lashes, 0);
  EXPECT_EQ(panel.thumbnails.decodeCount, 9);
  panel.grid.NextPage();
  panel.LoadThumbnails(lashes, 0);
  EXPECT_EQ(panel.thumbnails.decodeCount, 9);
  EXPECT_EQ(panel.grid.currentPage, 0) << "every visit starts on the first page";
  EXPECT_EQ(panel.grid.Count(), 9);
}

TEST_F(PanelWindow, TheSymmetricToggleFlipsTheViewsEyeFlagWithItsLook) {
  CChildDlgJieMao panel{own.context};
  Open(panel, kEyelashPanelTemplate);
  EXPECT_EQ(panel.symmetricButton.text, CString(L"对称调节眼形--开启"));
  EXPECT_TRUE(panel.symmetricButton.Highlighted());
  const struct {
    int flag;
    const wchar_t* text;
    bool highlighted;
  } steps[] = {{1, L"对称调节眼形--开启", true}, {0, L"对称调节眼形--关闭", false}};
  for (const auto& s : steps) {
    ClickAt(panel, panel.symmetricButton.rect.CenterPoint());
    EXPECT_EQ(view.eyesSymmetric, s.flag);
    EXPECT_EQ(panel.symmetricButton.text, CString(s.text));
    EXPECT_EQ(panel.symmetricButton.Highlighted(), s.highlighted);
  }
}

TEST_F(PanelWindow, EyelinerSizeButtonsAndAnglesAndStrength) {
  CChildDlgYanXian panel{own.context};
  Open(panel, kEyelinerPanelTemplate);
  for (int i = 0; i < 3; ++i) ClickAt(panel, panel.sizeButtons[1].rect.CenterPoint());
  ClickAt(panel, panel.sizeButtons[0].rect.CenterPoint());
  EXPECT_EQ(panel.linerSizeOffset, 2);
  EXPECT_EQ(panel.SizeValueText(), CString(L"2 px"));

  // The angle sliders act only with their eye's eyeliner; only the left one calls the pane forward.
  panel.leftAngleSlider.SetPos(90);
  panel.OnSliderLeftAngle(nullptr, nullptr);
  EXPECT_EQ(view.eyeAngle[0], 0.0);
  for (MakeupLayer& slot : view.eyelinerLayer) slot.image.reset(Grey(71, 47).release());
  int calls = host.historyPaneCalls;
  panel.OnSliderLeftAngle(nullptr, nullptr);
  EXPECT_NEAR(view.eyeAngle[0], M_PI / 2, 1e-9);
  EXPECT_EQ(host.historyPaneCalls, calls + 1);
  panel.rightAngleSlider.SetPos(-45);
  panel.OnSliderRightAngle(nullptr, nullptr);
  EXPECT_NEAR(view.eyeAngle[1], -M_PI / 4, 1e-9);
  EXPECT_EQ(host.historyPaneCalls, calls + 1);

  // Strength: the stacked pictures into both slots, mirrored.
  panel.strengthSlider.SetPos(25);
  panel.OnSliderStrength(nullptr, nullptr);  // no template applied yet: nothing
  EXPECT_EQ(panel.layerCount, 2);
  for (int i = 0; i < kStackedPictureCount; ++i) {
    panel.layerSources[i] = Grey(71, 47);
    panel.layerImages[i] = Grey(71, 47);
  }
  panel.strengthSlider.SetPos(60);
  panel.OnSliderStrength(nullptr, nullptr);
  EXPECT_EQ(panel.layerCount, 3);
  ASSERT_TRUE(view.eyelinerLayer[1].image);
  EXPECT_EQ(view.eyelinerLayer[1].image->GetWidth(), 71u);
}

TEST_F(PanelWindow, LensesFromIndex24BlendInColourAndTakeTheirFileName) {
  WriteNumberedPictures("Shangzhuang/Tongkong", "lens%.2d.png", 25);
  CChildDlgStyle panel{own.context};
  Open(panel, kStylePanelTemplate);
  panel.MoveWindow(0, 0, 190, 420);
  EXPECT_EQ(panel.grid.thumbnailsPerPage, 8);
  EXPECT_EQ(panel.grid.thumbnailRects[0].TopLeft(), CPoint(22, 22));
  host.feature = 3;
  panel.showMaterialNumbers = 1;
  panel.LoadThumbnails(Folder("Shangzhuang\\Tongkong"), 0);
  EXPECT_EQ(panel.PageLabelText(), CString(L"1/4"));
  // Item 23 (page 2, slot 7) blends normally, item 24 (page 3, slot 0) in colour, whatever came first.
  panel.lensBlendMode = BlendMode::SoftLight;
  for (int page = 0; page < 2; ++page) panel.ShowNextPage();
  ClickAt(panel, panel.grid.thumbnailRects[7].CenterPoint());
  EXPECT_EQ(panel.lensBlendMode, BlendMode::Normal);
  panel.ShowNextPage();
  EXPECT_EQ(panel.PageLabelText(), CString(L"4/4"));
  ClickAt(panel, panel.grid.thumbnailRects[0].CenterPoint());
  EXPECT_EQ(panel.lensBlendMode, BlendMode::Color);
  ASSERT_EQ(host.applied.size(), 2u);
  EXPECT_EQ(host.applied[1].feature, 3);
  EXPECT_EQ(host.applied[1].index, 24);
  EXPECT_EQ(host.colorClears, 2);
  // The list is reversed: the last item is the first file.
  EXPECT_EQ(view.lensLayer[0].materialName, CString(L"lens01.png"));
  EXPECT_EQ(view.lensLayer[1].materialName, CString(L"lens01.png"));
  for (int page = 0; page < 3; ++page) panel.ShowPreviousPage();
  ClickAt(panel, panel.grid.InfoIconRect(0, SIZE{16, 16}).CenterPoint());
  EXPECT_EQ(host.tips, std::vector<CString>{L"lens 25"});
  EXPECT_EQ(LensBlendModeFor(23, 24), BlendMode::Normal);
  EXPECT_EQ(LensBlendModeFor(24, 24), BlendMode::Color);
}

TEST_F(PanelWindow, StylePageButtonsStayInsideThePanelHowEverWide) {
  // The bar gives the panel 420 pixels of height; the rest of its side holds the bar's own tools.
  CChildDlgStyle panel{own.context};
  Open(panel, kStylePanelTemplate);
  for (int width : {166, 190, 212, 260}) {
    panel.MoveWindow(0, 0, width, 420);
    ASSERT_EQ(panel.grid.thumbnailsPerPage, 8) << width;
    const int side = (width - 146) / 2;
    EXPECT_EQ(panel.grid.thumbnailRects[0].left, side) << width;
    // The top margin is the side margin while the page buttons fit below the grid.
    EXPECT_EQ(panel.grid.thumbnailRects[0].top, std::min(side, 27)) << width;
    CRect up, down;
    panel.upButton.GetWindowRect(&up);
    panel.downButton.GetWindowRect(&down);
    panel.ScreenToClient(&up);
    panel.ScreenToClient(&down);
    EXPECT_EQ(up.top, panel.grid.GridBottom() + 10) << width;
    EXPECT_LE(up.bottom, 420) << width;
    EXPECT_LE(down.bottom, 420) << width;
  }
}

TEST_F(PanelWindow, FoundationTipsCountListPositionsPerMode) {
  WriteNumberedPictures("Shangzhuang/Fendiye", "fdy%.2d.jpg", 12);
  CChildDlgStyle panel{own.context};
  Open(panel, kStylePanelTemplate);
  panel.MoveWindow(0, 0, 190, 420);
  host.feature = 2;
  panel.LoadThumbnails(Folder("Shangzhuang\\Fendiye"), 0);
  panel.ShowNextPage();
  ClickAt(panel, panel.grid.InfoIconRect(2, SIZE{16, 16}).CenterPoint());
  EXPECT_EQ(host.tips, std::vector<CString>{L"liquid eleven"});
  EXPECT_EQ(panel.TipKeyFor(10), CString(L"KYPopOutTipWndFenDiFenDiYe11"));
  host.foundationMode = 1;
  EXPECT_EQ(panel.TipKeyFor(10), CString(L"KYPopOutTipWndFenDiFenBing11"));
  host.feature = 3;
  EXPECT_EQ(panel.TipKeyFor(0), CString(L"KYPopOutTipWndMeiTong12"));
  host.feature = 4;
  EXPECT_EQ(panel.TipKeyFor(0), CString());
  // A thumbnail on the foundation tab goes to the foundation controller with its index.
  host.feature = 2;
  ClickAt(panel, panel.grid.thumbnailRects[1].CenterPoint());
  ASSERT_EQ(host.applied.size(), 1u);
  EXPECT_EQ(host.applied[0].index, 9);
  EXPECT_EQ(host.colorClears, 0);
}

}  // namespace
