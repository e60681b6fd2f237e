/*
 * Renders lip colour, liner, lipstick and gloss over a small made-up photo and checks the pixels,
 * rectangles and regions that come out. The fixture links frame, view, colour bar, left bar and
 * preset panel by hand; a test then sets outline, template and colour, calls RenderLips and reads
 * the view's layers and the panel's copies. Pixels are in the order blue, green, red, alpha, so
 * the colour 200, 40, 60 reads back as 60, 40, 200. Layers and gloss stay in place between
 * renders, and several tests use that to see what a later render changes. Gloss appears only after
 * the highlight pictures have been written to the test's program folder.
 */
#include "kalyra/renderer/LipRendering.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/imaging/ToneFilters.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/tests/LipHighlightFiles.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Region.h"

namespace {

namespace fs = std::filesystem;
using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

// Closed lips 80 wide and 25 high: corners (60, 80) and (140, 80).
const std::vector<POINT> kOuter = {{60, 80}, {80, 70}, {100, 72}, {120, 70}, {140, 80}, {120, 92}, {100, 95}, {80, 92}};
// Halfway between the middle points of the upper and lower edge: (72 + 95) / 2 = 83.
constexpr POINT kLipCentre{100, 83};
// Taller lips with a mouth opening in their middle.
const std::vector<POINT> kOpenOuter = {{60, 80}, {80, 60}, {100, 62}, {120, 60}, {140, 80}, {120, 104}, {100, 108}, {80, 104}};
// Same order as the outer outline: left corner, along the upper edge to the right corner, then
// back along the lower edge.
const std::vector<POINT> kInner = {{72, 82}, {86, 74}, {100, 74}, {114, 74}, {128, 82}, {114, 90}, {100, 91}, {86, 90}};
// Inside the inner outline, which runs from 74 down to 91 at x = 100.
constexpr POINT kOpening{100, 82};
// On the lower lip itself, between the inner edge at 91 and the outer edge at 108.
constexpr POINT kLowerLip{100, 99};

// The view, the bars and the lips panel of one render, on a 200 x 160 photo with shading.
class LipRender : public ::testing::Test {
 protected:
  // The links go both ways and are all set before anything renders, because the render gets its
  // photo, colour and preset state through them.
  void SetUp() override {
    frame_.view = &view_;
    view_.mainFrame = &frame_;
    frame_.barColor = &colorBar_;
    view_.colorBar = &colorBar_;
    bar_.colorBar = &colorBar_;
    bar_.kalyraView = &view_;
    bar_.mainFrame = &frame_;
    frame_.barLeft = &bar_.viewSide;
    colorBar_.leftBar = &bar_;
    bar_.presetPanel = &preset_;
    preset_.mainFrame = &frame_;
    PackedPixels p;
    p.width = 200;
    p.height = 160;
    p.bytes.resize(p.Count() * 4);
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 200; ++x) {
        BYTE* q = p.At(x, y);
        // The channels vary from pixel to pixel so that a recoloured photo can be told from a flat
        // fill. At the lip centre (100, 83) blue is 100 + 949 % 40 = 129, green 110 + 715 % 30 =
        // 135 and red 170 + 183 % 50 = 203.
        q[0] = static_cast<BYTE>(100 + (x * 7 + y * 3) % 40);
        q[1] = static_cast<BYTE>(110 + (x * 3 + y * 5) % 30);
        q[2] = static_cast<BYTE>(170 + (x + y) % 50);
        q[3] = 255;
      }
    view_.workPhoto.reset(NewBitmapFromPixels(p));
    // The outlines go straight into the layers, since these tests call the render without the
    // template press that would seed them.
    view_.lipLayer.points = kOuter;
    view_.lipLayer2.points = kInner;
    view_.lipLayer.strength = 70;
    view_.lipLayer2.strength = 70;
    SetColour(200, 40, 60);
    // Each test has a folder named after itself, so highlight pictures written by one are not
    // found by another.
    root_ = fs::path(::testing::TempDir()) /
            ("lips-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left; the test for missing highlights depends on an
    // empty folder.
    fs::remove_all(root_);
    platform::SetProgramFolderForTesting(platform::Utf8ToWide(root_.string() + "/"));
  }
  void TearDown() override {
    platform::SetProgramFolderForTesting(L"");
    fs::remove_all(root_);
  }

  // Fills slot 1 and makes it the active one, so the render takes this colour whatever the other
  // slots hold.
  void SetColour(int r, int g, int b) {
    colorBar_.activeColor = 1;
    colorBar_.currentRed[1] = static_cast<BYTE>(r);
    colorBar_.currentGreen[1] = static_cast<BYTE>(g);
    colorBar_.currentBlue[1] = static_cast<BYTE>(b);
  }

  // Four highlight files of 40 x 30: opaque-ish flat colours at alpha 200.
  void WriteHighlights() {
    // The blue value depends on the picture's number, so the highlights differ in colour, while
    // the alpha of 200 is the same for all.
    ASSERT_TRUE(WriteLipHighlights(root_, 40, 30, [](int n) { return Px{60 * n, 255, 255, 200}; }));
  }

  // Turns a photo point into a pixel of a bitmap cut to the layer's rectangle: with left and top
  // at 20, (100, 83) becomes (80, 63). It fits only bitmaps that share that rectangle.
  Px At(Gdiplus::Bitmap* b, const MakeupLayer& layer, POINT photo) {
    return PixelAt(b, photo.x - layer.rect.left, photo.y - layer.rect.top);
  }

  CMainFrame frame_;
  CKalyraView view_;
  // Declared before the bars and the preset panel, which take its context when they are built, and
  // so destroyed after them.
  OwnProgramContext own;
  CBarLeft bar_{own.context};
  CBarColor colorBar_{own.context};
  CChildDlgMouth& panel_ = bar_.panelSet.lipsPanel;
  CChildDlgFullMakeup preset_{own.context};
  fs::path root_;
};

TEST_F(LipRender, FlatTemplateFillsTheLipsAtTheLayerStrength) {
  panel_.colorStyle = 1;
  bar_.lips.RenderLips(LipKind::Color);
  const MakeupLayer& lip = view_.lipLayer;
  ASSERT_NE(lip.image, nullptr);
  // The lips span 60 to 140 and 70 to 95. The block adds 40 pixels at each side and 50 above and
  // below, which gives 20, 20, 180, 145 and still fits in the photo.
  EXPECT_EQ(lip.rect.left, 20);
  EXPECT_EQ(lip.rect.top, 20);
  EXPECT_EQ(lip.rect.right, 180);
  EXPECT_EQ(lip.rect.bottom, 145);
  // The flat template uses the layer's strength directly as alpha, so 70 comes out as 70.
  EXPECT_EQ(At(lip.image.get(), lip, kLipCentre), (Px{60, 40, 200, 70}));
  // This point is inside the block but outside the lips, where the shape must have cut the colour
  // away.
  EXPECT_EQ(At(lip.image.get(), lip, POINT{30, 30})[3], 0);
  ASSERT_NE(lip.sourceImage, nullptr);
  EXPECT_EQ(AllPixels(lip.sourceImage.get()), AllPixels(lip.image.get()));
  // The snapshot is the flat block before the shape: the colour everywhere.
  ASSERT_NE(panel_.layerImageCopies[0], nullptr);
  EXPECT_EQ(PixelAt(panel_.layerImageCopies[0].get(), 0, 0), (Px{60, 40, 200, 70}));
  EXPECT_EQ(panel_.pearlShown, 1);
  ASSERT_NE(lip.region, nullptr);
  ASSERT_NE(lip.region2, nullptr);
  ASSERT_NE(view_.lipLinerLayer.region, nullptr);
  EXPECT_TRUE(lip.region->IsVisible(100, 88));
  EXPECT_FALSE(lip.region->IsVisible(100, 100));
  EXPECT_TRUE(lip.region2->IsVisible(60, 83)) << "the edge band reaches 4 pixels off the corner";
  // The same point, 3 pixels under the mouth corner, is in the colour's edge band but not in the
  // liner's region, so the two can't stand in for each other.
  EXPECT_FALSE(view_.lipLinerLayer.region->IsVisible(60, 83));
}

TEST_F(LipRender, TextureTemplatesRecolourThePhotosOwnLips) {
  const RECT block{20, 20, 180, 145};
  // Cuts the same 160 x 125 block from the photo as the render does, so that pixels can be
  // compared one to one.
  Bmp piece(view_.workPhoto->Clone(20, 20, 160, 125, PixelFormat32bppARGB));
  Bmp greyRef(CloneWholeBitmap(piece.get()));
  // The expected grey comes from the same tone filter the textured templates are compared with,
  // and not from numbers written down here.
  ShiftColorToTarget(greyRef.get(), piece.get(), 90, 90, 90);
  const Px photo = PixelAt(piece.get(), kLipCentre.x - 20, kLipCentre.y - 20);
  const Px grey = PixelAt(greyRef.get(), kLipCentre.x - 20, kLipCentre.y - 20);

  struct Case {
    int style;
    int r, g, b;
    enum { Grey, Red, Photo, Removed } expect;
  };
  // Templates 0, 2 and 3 recolour the photo's texture, 4 keeps the photo's own colours, and -1
  // stands for no template.
  const Case cases[] = {{0, 90, 90, 90, Case::Grey},  {2, 90, 90, 90, Case::Grey}, {3, 90, 90, 90, Case::Grey},
                        {0, 200, 40, 60, Case::Red},   {2, 200, 40, 60, Case::Red}, {3, 200, 40, 60, Case::Red},
                        {4, 200, 40, 60, Case::Photo}, {-1, 200, 40, 60, Case::Removed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " colour " << c.r << "," << c.g << "," << c.b);
    panel_.colorStyle = c.style;
    SetColour(c.r, c.g, c.b);
    bar_.lips.RenderLips(LipKind::Color);
    const MakeupLayer& lip = view_.lipLayer;
    if (c.expect == Case::Removed) {
      // The case before this one left an image in the layer, so null shows that the render removes
      // an old colour and doesn't merely skip drawing.
      EXPECT_EQ(lip.image, nullptr);
      continue;
    }
    ASSERT_NE(lip.image, nullptr);
    EXPECT_EQ(lip.rect.left, block.left);
    const Px got = At(lip.image.get(), lip, kLipCentre);
    // The layer's strength is 70 here, but textured templates don't write it into the alpha as the
    // flat one does.
    EXPECT_EQ(got[3], 255) << "textured lips are opaque inside";
    EXPECT_EQ(At(lip.image.get(), lip, POINT{30, 30})[3], 0);
    const Px rgb{got[0], got[1], got[2], 0};
    if (c.expect == Case::Grey) {
      EXPECT_EQ(rgb, (Px{grey[0], grey[1], grey[2], 0}));
    }
    if (c.expect == Case::Photo) {
      EXPECT_EQ(rgb, (Px{photo[0], photo[1], photo[2], 0}));
    }
    if (c.expect == Case::Red) {
      EXPECT_GT(got[2], got[1] + 30);
      EXPECT_GT(got[2], got[0] + 30);
    }
  }
}

TEST_F(LipRender, StoredColoursReplaceTheColourBarWhileAPresetIsApplied) {
  panel_.colorStyle = 1;
  view_.lipLayer.colors[0] = RGB(10, 200, 30);
  // The colour bar still holds 200, 40, 60. With this flag on, the render takes the layer's stored
  // colour instead: RGB(10, 200, 30) reads back as 30, 200, 10.
  preset_.useStoredColors = 1;
  bar_.lips.RenderLips(LipKind::Color);
  EXPECT_EQ(At(view_.lipLayer.image.get(), view_.lipLayer, kLipCentre), (Px{30, 200, 10, 70}));
}

TEST_F(LipRender, OpenMouthLeavesTheOpeningUncoloured) {
  view_.lipLayer.points = kOpenOuter;
  panel_.useInnerOutline = 1;
  panel_.activeColorStyle = 1;
  panel_.colorStyle = 1;
  bar_.lips.RenderLips(LipKind::Color);
  const MakeupLayer& lip = view_.lipLayer;
  const MakeupLayer& open = view_.lipLayer2;
  ASSERT_NE(lip.image, nullptr);
  // With the inner outline in use the first layer still gets an image, but an empty one; the
  // colour is drawn in the second layer, so the lips aren't coloured twice.
  for (const Px& p : AllPixels(lip.image.get())) ASSERT_EQ(p[3], 0) << "the closed-mouth layer stays transparent";
  ASSERT_NE(open.image, nullptr);
  ASSERT_NE(open.region, nullptr);
  EXPECT_FALSE(open.region->IsVisible(kOpening.x, kOpening.y));
  EXPECT_EQ(At(open.image.get(), open, kLowerLip)[3], 70);
  EXPECT_EQ(At(open.image.get(), open, kOpening)[3], 0);
  ASSERT_NE(panel_.layerImageCopies[1], nullptr);
}

TEST_F(LipRender, LinerAndLipstickUseTheUnclippedPaintBlock) {
  // Lips 10 pixels below the top edge: both blocks start above the photo.
  std::vector<POINT> high = kOuter;
  // The lips now span 10 to 35, so 50 pixels of margin above put the block's top at 10 - 50 = -40.
  for (POINT& p : high) p.y -= 60;
  view_.lipLayer.points = high;
  panel_.colorStyle = 1;

  bar_.lips.RenderLips(LipKind::Liner);
  const MakeupLayer& liner = view_.lipLinerLayer;
  ASSERT_NE(liner.image, nullptr);
  EXPECT_EQ(liner.rect.left, 20);
  // The top is not clipped to the photo. Code that turns photo points into layer pixels must
  // therefore subtract a negative number: 12 - -40 = 52.
  EXPECT_EQ(liner.rect.top, -40);
  EXPECT_EQ(liner.rect.right - liner.rect.left, 160);
  EXPECT_EQ(liner.rect.bottom - liner.rect.top, 100);
  EXPECT_EQ(view_.lipLayer.image, nullptr) << "the liner never touches the colour layers";
  ASSERT_NE(panel_.layerImageCopies[2], nullptr);
  Gdiplus::Bitmap* flat = panel_.layerImageCopies[2].get();
  // The outline's upper middle point is (100, 12) after the shift. The liner is drawn there with
  // alpha 200, although the lip strength is 70.
  EXPECT_EQ(PixelAt(flat, 100 - 20, 12 - -40), (Px{60, 40, 200, 200})) << "on the upper edge";
  EXPECT_EQ(PixelAt(flat, 100 - 20, 23 - -40)[3], 0) << "inside the lips";
  ASSERT_NE(liner.sourceImage, nullptr);
  EXPECT_EQ(AllPixels(liner.sourceImage.get()), AllPixels(liner.image.get()));

  view_.lipLayer.strength = 90;
  panel_.colorStyle = 0;  // a lipstick thumbnail sets the template index
  bar_.lips.RenderLips(LipKind::Lipstick);
  const MakeupLayer& lip = view_.lipLayer;
  ASSERT_NE(lip.image, nullptr);
  EXPECT_EQ(lip.rect.top, -40);
  const Px centre = PixelAt(lip.image.get(), 100 - 20, 23 - -40);
  // The alpha follows the layer's strength of 90, with one step allowed for rounding.
  EXPECT_NEAR(centre[3], 90, 1);
  EXPECT_EQ(PixelAt(lip.image.get(), 5, 5)[3], 0);
  // Only a liner was rendered before this, and that leaves the colour layer alone, so the source
  // image is still null.
  EXPECT_EQ(lip.sourceImage, nullptr) << "lipstick leaves the source image as it was";

  bar_.lips.RenderLips(LipKind::Color);
  // The colour render clips its block to the photo: the same -40 becomes 0, while the bottom stays
  // at 35 + 50 = 85.
  EXPECT_EQ(view_.lipLayer.rect.top, 0);
  EXPECT_EQ(view_.lipLayer.rect.bottom, 35 + 50);
}

TEST_F(LipRender, PearlLayerFollowsTheGlossAndPearlSliders) {
  WriteHighlights();
  panel_.colorStyle = 1;
  // One step short of 25, so the first highlight is not complete: 24 / 25 gives 96 % and no second
  // one is started.
  panel_.pearlSlider.SetPos(24);
  panel_.pearlStrengthSlider.SetPos(50);
  bar_.lips.RenderLips(LipKind::Color);
  ASSERT_NE(view_.lipHighlight, nullptr);
  ASSERT_NE(view_.lipHighlight2, nullptr);
  EXPECT_EQ(view_.lipHighlight->GetWidth(), 160u);
  EXPECT_EQ(view_.lipHighlight->GetHeight(), 125u);
  EXPECT_EQ(panel_.highlightCount, 1);
  const MakeupLayer& lip = view_.lipLayer;
  // Cut to 100, the only highlight at 96 %, the pearl layer at 50 % of that.
  EXPECT_EQ(At(panel_.highlightSources[0].get(), lip, kLipCentre)[3], 100);
  EXPECT_EQ(At(panel_.highlightImages[0].get(), lip, kLipCentre)[3], 96);
  EXPECT_EQ(At(view_.lipHighlight2.get(), lip, kLipCentre)[3], 96);
  EXPECT_EQ(At(view_.lipHighlight.get(), lip, kLipCentre)[3], 48);
  EXPECT_EQ(At(view_.lipHighlight.get(), lip, POINT{30, 30})[3], 0) << "no gloss outside the lips";
  // The left mouth corner lies on the edge band, which is taken out of the gloss.
  EXPECT_EQ(At(view_.lipHighlight.get(), lip, POINT{60, 80})[3], 0) << "no gloss on the liner band";

  panel_.pearlSlider.SetPos(25);
  panel_.OnSliderStrength(nullptr, nullptr);
  // At 25 the first highlight is complete at 100 and the second one starts at alpha 0, so it
  // counts but doesn't show yet.
  EXPECT_EQ(panel_.highlightCount, 2);
  EXPECT_EQ(At(panel_.highlightImages[0].get(), lip, kLipCentre)[3], 100);
  EXPECT_EQ(At(panel_.highlightImages[1].get(), lip, kLipCentre)[3], 0);

  const auto lipBefore = AllPixels(lip.image.get());
  ASSERT_NE(view_.makeupOverlay.get(), nullptr);
  const Px glossy = PixelAt(view_.makeupOverlay.get(), kLipCentre.x, kLipCentre.y);
  panel_.pearlStrengthSlider.SetPos(0);
  panel_.OnSliderPearlStrength(nullptr, nullptr);
  for (const Px& p : AllPixels(view_.lipHighlight.get())) ASSERT_EQ(p[3], 0);
  // The pearl strength works on the highlight layer alone; the lip colour's own pixels must come
  // through unchanged.
  EXPECT_EQ(AllPixels(lip.image.get()), lipBefore);
  // The slider recomposes the overlay: the lip colour alone is left there.
  EXPECT_NE(PixelAt(view_.makeupOverlay.get(), kLipCentre.x, kLipCentre.y), glossy);
  EXPECT_EQ(PixelAt(view_.makeupOverlay.get(), kLipCentre.x, kLipCentre.y), (Px{60, 40, 200, 70}));
}

TEST_F(LipRender, LinerAndLipstickRendersLeaveTheGlossAsItWas) {
  WriteHighlights();
  panel_.colorStyle = 1;
  panel_.pearlSlider.SetPos(60);
  bar_.lips.RenderLips(LipKind::Color);
  ASSERT_NE(view_.lipHighlight, nullptr);
  const auto pearl = AllPixels(view_.lipHighlight.get());
  const auto source = AllPixels(panel_.highlightSources[2].get());
  // Position 60 completes two highlights and leaves 10 of 25 steps for the third: 40 % of 100 is
  // 40.
  EXPECT_EQ(At(panel_.highlightImages[2].get(), view_.lipLayer, kLipCentre)[3], 40);
  // Several renders in a row, because fading a source in place would add up: 40 % again and again
  // would take 100 to 40, then 16, then 6.
  for (int i = 0; i < 3; ++i) bar_.lips.RenderLips(LipKind::Liner);
  EXPECT_EQ(AllPixels(panel_.highlightSources[2].get()), source) << "the top highlight's source is not faded again";
  EXPECT_EQ(AllPixels(view_.lipHighlight.get()), pearl);
}

TEST_F(LipRender, MissingHighlightFilesGiveNoGloss) {
  panel_.colorStyle = 1;
  // The program folder is empty here. Missing pictures cost only the gloss; the lip colour is
  // still drawn.
  bar_.lips.RenderLips(LipKind::Color);
  EXPECT_NE(view_.lipLayer.image, nullptr);
  EXPECT_EQ(view_.lipHighlight, nullptr);
  for (const auto& h : panel_.highlightImages) EXPECT_EQ(h, nullptr);
}

TEST_F(LipRender, NothingHappensWithoutAPhotoOrEightPoints) {
  // The outline needs eight points. With seven the render stops before it makes even the region.
  view_.lipLayer.points.resize(7);
  bar_.lips.RenderLips(LipKind::Color);
  EXPECT_EQ(view_.lipLayer.image, nullptr);
  EXPECT_EQ(view_.lipLayer.region, nullptr);

  // Lips collapsed to one point have no block: no layer is made, for any kind.
  view_.lipLayer.points.assign(8, POINT{100, 80});
  // Runs through the kinds by number. The images are null from the step before, so a single render
  // that made a layer from the empty block would show.
  for (int kind = 0; kind < 4; ++kind) {
    bar_.lips.RenderLips(static_cast<LipKind>(kind));
    EXPECT_EQ(view_.lipLayer.image, nullptr) << kind;
    EXPECT_EQ(view_.lipLinerLayer.image, nullptr) << kind;
  }
}

}  // namespace
