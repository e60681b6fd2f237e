// The left bar's eye-template and lens controllers on a material library of the test's own: where
// the templates land, the colour-part markers, the right eye as the exact mirror, the lens size,
// place and cut-out, grey and hue lens colours, and templates that do not load.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "kalyra/bars/EyeTemplates.h"
#include "kalyra/bars/tests/RecordListFixture.h"
#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/ImageFiles.h"
#include "platform/gdiplus/Region.h"

namespace {

const Px kPhoto{120, 140, 170, 255};

// Pixel (x, y) of b equals pixel (w - 1 - x, y) of a, over the whole picture.
bool IsMirror(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
  if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return false;
  const int w = static_cast<int>(a->GetWidth()), h = static_cast<int>(a->GetHeight());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (PixelAt(a, x, y) != PixelAt(b, w - 1 - x, y)) return false;
  return true;
}

class EyeTemplates : public RecordListFixture {
 protected:
  void SetUp() override {
    RecordListFixture::SetUp();
    // A program folder whose own path holds the library's folder words and markers: they must
    // play no part.
    UseProgramFolder("kalyra-eyes",
                     "KYBarLeftRecTip03=美瞳\nKYBarLeftRecTip04=眼影\nKYBarLeftRecTip05=眼线\n"
                     "KYBarLeftRecTip06=睫毛\nKYBarLeftTip22=左眼睫毛--\nKYBarLeftTip23=右眼睫毛--\n"
                     "KYBarLeftTip24=左眼眼线--\nKYBarLeftTip25=右眼眼线--\nKYBarLeftTip26=左眼眼影--\n"
                     "KYBarLeftTip27=右眼眼影--\nKYBarLeftTip28=左眼美瞳--\nKYBarLeftTip29=右眼美瞳--\n",
                     600, std::filesystem::path("my-t-dan-") / "Yanying" / "Yanxian" / "Jiemaogao" / "Tongkong");
    UseDefaultFace(1.0);
    view.workPhoto = MakeBitmap(400, 520, kPhoto);
    bar.window.lensSizeSlider.SetRange(10, 190, FALSE);
    bar.window.lensSizeSlider.SetPos(100);
  }
  // A picture written below the material library; `paint` may change it first.
  void Write(const std::string& relative, int w, int h, const Px& fill,
             void (*paint)(Gdiplus::Bitmap*) = nullptr) {
    auto b = MakeBitmap(w, h, fill);
    if (paint) paint(b.get());
    std::filesystem::create_directories((root_ / relative).parent_path());
    ASSERT_TRUE(SaveImageFile(b.get(), (root_ / relative).string()));
  }
  CString Path(const wchar_t* relative) const { return AppFolderPath + relative; }
  int Rows() const { return static_cast<int>(records.history.visibleRecords.size()); }
};

// A left-heavy picture: its mirror differs from it, so a wrong mirror shows.
void LeftBlock(Gdiplus::Bitmap* b) {
  const int w = static_cast<int>(b->GetWidth()), h = static_cast<int>(b->GetHeight());
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 3; ++x) SetPixelAt(b, x, y, Px{0, 0, 255, 255});
}

}  // namespace

TEST(EyeTemplateRules, ColourPartsFollowTheMarkersBelowTheLibraryOnly) {
  struct Case {
    const wchar_t* path;
    int previous, parts;
  } cases[] = {
      {L"C:\\K\\Shangzhuang\\Yanying\\dan-01.jpg", 0, 1},
      {L"C:\\K\\Shangzhuang\\Yanying\\ys-d-02.jpg", 0, 2},
      {L"C:\\K\\Shangzhuang\\Yanying\\ys-t-07.jpg", 0, 3},
      {L"C:\\K\\Shangzhuang\\Yanying\\zgdan-t-01.jpg", 0, 3},  // the later marker wins
      {L"C:\\K\\Shangzhuang\\Yanying\\zgduo-d-09.jpg", 1, 2},
      {L"C:\\K\\Shangzhuang\\Yanying\\plain.jpg", 2, 2},        // none: the previous count stays
      {L"C:\\K\\Shangzhuang\\Yanying\\DAN-01.jpg", 0, 0},       // case-sensitive
      {L"C:\\my-t-folder\\Shangzhuang\\Yanying\\dan-01.jpg", 0, 1},  // the program folder plays no part
  };
  for (const Case& c : cases) EXPECT_EQ(EyeShadowPartCount(c.path, c.previous), c.parts) << c.previous << ' ' << c.parts;
}

TEST(EyeTemplateRules, LensRadiusPlaceAndCutOut) {
  const std::pair<int, int> radii[] = {{10, 1}, {100, 10}, {109, 10}, {190, 19}, {0, 1}, {500, 19}};
  for (auto [position, r] : radii) EXPECT_EQ(LensRadius(position), r) << position;
  EXPECT_EQ(LensPlaceFor(0, POINT{0, 0}).centre.x, 48);
  EXPECT_EQ(LensPlaceFor(1, POINT{1, 1}).centre.x, 25);
  EXPECT_EQ(LensPlaceFor(1, POINT{1, 1}).centre.y, 27);

  auto lens = MakeBitmap(64, 64, Px{200, 60, 20, 255});
  struct Case {
    int which;
    POINT offset;
    POINT inside, outside;  // template units
  } cases[] = {{0, {0, 0}, {48, 27}, {48, 18}}, {0, {0, 0}, {40, 27}, {30, 33}}, {1, {1, 1}, {25, 27}, {25, 37}}};
  for (const Case& c : cases) {
    std::unique_ptr<Gdiplus::Bitmap> slot(DrawLensSlot(lens.get(), 10, LensPlaceFor(c.which, c.offset)));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetWidth(), 71u);
    EXPECT_EQ(slot->GetHeight(), 47u);
    EXPECT_EQ(PixelAt(slot.get(), c.inside.x, c.inside.y), (Px{200, 60, 20, 255})) << c.which;
    EXPECT_EQ(PixelAt(slot.get(), c.outside.x, c.outside.y)[3], 0) << c.which;
    // Nothing outside the 20 x 20 square of the lens.
    EXPECT_EQ(PixelAt(slot.get(), LensPlaceFor(c.which, c.offset).centre.x - 11, LensPlaceFor(c.which, c.offset).centre.y)[3], 0);
  }
  // A lens moved off the opening is cut away whole.
  std::unique_ptr<Gdiplus::Bitmap> gone(DrawLensSlot(lens.get(), 10, LensPlaceFor(0, POINT{30, 0})));
  EXPECT_EQ(CountAlpha(gone.get()), 0);
  EXPECT_EQ(DrawLensSlot(nullptr, 10, LensPlaceFor(0, POINT{})), nullptr);
}

TEST(EyeTemplateRules, GreyShiftsTheLensAndAHueColorizesIt) {
  auto slot = MakeBitmap(71, 47, Px{200, 60, 20, 255});  // a blue lens
  SetPixelAt(slot.get(), 3, 3, Px{0, 0, 0, 0});
  std::unique_ptr<Gdiplus::Bitmap> grey(ColourLensSlot(slot.get(), RGB(128, 128, 128)));
  const Px g = PixelAt(grey.get(), 35, 20);
  EXPECT_EQ(g, (Px{128, 128, 128, 255}));  // a flat lens shifted onto the grey
  std::unique_ptr<Gdiplus::Bitmap> green(ColourLensSlot(slot.get(), RGB(0, 200, 0)));
  const Px c = PixelAt(green.get(), 35, 20);
  EXPECT_GT(c[1], c[0]);
  EXPECT_GT(c[1], c[2]);
  EXPECT_EQ(c[3], 255);
  EXPECT_EQ(PixelAt(green.get(), 3, 3)[3], 0);  // alpha kept
  EXPECT_EQ(PixelAt(slot.get(), 35, 20), (Px{200, 60, 20, 255}));  // the input stays
}

TEST_F(EyeTemplates, EyeShadowLandsOnBothEyeBoxesMirrored) {
  Write("Shangzhuang/Yanying/png/ys-d-02-1.png", 142, 94, Px{0, 0, 0, 0}, LeftBlock);
  Write("Shangzhuang/Yanying/png/ys-d-02-2.png", 71, 47, Px{0, 200, 0, 60});
  bar.currentFeature = kTabEyeShadow;
  bar.eyeShadow.ApplyEyeShadowTemplateByName(Path(L"Shangzhuang\\Yanying\\ys-d-02.jpg"), L"050202");
  MakeupLayer* eye = view.eyeShadowLayer;
  ASSERT_NE(eye[0].image, nullptr);
  EXPECT_EQ(eye[0].image->GetWidth(), 71u);  // parts of any size fill the 71 x 47 template
  EXPECT_EQ(eye[0].image->GetHeight(), 47u);
  EXPECT_TRUE(IsMirror(eye[0].sourceImage.get(), eye[1].sourceImage.get()));
  EXPECT_EQ(eye[0].partCount, 2);
  EXPECT_EQ(colorBar.colorCount, 2);
  EXPECT_EQ(eye[0].materialName, CString(L"ys-d-02.jpg"));
  EXPECT_EQ(eye[0].name, CString(L"左眼眼影--050202"));
  EXPECT_EQ(eye[1].name, CString(L"右眼眼影--050202"));
  // Boxes from the control points: a unit is eye width / 36 across and eye height / 16 down; the
  // left box starts 26 units left of point 9 and 19 above point 15, the right 4 left of point 17
  // and 18 above point 23.
  const auto& cp = view.controlPoints;
  const double lx = (cp[13].x - cp[9].x) / 36.0, ly = (cp[11].y - cp[15].y) / 16.0;
  const double rx = (cp[21].x - cp[17].x) / 36.0, ry = (cp[19].y - cp[23].y) / 16.0;
  const RECT left{static_cast<int>(cp[9].x - 26 * lx), static_cast<int>(cp[15].y - 19 * ly), 0, 0};
  const RECT right{static_cast<int>(cp[17].x - 4 * rx), static_cast<int>(cp[23].y - 18 * ry), 0, 0};
  EXPECT_EQ(eye[0].rect.left, left.left);
  EXPECT_EQ(eye[0].rect.top, left.top);
  EXPECT_EQ(eye[0].rect.right, left.left + static_cast<int>(71 * lx));
  EXPECT_EQ(eye[0].rect.bottom, left.top + static_cast<int>(47 * ly));
  EXPECT_EQ(eye[1].rect.left, right.left);
  EXPECT_EQ(eye[1].rect.top, right.top);
  EXPECT_EQ(eye[1].rect.right, right.left + static_cast<int>(71 * rx));
  // The eye sits inside its box: the eye corners 26..62 units across, the lids 19..35 down.
  EXPECT_LT(eye[0].rect.left, cp[9].x);
  EXPECT_GT(eye[0].rect.right, cp[13].x);
  EXPECT_LT(eye[1].rect.left, cp[17].x);
  EXPECT_GT(eye[1].rect.right, cp[21].x);
  // Regions: the eye outlines.
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(eye[i].region, nullptr);
    const POINT mid{(cp[9 + 8 * i].x + cp[13 + 8 * i].x) / 2, (cp[11 + 8 * i].y + cp[15 + 8 * i].y) / 2};
    EXPECT_TRUE(eye[i].region->IsVisible(mid.x, mid.y));
    EXPECT_FALSE(eye[i].region->IsVisible(mid.x, mid.y - 40));
  }
  // Listed once at strength 80; a second template replaces the pictures only.
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(eye[0].strength, 80);
  EXPECT_EQ(eye[1].strength, 80);
  Write("Shangzhuang/Yanying/png/dan-03-1.png", 71, 47, Px{0, 0, 200, 255});
  bar.eyeShadow.ApplyEyeShadowTemplateByName(Path(L"Shangzhuang\\Yanying\\dan-03.jpg"), L"050103");
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(eye[0].partCount, 1);
  EXPECT_EQ(eye[0].partImages[1], nullptr);
  EXPECT_EQ(eye[1].name, CString(L"右眼眼影--050103"));
  EXPECT_EQ(eye[1].strength, 80);
  EXPECT_TRUE(IsMirror(eye[0].sourceImage.get(), eye[1].sourceImage.get()));
  // A template none of whose parts load changes nothing.
  Gdiplus::Bitmap* kept = eye[0].image.get();
  bar.eyeShadow.ApplyEyeShadowTemplateByName(Path(L"Shangzhuang\\Yanying\\ys-t-99.jpg"), L"050399");
  EXPECT_EQ(eye[0].image.get(), kept);
  EXPECT_EQ(eye[0].partCount, 1);
  EXPECT_EQ(eye[1].name, CString(L"右眼眼影--050103"));
  EXPECT_EQ(Rows(), 2);
  // After an undo the undone records go and the slots are listed again as new rows.
  ASSERT_TRUE(records.history.Undo(own.context.TextLookup()));
  ASSERT_GT(records.history.UndoneCount(), 0);
  bar.eyeShadow.ApplyEyeShadowTemplateByName(Path(L"Shangzhuang\\Yanying\\dan-03.jpg"), L"050103");
  EXPECT_EQ(records.history.UndoneCount(), 0);
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(records.history.visibleRecords[0], &eye[1]);
  EXPECT_EQ(records.history.visibleRecords[1], &eye[0]);
}

TEST_F(EyeTemplates, EyeShadowIndexTakesTheNumberOfThePanelShowingIt) {
  Write("Shangzhuang/Yanying/png/dan-01-1.png", 71, 47, Px{0, 0, 200, 255});
  CChildDlgYanXian standIn{own.context};  // any feature panel registered for the eye-shadow tab
  standIn.grid.materialNumbers = {L"050101", L"050102"};
  bar.panelSet.panelWindows[kTabEyeShadow] = &standIn;
  bar.panelHost.ApplyTemplate(FeatureKind::EyeShadow, Path(L"Shangzhuang\\Yanying\\dan-01.jpg"), 1);
  EXPECT_EQ(view.eyeShadowLayer[0].name, CString(L"左眼眼影--050102"));
  bar.panelHost.ApplyTemplate(FeatureKind::EyeShadow, Path(L"Shangzhuang\\Yanying\\dan-01.jpg"), 7);  // no such entry
  EXPECT_EQ(view.eyeShadowLayer[0].name, CString(L"左眼眼影--"));
  bar.panelSet.panelWindows[kTabEyeShadow] = nullptr;
}

TEST_F(EyeTemplates, EyelinerAndLashesStackTheirPicturesAndMirrorThem) {
  struct Case {
    int feature;
    const char* folder;
    const wchar_t* thumbnail;
    MakeupLayer* pair;
    StackedPictures* stack;
    const wchar_t* leftName;
  } cases[] = {{kTabEyeliner, "Shangzhuang/Yanxian/LayerYanXian/yanxian01-", L"Shangzhuang\\Yanxian\\yanxian01-l.jpg",
                view.eyelinerLayer, &bar.panelSet.eyelinerPanel, L"左眼眼线--060101"},
               {kTabEyelashes, "Shangzhuang/Jiemaogao/LayerJieMao/jiemao01-", L"Shangzhuang\\Jiemaogao\\jiemao01-l.jpg",
                view.eyelashLayer, &bar.panelSet.eyelashPanel, L"左眼睫毛--070101"}};
  for (const Case& c : cases) {
    // Four stack pictures, each marking its own column, so the composite tells which were drawn.
    for (int n = 1; n <= 4; ++n) {
      auto b = MakeBitmap(90, 60, Px{0, 0, 0, 0});
      for (int y = 0; y < 20; ++y) SetPixelAt(b.get(), 10 * n, y, Px{0, 0, 250, 255});
      std::filesystem::create_directories((root_ / c.folder).parent_path());
      ASSERT_TRUE(SaveImageFile(b.get(), (root_ / (std::string(c.folder) + std::to_string(n) + "-l.png")).string()));
    }
    bar.currentFeature = c.feature;
    const int rowsBefore = Rows();
    c.stack->layerCount = 2;
    CFeaturePanel& panel = c.feature == kTabEyeliner ? static_cast<CFeaturePanel&>(bar.panelSet.eyelinerPanel) : bar.panelSet.eyelashPanel;
    panel.grid.materialNumbers = {L"0x0107"};
    bar.panelHost.ApplyTemplate(static_cast<FeatureKind>(c.feature), Path(c.thumbnail),
                      0);  // a click on the panel's first thumbnail
    EXPECT_EQ(c.pair[1].name.Right(6), CString(L"0x0107"));
    bar.panelHost.ApplyTemplate(static_cast<FeatureKind>(c.feature), Path(L"Shangzhuang\\Nothing\\none-l.jpg"),
                      0);  // does not load: unchanged
    EXPECT_EQ(c.pair[1].name.Right(6), CString(L"0x0107"));
    if (c.feature == kTabEyeliner)
      bar.linerLash.ApplyEyelinerTemplateByName(Path(c.thumbnail), L"060101");
    else
      bar.linerLash.ApplyEyelashTemplateByName(Path(c.thumbnail), L"070101");
    MakeupLayer* pair = c.pair;
    ASSERT_NE(pair[0].image, nullptr);
    EXPECT_EQ(Rows(), rowsBefore + 2);
    EXPECT_EQ(pair[0].name, CString(c.leftName));
    EXPECT_EQ(pair[0].image->GetWidth(), 90u);  // the first stack picture's size
    EXPECT_EQ(PixelAt(pair[0].sourceImage.get(), 10, 5)[3], 255);
    EXPECT_EQ(PixelAt(pair[0].sourceImage.get(), 20, 5)[3], 255);
    EXPECT_EQ(PixelAt(pair[0].sourceImage.get(), 30, 5)[3], 0);  // only the first two of four
    for (int n = 0; n < 4; ++n) EXPECT_NE(c.stack->layerSources[n], nullptr);
    EXPECT_TRUE(IsMirror(pair[0].sourceImage.get(), pair[1].sourceImage.get()));
    EXPECT_EQ(pair[0].strength, 80);
    EXPECT_EQ(pair[0].colors[0], colorBar.CurrentColor(0));
    EXPECT_EQ(pair[1].colors[0], colorBar.CurrentColor(0));
    // Once recoloured, a new template is painted in the first current colour, alpha kept.
    pair[0].colorChanged = 1;
    colorBar.currentRed[0] = 10;
    colorBar.currentGreen[0] = 20;
    colorBar.currentBlue[0] = 30;
    colorBar.visible = true;  // shown: the palette is not set again
    if (c.feature == kTabEyeliner)
      bar.linerLash.ApplyEyelinerTemplateByName(Path(c.thumbnail), L"060101");
    else
      bar.linerLash.ApplyEyelashTemplateByName(Path(c.thumbnail), L"070101");
    EXPECT_EQ(PixelAt(pair[0].sourceImage.get(), 20, 5), (Px{30, 20, 10, 255}));
    EXPECT_EQ(PixelAt(pair[1].sourceImage.get(), 89 - 20, 5), (Px{30, 20, 10, 255}));
    EXPECT_EQ(Rows(), rowsBefore + 2);
    colorBar.visible = false;
  }
}

TEST_F(EyeTemplates, LensesAreDrawnPerEyeNudgedAndKeptOutOfThePhoto) {
  Write("Shangzhuang/Tongkong/lens05.png", 80, 80, Px{200, 60, 20, 255});
  bar.currentFeature = kTabPupils;
  bar.lenses.ApplyPupilTemplateByName(Path(L"Shangzhuang\\Tongkong\\lens05.png"), L"040105");
  MakeupLayer* lens = view.lensLayer;
  ASSERT_NE(lens[0].image, nullptr);
  ASSERT_NE(lens[1].image, nullptr);
  EXPECT_EQ(lens[0].image->GetWidth(), 71u);
  EXPECT_EQ(PixelAt(lens[0].image.get(), 48, 26)[3], 255 * 80 / 100);
  EXPECT_EQ(lens[0].name, CString(L"左眼美瞳--040105"));
  EXPECT_EQ(lens[1].name, CString(L"右眼美瞳--040105"));
  EXPECT_EQ(lens[1].materialName, CString(L"lens05.png"));  // a project's lens keeps its name
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(lens[0].strength, 80);
  EXPECT_EQ(lens[1].strength, 80);
  // After a new photo the right lens sits one unit right and down: no mirror of the left.
  EXPECT_EQ(PixelAt(lens[0].sourceImage.get(), 38, 26)[3], 255);
  EXPECT_EQ(PixelAt(lens[1].sourceImage.get(), 34, 27)[3], 255);
  EXPECT_EQ(PixelAt(lens[1].sourceImage.get(), 14, 27)[3], 0);  // r = 10 around x 25
  EXPECT_FALSE(IsMirror(lens[0].sourceImage.get(), lens[1].sourceImage.get()));
  // The lens is drawn by the view over the photo, never into it.
  EXPECT_EQ(PixelAt(view.workPhoto.get(), 150, 200), kPhoto);
  EXPECT_EQ(AllPixels(view.workPhoto.get()), AllPixels(MakeBitmap(400, 520, kPhoto).get()));

  // Nudges move the chosen lens; the records keep their strength and the selection stays.
  records.history.selectedRecord = 1;
  bar.lenses.lensSide = 1;
  for (int i = 0; i < 30; ++i) bar.lenses.NudgeLens(2);
  EXPECT_EQ(bar.lenses.leftLensOffset.x, 30);
  EXPECT_EQ(CountAlpha(lens[0].sourceImage.get()), 0);  // off the opening: cut away whole
  for (int i = 0; i < 30; ++i) bar.lenses.NudgeLens(0);
  EXPECT_GT(CountAlpha(lens[0].sourceImage.get()), 100);  // back again
  bar.lenses.NudgeLens(7);
  EXPECT_EQ(bar.lenses.leftLensOffset.x, 0);
  EXPECT_EQ(bar.lenses.leftLensOffset.y, 0);
  bar.lenses.lensSide = 2;
  bar.lenses.NudgeLens(3);
  EXPECT_EQ(bar.lenses.rightLensOffset.y, 2);
  EXPECT_EQ(lens[0].strength, 80);
  EXPECT_EQ(lens[1].strength, 80);
  EXPECT_EQ(records.history.selectedRecord, 1);
  EXPECT_EQ(PixelAt(lens[0].image.get(), 48, 26)[3], 255 * 80 / 100);  // the strength survives a nudge
  EXPECT_EQ(lens[1].name, CString(L"右眼美瞳--040105"));  // redraws keep the names

  // Colours only once a palette colour was applied; grey shifts, a hue colorizes.
  lens[0].colors[0] = RGB(0, 200, 0);
  bar.lenses.DrawPupilLenses(bar.lenses.lensTemplate.get(), -1);
  EXPECT_EQ(PixelAt(lens[0].image.get(), 48, 26), (Px{200, 60, 20, 255}));
  colorBar.colorApplied = 1;
  bar.lenses.DrawPupilLenses(bar.lenses.lensTemplate.get(), -1);
  const Px green = PixelAt(lens[1].image.get(), 25, 28);
  EXPECT_GT(green[1], green[0]);
  lens[0].colors[0] = RGB(90, 90, 90);
  bar.lenses.DrawPupilLenses(bar.lenses.lensTemplate.get(), -1);
  EXPECT_EQ(PixelAt(lens[0].image.get(), 48, 26), (Px{90, 90, 90, 255}));
  EXPECT_EQ(PixelAt(lens[1].image.get(), 25, 28), (Px{90, 90, 90, 255}));

  // A lens picture that does not load changes nothing.
  Gdiplus::Bitmap* kept = bar.lenses.lensTemplate.get();
  bar.lenses.ApplyPupilTemplateByName(Path(L"Shangzhuang\\Tongkong\\missing.png"), L"040199");
  EXPECT_EQ(bar.lenses.lensTemplate.get(), kept);
  EXPECT_EQ(lens[0].name, CString(L"左眼美瞳--040105"));
}

TEST_F(EyeTemplates, ABlendModeChangeRedrawsTheLensesWithoutTouchingThePhoto) {
  Write("Shangzhuang/Tongkong/lens01.png", 40, 40, Px{200, 60, 20, 255});
  bar.currentFeature = kTabPupils;
  bar.lenses.ApplyPupilTemplateByName(Path(L"Shangzhuang\\Tongkong\\lens01.png"), L"040101");
  ASSERT_NE(view.lensLayer[0].image, nullptr);
  bar.panelSet.stylePanel.host = &bar.panelHost;
  bar.panelSet.stylePanel.OnSelchangeBlendMode(1);
  EXPECT_EQ(bar.panelSet.stylePanel.lensBlendMode, BlendMode::Color);
  EXPECT_EQ(AllPixels(view.workPhoto.get()), AllPixels(MakeBitmap(400, 520, kPhoto).get()));
  EXPECT_EQ(view.lensLayer[0].strength, 80);
  EXPECT_EQ(PixelAt(view.lensLayer[0].image.get(), 48, 26)[3], 255 * 80 / 100);
  EXPECT_EQ(PixelAt(view.lensLayer[1].image.get(), 25, 27)[3], 255 * 80 / 100);
}

namespace {

// Eyes drawn into the photo at the default face's eye points: white between the lids, a dark
// iris of radius 9 centred at iris[which], which need not be the middle of the eye's points.
void DrawEyes(Gdiplus::Bitmap* photo, const ControlPointSet& cp, const POINT iris[2]) {
  PackedPixels p;
  ASSERT_TRUE(ReadPixels(photo, p));
  for (int which = 0; which < 2; ++which) {
    const POINT* e = &cp[which == 0 ? 9 : 17];
    for (int y = 150; y < 250; ++y)
      for (int x = 100; x < 300; ++x) {
        bool in = false;
        for (int i = 0, j = 7; i < 8; j = i++)
          if ((e[i].y > y) != (e[j].y > y) && x < (e[j].x - e[i].x) * (y - e[i].y) / double(e[j].y - e[i].y) + e[i].x)
            in = !in;
        if (!in) continue;
        const int dx = x - iris[which].x, dy = y - iris[which].y;
        const BYTE v = dx * dx + dy * dy <= 81 ? 60 : 228;
        BYTE* q = p.At(x, y);
        q[0] = q[1] = q[2] = v;
      }
  }
  ASSERT_TRUE(WritePixels(photo, p));
}

}  // namespace

TEST_F(EyeTemplates, LensesSitOnTheIrisesOfThePhotoAtTheirSize) {
  // Both irises lie aside of where the eye template puts its lens (the eye's points say nothing
  // of where the eye looks).
  const POINT iris[2] = {{150, 199}, {258, 195}};
  DrawEyes(view.workPhoto.get(), view.controlPoints, iris);
  const POINT pivot[2]{};
  const double angle[2]{};
  const EyeGeometry g = ComputeEyeGeometry(view.controlPoints.data(), pivot, angle);
  const POINT offset[2] = {{0, 0}, {1, 1}};
  for (int which = 0; which < 2; ++which) {
    const double ux = g.unit[2 * which], uy = g.unit[2 * which + 1];
    const LensFit fit = LensOnIris(view.workPhoto.get(), view.controlPoints, which, offset[which], 100);
    // An iris turned this far aside is not seen with confidence in every eye: that lens keeps the
    // template's place.
    if (!fit.onIris) {
      EXPECT_EQ(fit.place.centre.x, LensPlaceFor(which, offset[which]).centre.x) << which;
      EXPECT_EQ(fit.place.centre.y, LensPlaceFor(which, offset[which]).centre.y) << which;
      continue;
    }
    // Within 2 units (2 pixels, about 0.02 of the eye distance): the lids hide the iris's top
    // and bottom, so its height is the less certain.
    // A new photo's offsets, the right lens's (1, 1) among them, leave each lens on its iris.
    EXPECT_NEAR(fit.place.centre.x, (iris[which].x - g.box[which].x) / ux, 2.0) << which;
    EXPECT_NEAR(fit.place.centre.y, (iris[which].y - g.box[which].y) / uy, 2.0) << which;
    const IrisDisc found = FindIrisInPhoto(view.workPhoto.get(), &view.controlPoints[which == 0 ? 9 : 17],
                                           EyeDistance(&view.controlPoints[9], &view.controlPoints[17]));
    ASSERT_TRUE(found.found);
    EXPECT_EQ(fit.place.centre.x, std::lround((found.x - g.box[which].x) / ux)) << which;
    EXPECT_EQ(fit.place.centre.y, std::lround((found.y - g.box[which].y) / uy)) << which;
    // A nudge moves the lens from there.
    const LensFit nudged = LensOnIris(view.workPhoto.get(), view.controlPoints, which,
                                      POINT{offset[which].x - 2, offset[which].y + 1}, 100);
    EXPECT_EQ(nudged.place.centre.x, fit.place.centre.x - 2) << which;
    EXPECT_EQ(nudged.place.centre.y, fit.place.centre.y + 1) << which;
    // Round on the photo and inside the iris's rim (0.8 of its 9 pixels), in the eye's own units
    // each way.
    EXPECT_NEAR(fit.radiusX * ux, 7.2, 1.5) << which;
    EXPECT_NEAR(fit.radiusY * uy, 7.2, 1.5) << which;
    // The slider sizes the lens in percent of that.
    EXPECT_NEAR(LensOnIris(view.workPhoto.get(), view.controlPoints, which, offset[which], 150).radiusX * ux, 10.8,
                1.5);
  }
  // A flat photo has no iris: the eye template's own place and size.
  auto flat = MakeBitmap(400, 520, kPhoto);
  const LensFit plain = LensOnIris(flat.get(), view.controlPoints, 0, POINT{2, 3}, 100);
  EXPECT_EQ(plain.place.centre.x, 50);
  EXPECT_EQ(plain.place.centre.y, 29);
  EXPECT_EQ(plain.radiusX, 10);
  EXPECT_EQ(plain.radiusY, 10);
  EXPECT_EQ(LensOnIris(nullptr, view.controlPoints, 1, POINT{1, 1}, 100).place.centre.x, 25);

  // The controller draws the lens there: over the iris, no longer at the template's place.
  Write("Shangzhuang/Tongkong/lens02.png", 64, 64, Px{200, 60, 20, 255});
  bar.currentFeature = kTabPupils;
  bar.lenses.ApplyPupilTemplateByName(Path(L"Shangzhuang\\Tongkong\\lens02.png"), L"040102");
  ASSERT_NE(view.lensLayer[0].sourceImage, nullptr);
  const int irisUnitX = static_cast<int>(std::lround((iris[0].x - g.box[0].x) / g.unit[0]));
  EXPECT_EQ(PixelAt(view.lensLayer[0].sourceImage.get(), irisUnitX, 27)[3], 255);
  EXPECT_EQ(PixelAt(view.lensLayer[0].sourceImage.get(), 52, 26)[3], 0);
}
