// The eyebrow panel: the warp of the photo's own brows (always from the loaded photo, only near
// the brows, nothing under applied brow templates), the two removal modes, and its two tabs on the
// in-memory desktop (each grid in its place, a click on either applies, tips by tab).
#include <gtest/gtest.h>

#include <cmath>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/CChildDlgMeiMao.h"
#include "kalyra/panels/tests/PanelWindowFixture.h"
#include "kalyra/testing/DefaultFace.h"

namespace {

// Records what the brow panel asks of its host. The current feature is a plain field, so a test
// can switch it while the panel stays open.
class BrowHost : public FeaturePanelHost {
 public:
  int feature = 7;
  int lensRefreshes = 0;
  struct Applied {
    int feature;
    int index;
  };
  std::vector<Applied> applied;
  std::vector<CString> tips;
  std::optional<FeatureKind> CurrentFeature() const override { return static_cast<FeatureKind>(feature); }
  void ApplyTemplate(FeatureKind kind, const CString&, int index) override {
    const int f = static_cast<int>(kind);
    applied.push_back({f, index});
  }
  void RefreshPupilLayers() override { ++lensRefreshes; }
  void ShowTip(CWnd&, const CString& text, POINT) override { tips.push_back(text); }
  void HideTip() override {}
};

// A photo with detail everywhere, so that any displacement shows.
std::unique_ptr<Gdiplus::Bitmap> Textured(int w, int h) {
  auto b = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
  BYTE* p = b->PixelBytes();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 4) {
      // The mask wraps the sum into a byte: x = 40, y = 0 gives 280, stored as 24.
      p[0] = static_cast<BYTE>((x * 7 + y * 3) & 0xFF);
      p[1] = static_cast<BYTE>((x * x + y * 5) & 0xFF);
      p[2] = static_cast<BYTE>((y * y / 3 + x) & 0xFF);
      p[3] = 255;
    }
  return b;
}

bool SamePixels(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
  // A missing bitmap on either side counts as different, so a comparison fails instead of reading
  // through null.
  if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return false;
  // Compares the pixels as one block, which relies on rows of exactly width x 4 bytes without
  // padding.
  return std::equal(a->PixelBytes(), a->PixelBytes() + a->GetWidth() * a->GetHeight() * 4, b->PixelBytes());
}

// Runs the warp without a window: the panel gets its host and view by pointer and WarpBrows is
// called directly. The fixture keeps the loaded photo as the reference that results are compared
// with.
class BrowWarp : public ::testing::Test {
 protected:
  void SetUp() override {
    DefaultFace(1.0, view.landmarks, view.controlPoints);
    loaded = Textured(400, 520);
    view.SetPhoto(loaded.get());
    panel.host = &host;
    panel.view = &view;
  }
  // The farthest any changed pixel lies from the nearest stroke column at a brow, in x, and the
  // number of changed pixels.
  std::pair<int, int> Changes() {
    int far = 0, changed = 0;
    const BYTE* a = view.workPhoto->PixelBytes();
    const BYTE* b = loaded->PixelBytes();
    for (int y = 0; y < 520; ++y)
      for (int x = 0; x < 400; ++x) {
        // Four bytes a pixel in rows of 400: x = 3, y = 2 starts at (800 + 3) x 4 = 3212.
        const size_t i = (static_cast<size_t>(y) * 400 + x) * 4;
        if (std::equal(a + i, a + i + 4, b + i)) continue;
        ++changed;
        // Larger than any distance in a 400 x 520 picture, so the first landmark measured replaces
        // it.
        int nearest = 1 << 20;
        for (int first : {landmark::kLeftBrow, landmark::kRightBrow})
          for (int k : {1, 3}) {
            const POINT p = view.landmarks[static_cast<size_t>(first + k)];
            // Twelve rows above or below the landmark are free: a pixel 10 columns aside and 25
            // rows below counts as max(10, 25 - 12) = 13.
            nearest = std::min(nearest, std::max(std::abs(x - p.x), std::abs(y - p.y) - 12));
          }
        far = std::max(far, nearest);
      }
    // An unchanged photo gives 0 for both, so a small distance means something only together with
    // a count above zero.
    return {far, changed};
  }
  CKalyraView view;
  std::unique_ptr<Gdiplus::Bitmap> loaded;
  BrowHost host;
  // Must stand before the panel, which is built from its context; members are made in this order
  // and destroyed in the reverse one.
  OwnProgramContext own;
  CChildDlgMeiMao panel{own.context};
};

TEST_F(BrowWarp, ThreeThenZeroGivesBackTheLoadedPhotoExactly) {
  panel.WarpBrows(3);
  const auto [far, changed] = Changes();
  EXPECT_GT(changed, 100);
  EXPECT_LE(far, 16) << "only pixels under the 15-pixel brush near the brows move";
  EXPECT_EQ(host.lensRefreshes, 1);
  EXPECT_TRUE(SamePixels(view.workPhotoCopy.get(), view.workPhoto.get())) << "lenses start from the warped photo";
  // Strength 0 has to bring back the loaded pixels exactly, which undoing the previous warp by a
  // second displacement could not promise.
  panel.WarpBrows(0);
  EXPECT_TRUE(SamePixels(view.workPhoto.get(), loaded.get()));
  EXPECT_TRUE(SamePixels(view.originalPhoto.get(), loaded.get()));
}

// A stroke of any painted feature after a warp would otherwise restore the unwarped photo and
// take the warped brows for paint.
TEST_F(BrowWarp, ThePaintedSetsTakeTheWarpedPhotoAsTheirs) {
  panel.WarpBrows(4);
  // Makes sure that the warp really moved pixels; otherwise the comparisons below would also hold
  // for the unwarped photo.
  ASSERT_GT(Changes().second, 100);
  for (const PaintedLayerSet* set : {&view.hairPaint, &view.eyeShadowPaint, &view.blushPaint, &view.lipsPaint}) {
    EXPECT_TRUE(SamePixels(set->basePhoto.get(), view.workPhoto.get()));
    EXPECT_TRUE(SamePixels(set->strokeCanvas.get(), view.workPhoto.get()));
  }
  // Taken before the block below is drawn, so it holds the warp and nothing else.
  std::unique_ptr<Gdiplus::Bitmap> warped(CloneWholeBitmap(view.workPhoto));
  BYTE* p = view.workPhoto->PixelBytes();
  // Marks a block of 30 x 20 pixels as if a brush had drawn it. Only the three colour bytes are
  // written; the alpha stays.
  for (int y = 400; y < 420; ++y)
    for (int x = 100; x < 130; ++x) std::fill_n(p + (static_cast<size_t>(y) * 400 + x) * 4, 3, BYTE{200});
  BrushPaint paint;
  paint.radius = 4;
  ASSERT_NE(view.Document().PaintStroke(FeatureKind::Blush, paint), DocumentChange::None);
  EXPECT_TRUE(SamePixels(view.workPhoto.get(), warped.get())) << "the warp survives the stroke";
  // Counts the pixels that the warp changed and that the mask also marks as painted. If the stroke
  // were compared with the unwarped photo, the brows would turn up here.
  int painted = 0;
  for (size_t i = 0; i < 400u * 520u; ++i)
    if (!std::equal(warped->PixelBytes() + i * 4, warped->PixelBytes() + i * 4 + 4, loaded->PixelBytes() + i * 4) &&
        view.blushPaint.paintedMask->PixelBytes()[i * 4 + 3] != 0)
      ++painted;
  EXPECT_EQ(painted, 0) << "the warped brows are not paint";
}

// Goes to -5, then 2, then -5 again. If warps built on each other, the second -5 would start from
// shifted pixels and differ from the first.
TEST_F(BrowWarp, EachStepStartsFromTheLoadedPhoto) {
  panel.WarpBrows(-5);
  // A clone is needed, because the following warps change the work photo.
  std::unique_ptr<Gdiplus::Bitmap> once(CloneWholeBitmap(view.workPhoto));
  EXPECT_GT(Changes().second, 100);
  panel.WarpBrows(2);
  panel.WarpBrows(-5);
  EXPECT_TRUE(SamePixels(view.workPhoto.get(), once.get()));
}

TEST_F(BrowWarp, NothingUnderAppliedBrowTemplatesOrWithoutAPhoto) {
  // Any image in a brow slot counts as an applied template, so a small one is enough.
  view.browLayer[0].image.reset(Textured(8, 8).release());
  // The address is compared as well as the pixels, to show that the photo was not even replaced by
  // an equal copy.
  Gdiplus::Bitmap* before = view.workPhoto.get();
  panel.WarpBrows(5);
  EXPECT_EQ(view.workPhoto.get(), before);
  EXPECT_TRUE(SamePixels(view.workPhoto.get(), loaded.get()));
  EXPECT_EQ(host.lensRefreshes, 0);
  // A view without a photo takes the other early way out: the call must neither fail nor create a
  // work photo.
  CKalyraView empty;
  panel.view = &empty;
  panel.WarpBrows(5);
  EXPECT_EQ(empty.workPhoto, nullptr);
}

// Pressing the active button again turns its mode off, and pressing the other one changes over
// directly. The presses 0, 1, 1 go through Automatic and Manual to None; button 2 belongs to no
// mode and changes nothing.
TEST(BrowModes, EachButtonSwitchesItsModeOnOrOff) {
  struct Case {
    std::vector<int> presses;
    BrowMode mode;
  } cases[] = {
      {{0}, BrowMode::Automatic},    {{0, 0}, BrowMode::None},        {{0, 1}, BrowMode::Manual},
      {{1}, BrowMode::Manual},       {{1, 1}, BrowMode::None},        {{1, 0}, BrowMode::Automatic},
      {{0, 1, 1}, BrowMode::None},   {{2}, BrowMode::None},
  };
  // Each case gets a new panel, so no mode carries over from the case before.
  for (const Case& c : cases) {
    OwnProgramContext own;
    CChildDlgMeiMao panel{own.context};
    // The two looks need no content, because the buttons are checked by the address of their
    // current image.
    Gdiplus::Bitmap normalLook(1, 1, PixelFormat32bppARGB), highLook(1, 1, PixelFormat32bppARGB);
    Gdiplus::Bitmap* normal = &normalLook;
    Gdiplus::Bitmap* high = &highLook;
    panel.autoButton.SetImages(normal, high);
    panel.manualButton.SetImages(normal, high);
    for (int b : c.presses) panel.SelectBrowMode(b);
    EXPECT_EQ(panel.browMode, static_cast<int>(c.mode));
    // Both buttons are checked in each case, since switching one mode on must also take the
    // highlight off the other.
    EXPECT_EQ(panel.autoButton.currentImage, c.mode == BrowMode::Automatic ? high : normal);
    EXPECT_EQ(panel.manualButton.currentImage, c.mode == BrowMode::Manual ? high : normal);
  }
}

// Opens the brow panel with three picture thumbnails and four drawn ones. The different counts
// show which folder a grid was filled from, and the two tip texts show which tab answered.
class BrowPanelWindow : public panels_test::OnePanelWindowTest<CChildDlgMeiMao, BrowHost> {
 protected:
  BrowPanelWindow() : OnePanelWindowTest("kalyra_brow_panel") {}
  void SetUp() override {
    OnePanelWindowTest::SetUp();
    WriteLanguage("KYPopOutTipWndMeiMaoYi03=picture three\nKYPopOutTipWndMeiMaoEr01=drawn one\n");
    WritePictures("Shangzhuang/Meibi", {"mb01.jpg", "mb02.jpg", "mb03.jpg"});
    WritePictures("Shangzhuang/Meibi/compute_draw", {"js01.jpg", "js02.jpg", "js03.jpg", "js04.jpg"});
    GiveSkinImages([](int w, int h) { return panels_test::Grey(w, h); });
    ShowPhoto(panels_test::Grey(200, 260));
    ASSERT_NO_FATAL_FAILURE(OpenParent());
    ASSERT_NO_FATAL_FAILURE(Open(panel, kEyebrowPanelTemplate));
  }
};

TEST_F(BrowPanelWindow, BothTabsApplyFromTheirOwnGrids) {
  panel.SelectTab(0);
  ASSERT_EQ(panel.grid.Count(), 3);
  EXPECT_EQ(panel.grid.thumbnailRects[0].top, 40);
  // Kept for comparison after the tab switch, which must move the grid but not these items.
  const CRect autoOnPictures = panel.autoButton.rect, toggleOnPictures = panel.symmetricButton.rect;
  ClickAt(panel.grid.InfoIconRect(0, SIZE{16, 16}).CenterPoint());
  // The first slot answers with the text numbered 03, the last of the three pictures, whereas the
  // first drawn brow answers with 01.
  EXPECT_EQ(host.tips, std::vector<CString>{L"picture three"});
  ClickAt(panel.grid.thumbnailRects[1].CenterPoint());
  ASSERT_EQ(host.applied.size(), 1u);
  EXPECT_EQ(host.applied[0].feature, 7);
  // The middle one of three has index 1 from either end, so this check holds whichever way the
  // pictures are ordered.
  EXPECT_EQ(host.applied[0].index, 1);

  // The drawn-brow tab by its button: its grid 35 pixels lower, the items at the same heights.
  ReplaceBitmap(view.makeupOverlay, nullptr);
  ClickAt(panel.tabButtons[1].rect.CenterPoint());
  EXPECT_EQ(panel.currentTab, 1);
  EXPECT_EQ(panel.grid.Count(), 4);
  EXPECT_EQ(panel.grid.thumbnailRects[0].top, 75);
  EXPECT_EQ(panel.drawnThumbnailRects[0], panel.grid.thumbnailRects[0]);
  EXPECT_EQ(panel.autoButton.rect, autoOnPictures);
  EXPECT_EQ(panel.symmetricButton.rect, toggleOnPictures);
  // The overlay was emptied just before the click, so a bitmap here can only come from the tab
  // switch.
  EXPECT_NE(view.makeupOverlay.get(), nullptr) << "opening the drawn brows composes the view";
  ClickAt(panel.grid.InfoIconRect(0, SIZE{16, 16}).CenterPoint());
  EXPECT_EQ(host.tips.back(), CString(L"drawn one"));
  ClickAt(panel.grid.thumbnailRects[2].CenterPoint());
  ASSERT_EQ(host.applied.size(), 2u);
  EXPECT_EQ(host.applied[1].index, 2);

  // The removal buttons work on either tab; another feature's tab applies nothing.
  ClickAt(panel.autoButton.rect.CenterPoint());
  EXPECT_EQ(panel.browMode, 1);
  // The click below still hits a visible thumbnail; only the feature reported by the host differs,
  // and that alone must stop the template.
  host.feature = 2;
  ClickAt(panel.grid.thumbnailRects[0].CenterPoint());
  EXPECT_EQ(host.applied.size(), 2u);
  // A resize keeps the slider window where its picture is painted.
  panel.MoveWindow(0, 0, 200, 700);
  CRect slider;
  panel.browWarpSlider.GetWindowRect(&slider);
  // The window rectangle comes in screen coordinates and has to be converted before it can be
  // compared with the button's client rectangle.
  panel.ScreenToClient(&slider);
  EXPECT_EQ(slider.top, panel.autoButton.rect.top - 40);
}

}  // namespace
