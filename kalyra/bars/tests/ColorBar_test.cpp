// The colour bar: the palettes per feature, what a swatch or the colour dialog does to the current
// colours and to the current feature's layers, its guards, and the blush colour-mode dial.
#include <gtest/gtest.h>

#include "kalyra/panels/BlushDial.h"
#include "kalyra/bars/CBarBottom.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/PaletteRecolor.h"
#include "kalyra/bars/tests/FaceFixture.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "foundation/imaging/BrushStroke.h"
#include "platform/backend/headless/ScriptedDialogs.h"

namespace {

class ColorBarTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    frame.barLeft = &bar.viewSide;
    colorBar.leftBar = &bar;
    colorBar.bottomBar = &bottom;
    bottom.recordList = &records;
    bar.recordList = &records;
    view.workPhoto = MakeBitmap(40, 40, Px{120, 140, 170, 255});
  }
  CBarBottom bottom{own.context};
  CChildDlgRecord records{own.context};
};

}  // namespace

TEST(Palettes, CountsPerFeatureAndVariant) {
  const struct {
    int feature, variant;
    size_t count;
  } cases[] = {{1, 0, 20}, {1, 3, 20}, {2, 0, 18}, {2, 1, 7}, {2, 2, 0}, {3, 0, 12}, {4, 0, 20}, {4, 1, 0},
               {5, 0, 19}, {6, 0, 19}, {7, 0, 18}, {8, 0, 18}, {8, 1, 18}, {8, 2, 18}, {9, 0, 24}, {9, 2, 24},
               {0, 0, 0},  {10, 0, 0}, {11, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(PaletteFor(c.feature, c.variant).size(), c.count) << c.feature << "/" << c.variant;
  EXPECT_EQ(PaletteFor(1, 0), PaletteFor(4, 0));  // hair dye and eye shadow share one
  EXPECT_EQ(PaletteFor(5, 0), PaletteFor(6, 0));
  // The blush palette keeps its repeated and near-repeated entries, each in its own swatch.
  const std::vector<PaletteColor> blush = PaletteFor(9, 0);
  for (int i : {2, 14, 19}) EXPECT_EQ(blush[i], (PaletteColor{234, 77, 78})) << i;
  EXPECT_EQ(blush[17], (PaletteColor{222, 169, 197}));
  EXPECT_EQ(blush[22], (PaletteColor{220, 169, 197}));
  // The row is neither wrapped nor scrolled: the 24th swatch ends at x = 804.
  EXPECT_EQ(SwatchRect(23).right, 804);
}

TEST_F(ColorBarTest, SetPaletteMakesTheFirstThreeCurrentAndTheFirstActive) {
  colorBar.activeColor = 2;
  colorBar.colorCount = 2;
  colorBar.SetPalette(2, 1);
  ASSERT_EQ(colorBar.paletteRed.size(), 7u);
  ASSERT_EQ(colorBar.swatchRects.size(), 7u);
  EXPECT_EQ(colorBar.swatchRects[6].X, 20 + 33 * 6);
  EXPECT_EQ(colorBar.CurrentColor(0), RGB(240, 196, 144));
  EXPECT_EQ(colorBar.CurrentColor(1), RGB(252, 220, 206));
  EXPECT_EQ(colorBar.CurrentColor(2), RGB(250, 194, 170));
  EXPECT_EQ(colorBar.activeColor, 0);
  EXPECT_EQ(colorBar.colorCount, 2);  // the bar's owner decides how many it offers
  // An empty palette leaves the current colours.
  colorBar.SetPalette(10, 0);
  EXPECT_TRUE(colorBar.swatchRects.empty());
  EXPECT_EQ(colorBar.CurrentColor(0), RGB(240, 196, 144));
}

TEST_F(ColorBarTest, WithoutAPhotoOnlyTheColourChanges) {
  ReplaceBitmap(view.workPhoto, nullptr);
  bar.currentFeature = 5;
  Flat(view.eyelinerLayer[0], L"左眼线");
  Flat(view.eyelinerLayer[1], L"右眼线");
  colorBar.SetPalette(5, 0);
  colorBar.activeColor = 1;
  colorBar.ApplyPaletteColor(4, 0);
  EXPECT_EQ(colorBar.markedSwatch, 4);
  EXPECT_EQ(colorBar.colorApplied, 1);
  EXPECT_EQ(colorBar.CurrentColor(1), RGB(84, 53, 16));
  EXPECT_EQ(PixelAt(view.eyelinerLayer[0].image.get(), 1, 1), (Px{10, 20, 30, 200}));
  EXPECT_EQ(view.eyelinerLayer[0].colorChanged, 0);
}

TEST_F(ColorBarTest, ASwatchRecoloursTheCurrentFeaturesPairUnlessItsRecordIsUndone) {
  for (int tab : {5, 6, 7}) {
    MakeupLayer* pair = tab == 5 ? view.eyelinerLayer : tab == 6 ? view.eyelashLayer : view.browLayer;
    Flat(pair[0], L"左");
    Flat(pair[1], L"右");
    bar.currentFeature = tab;
    colorBar.SetPalette(tab, 0);
    colorBar.ApplyPaletteColor(3, 0);  // (67, 36, 0) or (60, 15, 15)
    const PaletteColor c = PaletteFor(tab, 0)[3];
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(PixelAt(pair[side].image.get(), 2, 2), (Px{c.blue, c.green, c.red, 200})) << tab;
      EXPECT_EQ(pair[side].colors[0], RGB(c.red, c.green, c.blue)) << tab;
      EXPECT_EQ(pair[side].colorChanged, 1) << tab;
    }
  }
  // An undone eyeliner record keeps its layers as they are.
  Flat(view.eyelinerLayer[0], L"左眼线01");
  Flat(view.eyelinerLayer[1], L"右眼线01");
  records.history.clientHeight = 600;
  records.history.AddRecord(&view.eyelinerLayer[0]);
  records.history.AddRecord(&view.eyelinerLayer[1]);
  records.history.Undo([](const char*) { return CString(); });
  ASSERT_EQ(records.history.UndoneCount(), 2);
  bar.currentFeature = 5;
  colorBar.SetPalette(5, 0);
  colorBar.ApplyPaletteColor(8, 0);
  EXPECT_EQ(PixelAt(view.eyelinerLayer[0].image.get(), 2, 2), (Px{10, 20, 30, 200}));
  EXPECT_EQ(colorBar.CurrentColor(0), RGB(18, 63, 102));
  // No layer yet: nothing either.
  bar.currentFeature = 6;
  ResetMakeupLayer(view.eyelashLayer[0]);
  colorBar.ApplyPaletteColor(1, 0);
  EXPECT_EQ(view.eyelashLayer[0].image, nullptr);
}

TEST_F(ColorBarTest, EyeShadowRecoloursOnlyTheActivePartOfBothEyes) {
  MakeupLayer& left = view.eyeShadowLayer[0];
  MakeupLayer& right = view.eyeShadowLayer[1];
  left.name = L"左眼影";
  left.image.reset(MakeBitmap(71, 47, Px{0, 0, 0, 0}).release());
  left.partCount = 3;
  // Three parts side by side across the template, each opaque in its own third.
  for (int j = 0; j < 3; ++j) {
    left.partImages[j].reset(MakeBitmap(71, 47, Px{0, 0, 0, 0}).release());
    for (int y = 0; y < 47; ++y)
      for (int x = 24 * j; x < 24 * j + 23; ++x) SetPixelAt(left.partImages[j].get(), x, y, Px{50, 60, 70, 255});
  }
  right.image.reset(MakeBitmap(71, 47, Px{0, 0, 0, 0}).release());
  bar.currentFeature = 4;
  colorBar.SetPalette(4, 0);
  colorBar.colorCount = 3;
  colorBar.activeColor = 2;
  colorBar.ApplyPaletteColor(5, 0);  // (187, 99, 152)
  const Px recoloured{152, 99, 187, 255}, kept{50, 60, 70, 255};
  EXPECT_EQ(PixelAt(left.image.get(), 60, 20), recoloured);
  EXPECT_EQ(PixelAt(left.image.get(), 10, 20), kept);
  EXPECT_EQ(PixelAt(right.image.get(), 70 - 60, 20), recoloured);  // the mirror
  EXPECT_EQ(PixelAt(right.image.get(), 70 - 10, 20), kept);
  EXPECT_EQ(left.colors[2], RGB(187, 99, 152));
  EXPECT_EQ(right.colors[2], RGB(187, 99, 152));
  ASSERT_NE(right.sourceImage, nullptr);
  EXPECT_EQ(PixelAt(right.sourceImage.get(), 70 - 60, 20), recoloured);
  // A two-part template has no part 2: nothing is recoloured and nothing breaks.
  left.partCount = 2;
  left.partImages[2].reset();
  colorBar.ApplyPaletteColor(0, 0);
  EXPECT_EQ(PixelAt(left.image.get(), 60, 20), recoloured);
  EXPECT_EQ(left.colors[2], RGB(187, 99, 152));
  EXPECT_EQ(colorBar.CurrentColor(2), RGB(247, 187, 195));
}

TEST_F(ColorBarTest, TheColourDialogAnswerBecomesTheActiveColourWithoutAMark) {
  platform::headless::ScriptedDialogs dialogs;
  bar.currentFeature = 5;
  colorBar.SetPalette(5, 0);
  colorBar.markedSwatch = 3;
  colorBar.activeColor = 0;
  dialogs.AnswerColor(RGB(10, 20, 30));
  colorBar.OnLButtonDown(0, CPoint(300, 15));  // the hot zone left of the icon
  ASSERT_EQ(dialogs.colorRequests.size(), 1u);
  EXPECT_EQ(colorBar.pickedColor, RGB(10, 20, 30));
  EXPECT_EQ(colorBar.CurrentColor(0), RGB(10, 20, 30));
  EXPECT_EQ(colorBar.markedSwatch, -1);
  // Cancelled: nothing changes.
  dialogs.AnswerColor(std::nullopt);
  colorBar.OnLButtonDown(0, CPoint(355, 15));
  EXPECT_EQ(dialogs.colorRequests.size(), 2u);
  EXPECT_EQ(colorBar.CurrentColor(0), RGB(10, 20, 30));
  // Outside the hot zone no dialog is asked for.
  colorBar.OnLButtonDown(0, CPoint(200, 15));
  EXPECT_EQ(dialogs.colorRequests.size(), 2u);
}

TEST(BlushDial, SingleColourDiscAndGradientAtTheAngle) {
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  std::unique_ptr<Gdiplus::Bitmap> flat(DrawBlushDial(0, red, blue, 90));
  ASSERT_EQ(flat->GetWidth(), 50u);
  EXPECT_EQ(PixelAt(flat.get(), 25, 25), (Px{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(flat.get(), 25, 10), (Px{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(flat.get(), 0, 0)[3], 0);  // outside the disc
  const Px ring = PixelAt(flat.get(), 1, 25);  // the orange outline on the disc's edge
  EXPECT_GT(ring[2], 200);
  EXPECT_NEAR(ring[1], 102, 40);
  EXPECT_LT(ring[0], 60);
  // 90 degrees: red at the top, blue at the bottom, the same across a row.
  std::unique_ptr<Gdiplus::Bitmap> down(DrawBlushDial(1, red, blue, 90));
  const Px top = PixelAt(down.get(), 25, 6), bottom = PixelAt(down.get(), 25, 44);
  EXPECT_GT(top[2], 200);
  EXPECT_LT(top[0], 55);
  EXPECT_GT(bottom[0], 200);
  EXPECT_LT(bottom[2], 55);
  EXPECT_EQ(PixelAt(down.get(), 15, 25), PixelAt(down.get(), 35, 25));
  // 0 degrees: red on the left, blue on the right.
  std::unique_ptr<Gdiplus::Bitmap> across(DrawBlushDial(1, red, blue, 0));
  EXPECT_GT(PixelAt(across.get(), 6, 25)[2], 200);
  EXPECT_GT(PixelAt(across.get(), 44, 25)[0], 200);
}

TEST_F(ColorBarTest, BlushModeSetsTheDialAndTheColoursOffered) {
  colorBar.SetPalette(9, 0);
  blushPanel.angleSlider.SetPos(90);
  bar.blush.SetBlushColorMode(BlushFill::Gradient);
  EXPECT_EQ(bar.panelSet.blushPanel.colorMode, BlushFill::Gradient);
  EXPECT_EQ(colorBar.colorCount, 2);
  ASSERT_NE(bar.panelSet.blushPanel.dialImage, nullptr);
  EXPECT_EQ(PixelAt(bar.panelSet.blushPanel.dialImage.get(), 25, 6), PixelAt(std::unique_ptr<Gdiplus::Bitmap>(
                                                             DrawBlushDial(1, colorBar.CurrentColor(0),
                                                                           colorBar.CurrentColor(1), 90))
                                                             .get(),
                                                         25, 6));
  colorBar.activeColor = 1;
  bar.blush.SetBlushColorMode(BlushFill::Single);
  EXPECT_EQ(bar.panelSet.blushPanel.colorMode, BlushFill::Single);
  EXPECT_EQ(colorBar.colorCount, 1);
  EXPECT_EQ(colorBar.activeColor, 0);
  EXPECT_EQ(PixelAt(bar.panelSet.blushPanel.dialImage.get(), 25, 44), PixelAt(bar.panelSet.blushPanel.dialImage.get(), 25, 6));
  bar.blush.SetBlushColorMode(static_cast<BlushFill>(5));  // not a fill
  EXPECT_EQ(bar.panelSet.blushPanel.colorMode, BlushFill::Single);
}

TEST_F(ColorBarTest, TabSwitchesDockThePaletteOfTheFeatureWithALayer) {
  // No eyeliner yet: the bar stays hidden, the palette follows the tab all the same.
  bar.SelectFeatureTab(5);
  EXPECT_FALSE(colorBar.visible);
  EXPECT_EQ(colorBar.paletteRed.size(), 19u);
  Flat(view.eyelinerLayer[0], L"左眼线");
  bar.SelectFeatureTab(5);
  EXPECT_TRUE(colorBar.visible);
  EXPECT_EQ(colorBar.CurrentColor(0), RGB(0, 0, 0));
  // The powder sub-tab changes the shown palette; the pupil tab hides the bar.
  Flat(view.foundationLayer, L"粉底液");
  bar.SelectFeatureTab(2);
  EXPECT_EQ(colorBar.paletteRed.size(), 18u);
  bar.SelectFoundationMode(1);
  EXPECT_EQ(colorBar.paletteRed.size(), 7u);
  bar.SelectFeatureTab(3);
  EXPECT_FALSE(colorBar.visible);
  // Asked for on a tab whose feature has no layer, the bar hides.
  colorBar.ShowBar(true);
  bar.currentFeature = 8;
  bar.controllerHost.ShowColorBar();
  EXPECT_FALSE(colorBar.visible);
}

namespace {

// The middle of a short stroke of the brush engine as it stands, on white.
Px StrokeColour() {
  auto canvas = MakeBitmap(40, 20, Px{255, 255, 255, 255});
  PointerCoords at;
  at.x = 6;
  at.y = 10;
  EXPECT_TRUE(PaintStrokeBegin(&at, canvas.get()));
  PaintStrokeMotion(PaintCoreStroke(), canvas.get(), PaintCoreOptions(), 0);
  for (at.x = 8; at.x <= 34; at.x += 2) {
    PaintSetPointer(&at);
    PaintStrokeMotion(PaintCoreStroke(), canvas.get(), PaintCoreOptions(), 0);
  }
  return PixelAt(canvas.get(), 20, 10);
}

}  // namespace

TEST_F(ColorBarTest, OnThePaintingTabsOfLipsAndBlushASwatchColoursTheNextStroke) {
  PaintCoreCreate();
  const struct {
    int tab;
    int panelTab;
    unsigned char* brushColor;
  } cases[] = {{kTabLips, 1, bar.panelSet.lipsPanel.brushColor}, {kTabBlush, 2, bar.panelSet.blushPanel.brushColor}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    bar.currentFeature = c.tab;
    bar.panelSet.lipsPanel.currentTab = c.tab == kTabLips ? c.panelTab : 0;
    bar.panelSet.blushPanel.currentTab = c.tab == kTabBlush ? c.panelTab : 0;
    const std::uint8_t green[3] = {0, 200, 0};
    PaintSetBrush(2.0, 1.0, green);  // what the tab set when it opened
    colorBar.paletteRed = {230};
    colorBar.paletteGreen = {10};
    colorBar.paletteBlue = {20};
    colorBar.ApplyPaletteColor(0, 0);
    EXPECT_EQ(c.brushColor[0], 230);
    EXPECT_EQ(c.brushColor[1], 10);
    EXPECT_EQ(c.brushColor[2], 20);
    const Px mid = StrokeColour();  // blue, green, red, alpha
    EXPECT_GT(mid[2], mid[1] + 40) << "the stroke is red, not the tab's old green";
  }
  PaintCoreDestroy();
}
