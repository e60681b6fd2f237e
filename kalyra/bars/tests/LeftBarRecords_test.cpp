// The left bar's record operations on a history list without a window, with the texts of a
// language file in a program folder of the test's own: strengths given to a feature's records,
// a record chosen by name, a palette click keeping the record's strength, and the brow rebuild.
#include <gtest/gtest.h>

#include <filesystem>

#include "kalyra/bars/tests/RecordListFixture.h"
#include "kalyra/panels/CChildDlgMeiMao.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/ImageFiles.h"

namespace {

class LeftBarRecords : public RecordListFixture {
 protected:
  void SetUp() override {
    RecordListFixture::SetUp();
    UseProgramFolder("kalyra-records",
                     "KYBarLeftRecTip04=眼影\nKYBarLeftRecTip05=眼线\nKYBarLeftRecTip02=眉毛\nKYBarLeftTip04=腮红\n");
    UseDefaultFace(1.0);
    view.workPhoto = MakeBitmap(400, 520, Px{120, 140, 170, 255});
  }
  CChildDlgMeiMao browPanel{own.context};
};

}  // namespace

TEST_F(LeftBarRecords, FeatureStrengthGoesToThePairAndTheSelectionComesBack) {
  MakeupLayer older;
  Flat(older, L"眉毛");
  records.AddRecord(&older);
  Flat(view.eyeShadowLayer[0], L"左眼影050103");
  Flat(view.eyeShadowLayer[1], L"右眼影050103");
  records.AddRecord(&view.eyeShadowLayer[0]);
  records.AddRecord(&view.eyeShadowLayer[1]);
  records.history.selectedRecord = 2;
  bar.currentFeature = 4;
  bar.controllerHost.SelectFeatureRecord(4, 0.8);
  for (MakeupLayer& eye : view.eyeShadowLayer) {
    EXPECT_EQ(eye.strength, 80);
    EXPECT_EQ(PixelAt(eye.image.get(), 3, 2), (Px{10, 20, 30, 160}));
  }
  EXPECT_EQ(older.strength, 100);
  EXPECT_EQ(PixelAt(older.image.get(), 3, 2)[3], 200);
  EXPECT_EQ(records.history.selectedRecord, 2);
  // By name: the right record is selected and shown, the slider at its strength.
  bar.controllerHost.SelectRecordByName(L"右眼影050103");
  EXPECT_EQ(records.history.selectedRecord, 0);
  EXPECT_EQ(records.history.rows[0].expanded, 1);
  EXPECT_EQ(records.strengthSlider.GetPos(), 80);
  ResetMakeupLayer(older);
}

TEST_F(LeftBarRecords, APaletteClickKeepsTheRecordsStrength) {
  Flat(view.eyelinerLayer[0], L"左眼线");
  Flat(view.eyelinerLayer[1], L"右眼线");
  records.AddRecord(&view.eyelinerLayer[0]);
  records.AddRecord(&view.eyelinerLayer[1]);
  bar.currentFeature = 5;
  bar.controllerHost.SelectFeatureRecord(5, 0.29);
  ASSERT_EQ(view.eyelinerLayer[0].strength, 29);
  colorBar.SetPalette(5, 0);
  colorBar.ApplyPaletteColor(3, 0);  // (67, 36, 0)
  for (MakeupLayer& line : view.eyelinerLayer) {
    EXPECT_EQ(line.strength, 29);
    EXPECT_EQ(PixelAt(line.image.get(), 1, 1), (Px{0, 36, 67, 200 * 29 / 100}));
  }
}

TEST_F(LeftBarRecords, BlushStrengthIsRefreshedFromTheFullMakeupTab) {
  Flat(view.blushLayer[0], L"左腮红");
  Flat(view.blushLayer[1], L"右腮红");
  records.AddRecord(&view.blushLayer[0]);
  records.AddRecord(&view.blushLayer[1]);
  for (MakeupLayer& cheek : view.blushLayer) cheek.strength = 50;
  bar.currentFeature = 0;
  bar.viewSide.RefreshBlushStrength();
  EXPECT_EQ(bar.currentFeature, 0);
  for (MakeupLayer& cheek : view.blushLayer) EXPECT_EQ(PixelAt(cheek.image.get(), 1, 1)[3], 100);
  EXPECT_EQ(records.history.selectedRecord, -1);
}

TEST_F(LeftBarRecords, BrowsAreRebuiltTheWayTheyWereMade) {
  // The untouched photo; the working photo has been changed since.
  view.beforePhoto = MakeBitmap(400, 520, Px{90, 100, 110, 255});
  // A brow picture: red on its left half, blue on its right.
  std::filesystem::create_directories(root_ / "Shangzhuang/Meibi/png");
  auto picture = MakeBitmap(40, 10, Px{0, 0, 255, 255});
  for (int y = 0; y < 10; ++y)
    for (int x = 20; x < 40; ++x) SetPixelAt(picture.get(), x, y, Px{255, 0, 0, 255});
  ASSERT_TRUE(SaveImageFile(picture.get(), (root_ / "Shangzhuang/Meibi/png/mb01.png").string()));
  struct Case {
    const wchar_t* material;
    int browShape;  // the eyebrow panel's last thumbnail, which a preset's brows leave elsewhere
    bool picture, drawn;
  } cases[] = {{L"mb01.jpg", 0, true, false}, {L"mb01.jpg", 99, true, false}, {L"", 2, false, true},
               {L"missing.jpg", 0, false, false},
               // A stored name stepping out of the brow folder loads nothing, even where a file lies.
               {L"..\\png\\mb01.jpg", 0, false, false}};
  for (const Case& c : cases) {
    ReplaceBitmap(view.workPhoto, MakeBitmap(400, 520, Px{1, 2, 3, 255}).release());
    for (MakeupLayer& brow : view.browLayer) {
      Flat(brow, L"眉毛");
      brow.materialName = c.material;
    }
    view.browShape = c.browShape;
    browPanel.currentTab = 0;
    bar.brows.browPanel = &browPanel;
    bar.viewSide.RebuildEyebrowLayers();
    EXPECT_EQ(PixelAt(view.workPhoto.get(), 5, 5), (Px{90, 100, 110, 255})) << c.browShape;
    EXPECT_EQ(PixelAt(view.originalPhoto.get(), 5, 5), (Px{90, 100, 110, 255}));
    Gdiplus::Bitmap* left = view.browLayer[0].image.get();
    Gdiplus::Bitmap* right = view.browLayer[1].image.get();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    const int w = static_cast<int>(left->GetWidth()), h = static_cast<int>(left->GetHeight());
    const Px leftEdge = PixelAt(left, 1, h / 2), mirroredEdge = PixelAt(right, static_cast<int>(right->GetWidth()) - 2, h / 2);
    if (c.picture) {
      EXPECT_GT(leftEdge[2], 200);
      EXPECT_GT(mirroredEdge[2], 200);  // the right brow is the picture's mirror
      EXPECT_GT(PixelAt(left, w - 2, h / 2)[0], 200);
    } else if (!c.drawn) {
      EXPECT_EQ(CountAlpha(left), 0);  // a picture that cannot be loaded leaves the brow empty
    } else {
      EXPECT_GT(CountAlpha(left), 0);  // drawn again over the photo's own brow
      EXPECT_LT(leftEdge[2], 200);
    }
    for (MakeupLayer& brow : view.browLayer) EXPECT_EQ(PixelAt(brow.sourceImage.get(), 1, 1), PixelAt(brow.image.get(), 1, 1));
  }
}

TEST_F(LeftBarRecords, TheClearButtonTakesAllMakeupOffThePhoto) {
  const Px clean{90, 100, 110, 255}, baked{1, 2, 3, 255};
  view.beforePhoto = MakeBitmap(400, 520, clean);
  // Brows covered with skin and lenses blended in: the working photos hold makeup of their own.
  ReplaceBitmap(view.workPhoto, MakeBitmap(400, 520, baked).release());
  view.originalPhoto = MakeBitmap(400, 520, baked);
  view.workPhotoCopy = MakeBitmap(400, 520, baked);
  view.makeupOverlay = MakeBitmap(400, 520, Px{9, 9, 9, 200});
  view.makeupOverlayFull = MakeBitmap(400, 520, Px{9, 9, 9, 255});
  view.editOverlay = MakeBitmap(400, 520, Px{9, 9, 9, 255});
  browPanel.leftBrowCovered = browPanel.rightBrowCovered = 1;
  bar.brows.browPanel = &browPanel;
  // Some slots have records, some have none (a record deleted, a second powder layer, a custom
  // eye-shadow shape): all go.
  MakeupLayer* listed[] = {&view.browLayer[0], &view.browLayer[1], &view.eyelinerLayer[0]};
  for (MakeupLayer* l : listed) {
    Flat(*l, L"眉毛");
    records.AddRecord(l);
  }
  MakeupLayer* unlisted[] = {&view.eyelinerLayer[1], &view.lensLayer[0], &view.powderLayer2[5],
                             &view.eyeShadowMaskLayer[1], &view.lipLinerLayer, &view.foundationLayer};
  for (MakeupLayer* l : unlisted) Flat(*l, L"");
  Flat(view.lipShapeLayer, L"");
  records.clearButton.rect = CRect(60, 0, 160, 24);
  records.mousePoint = CPoint(70, 10);
  records.OnLButtonDown(MK_LBUTTON, CPoint(70, 10));

  EXPECT_TRUE(records.history.visibleRecords.empty());
  for (MakeupLayer* l : listed) EXPECT_EQ(l->image, nullptr);
  for (MakeupLayer* l : unlisted) EXPECT_EQ(l->image, nullptr);
  EXPECT_NE(view.lipShapeLayer.image, nullptr) << "the lip shape is not makeup";
  for (Gdiplus::Bitmap* photo : {view.workPhoto.get(), view.originalPhoto.get()}) {
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(PixelAt(photo, 200, 100), clean);
  }
  EXPECT_NE(view.workPhoto, view.beforePhoto);
  EXPECT_EQ(view.workPhotoCopy, nullptr) << "the lenses would bring the old photo back";
  ASSERT_NE(view.makeupOverlay.get(), nullptr);
  EXPECT_EQ(view.makeupOverlay->GetWidth(), 400u);
  EXPECT_EQ(CountAlpha(view.makeupOverlay.get()), 0);
  EXPECT_EQ(CountAlpha(view.editOverlay.get()), 0);
  EXPECT_EQ(view.makeupOverlayFull, nullptr);
  EXPECT_EQ(browPanel.leftBrowCovered + browPanel.rightBrowCovered, 0) << "the photo's own brows are back";
  bar.brows.browPanel = nullptr;
}

TEST_F(LeftBarRecords, ClearedPaintAndCreasesStayGoneAtTheNextMakeupStep) {
  view.beforePhoto = MakeBitmap(400, 520, Px{90, 100, 110, 255});
  view.panelLink = &bar.viewSide;
  bar.panelSet.eyeShadowPanel.currentTab = 2;  // the painted sets are drawn on their brush tabs
  bar.panelSet.lipsPanel.currentTab = 1;
  bar.panelSet.blushPanel.currentTab = 2;
  // Strokes at (50, 60) and (150, 160): in a painted set the current opening's and an earlier
  // opening's, else the two creases.
  auto strokeAt = [](int w, int h, int x, int y) {
    Gdiplus::Bitmap* b = MakeBitmap(w, h, Px{0, 0, 0, 0}).release();
    for (int dy = 0; dy < 10; ++dy)
      for (int dx = 0; dx < 10; ++dx) SetPixelAt(b, x + dx, y + dy, Px{0, 0, 255, 255});
    return b;
  };
  const struct {
    const char* what;
    PaintedLayerSet MakeupSlots::*set;  // null: the double-eyelid creases
  } cases[] = {{"hair", &MakeupSlots::hairPaint},
               {"eye shadow", &MakeupSlots::eyeShadowPaint},
               {"lips", &MakeupSlots::lipsPaint},
               {"blush", &MakeupSlots::blushPaint},
               {"creases", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReplaceBitmap(view.workPhoto, MakeBitmap(400, 520, Px{1, 2, 3, 255}).release());
    if (c.set) {
      PaintedLayerSet& set = view.Document().*c.set;
      ReplaceBitmap(set.layer, strokeAt(400, 520, 50, 60));
      set.committedLayers.emplace_back(strokeAt(400, 520, 150, 160));
      set.committedCopies.emplace_back(strokeAt(400, 520, 150, 160));
      set.present = 1;
    } else {
      for (int i = 0; i < 2; ++i) {
        ReplaceBitmap(view.eyelidLayer[i], strokeAt(10, 10, 0, 0));
        ReplaceBitmap(view.eyelidSource[i], strokeAt(10, 10, 0, 0));
        view.eyelidLayerVisible[i] = 1;
      }
      view.eyelidLayerRect[0] = CRect(50, 60, 60, 70);
      view.eyelidLayerRect[1] = CRect(150, 160, 160, 170);
      bar.panelSet.eyelidPanel.firstEyelidPoints[0] = POINT{55, 62};
      bar.panelSet.eyelidPanel.pointCount = 1;
    }
    view.ComposeMakeupLayers();
    ASSERT_EQ(PixelAt(view.makeupOverlay.get(), 55, 65)[3], 255) << "drawn before the clear";
    ASSERT_EQ(PixelAt(view.makeupOverlay.get(), 155, 165)[3], 255);

    records.ClearAllMakeup();
    Flat(view.foundationLayer, L"");  // the next step: a foundation in the corner
    view.foundationOrigin = POINT{300, 400};
    view.ComposeMakeupLayers();
    EXPECT_GT(PixelAt(view.makeupOverlay.get(), 302, 401)[3], 0) << "the new step is drawn";
    EXPECT_EQ(PixelAt(view.makeupOverlay.get(), 55, 65)[3], 0) << "the cleared stroke came back";
    EXPECT_EQ(PixelAt(view.makeupOverlay.get(), 155, 165)[3], 0) << "the earlier stroke came back";
    // Kept points would draw the old creases again at the next drag of one of them.
    EXPECT_EQ(bar.panelSet.eyelidPanel.pointCount, 0);
    EXPECT_EQ(bar.panelSet.eyelidPanel.firstEyelidPoints[0].x, -1);
    ResetMakeupLayer(view.foundationLayer);
  }
  view.panelLink = nullptr;
}
