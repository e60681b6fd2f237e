/*
 * Runs CKalyraView on small bitmaps built in memory and compares pixels, rectangles and public
 * fields with values worked out by hand or by the free helpers the view has to agree with. The
 * largest group fills a view with makeup, strokes and flags, hands it another photo through
 * SetPhoto, and checks what is dropped, what stays and what is refused. Order matters there:
 * SetPhoto clears layers, so makeup is added after it, and ComposeMakeupLayers has to run before
 * the overlays or their content flag are read. The other tests cover tinting, alpha and mask
 * helpers, feature zoom, the whole-photo view and the sweep line.
 */
#include "kalyra/app/CKalyraView.h"

#include <gtest/gtest.h>

#include <memory>

#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/FrameServices.h"
#include "kalyra/app/RecordPanelLink.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

TEST(ViewTintingTest, TintInRegionTintsTheWholeImageWhateverTheRegion) {
  Bmp image = MakeBitmap(20, 10, {70, 110, 180, 255});
  // This odd pixel lies outside the 4 x 4 corner region below, so a tint that obeyed the region
  // would leave it, and the pixels around it, different from the reference.
  SetPixelAt(image.get(), 15, 5, {30, 30, 30, 255});
  const auto before = AllPixels(image.get());
  CKalyraView view;
  const POINT corner[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  std::unique_ptr<Gdiplus::Region> small(ClosedCurveRegion(corner, 4));
  Gdiplus::Region everywhere;
  Bmp reference(TintBitmapToColor(image.get(), 200, 60, 90));
  for (Gdiplus::Region* region : {small.get(), &everywhere, static_cast<Gdiplus::Region*>(nullptr)}) {
    Bmp out(view.TintImageInRegion(image.get(), 200, 60, 90, region));
    EXPECT_EQ(AllPixels(out.get()), AllPixels(reference.get()));
    for (const Px& p : AllPixels(out.get())) EXPECT_EQ(p[3], 255);
  }
  // A grey target has no hue of its own, so it is compared apart from the coloured one.
  Bmp grey(view.TintImageInRegion(image.get(), 90, 90, 90, small.get()));
  Bmp greyReference(TintBitmapToColor(image.get(), 90, 90, 90));
  EXPECT_EQ(AllPixels(grey.get()), AllPixels(greyReference.get()));
  // The tint has to return a new bitmap; the source must still hold its first pixels after four
  // calls.
  EXPECT_EQ(AllPixels(image.get()), before);
}

class FakePanels : public RecordPanelLink {
 public:
  ComposePanels& panels = compose;
  int resets = 0;
  void ResetForNewPhoto() override { ++resets; }
};

// The top bar's opacity slider, as the frame's services give it.
class OpacityServices : public FrameServices {
 public:
  int opacity = 100;
  int OverallOpacity() override { return opacity; }
};

// Only index 2 has a recognisable colour and it is also the active one, so a hair colour of 12,
// 34, 56 proves that the view asked for the active index and not for a fixed one.
class FakeColorBar : public ColorBarLink {
 public:
  COLORREF CurrentColor(int k) const override { return k == 2 ? RGB(12, 34, 56) : RGB(1, 1, 1); }
  int ActiveColor() const override { return 2; }
  bool Shown() const override { return false; }
  void ShowBar(bool) override {}
  void SetPalette(int, int) override {}
  void SetColorCount(int) override {}
  void SetActiveColor(int) override {}
  void SetCurrentColor(int, BYTE, BYTE, BYTE) override {}
  void Repaint() override {}
  bool ColorApplied() const override { return false; }
  void ClearColorApplied() override {}
  void MarkSwatch(int) override {}
  void Place(const CRect&) override {}
};

// Fills the colour bytes from the pixel number so that neighbours differ and a shifted or scaled
// copy shows up. The casts wrap at 256: pixel 40 gets 280 - 256 = 24, then 120, then 8. The fourth
// byte is left alone, so the photo stays opaque. Two calls with the same size give equal pixels.
Bmp Photo(int w, int h) {
  Bmp b = MakeBitmap(w, h, {0, 0, 0, 255});
  BYTE* p = b->PixelBytes();
  for (int i = 0; i < w * h; ++i) {
    p[i * 4] = static_cast<BYTE>(i * 7);
    p[i * 4 + 1] = static_cast<BYTE>(i * 3);
    p[i * 4 + 2] = static_cast<BYTE>(i / 5);
  }
  return b;
}

// The raw pointer is released from its owner, so whoever calls this must hand it to something that
// deletes it.
Gdiplus::Bitmap* Layer(int w = 6, int h = 6) { return MakeBitmap(w, h, {10, 20, 30, 200}).release(); }

// A view with makeup everywhere a new photo must drop it, and the state it must keep.
class SetPhotoTest : public ::testing::Test {
 protected:
  CKalyraView view;
  FakePanels panels;
  FakeColorBar colorBar;
  CMainFrame frame;

  // The links, client size and face box come first because SetPhoto reads the colour bar and zooms
  // to the face. The old photo is set before any makeup is added, since setting it afterwards
  // would clear the very state the tests want to see dropped.
  void SetUp() override {
    frame.barColor = &colorBar;
    view.colorBar = &colorBar;
    view.mainFrame = &frame;
    view.panelLink = &panels;
    view.clientSize.cx = 800;
    view.clientSize.cy = 600;
    view.faceRect[0] = 20, view.faceRect[1] = 10, view.faceRect[2] = 40, view.faceRect[3] = 50;
    Bmp old = Photo(64, 48);
    view.SetPhoto(old.get());
    view.editMode = EditMode::Lips;
    view.controlPoints[5] = POINT{7, 8};
    // Every slot gets an image, so one that SetPhoto forgets is found as a non-null pointer.
    for (MakeupLayer* l : AllSlots()) ReplaceBitmap(l->image, Layer());
    // A rectangle 10 wide and 4 high inside the base photo; the layer's pixel (3, 2) therefore
    // lies over the base photo's pixel (13, 14).
    view.lipShapeLayer.rect = RECT{10, 12, 20, 16};
    view.basePhoto = Photo(90, 80);
    view.workPhotoCopy.reset(Layer());
    view.eyelidLayer[0].reset(Layer());
    view.eyelidSource[1].reset(Layer());
    view.eyelidLayerVisible[0] = view.eyelidLayerVisible[1] = 1;
    for (PaintedLayerSet* set : {&view.hairPaint, &view.blushPaint, &view.eyeShadowPaint, &view.lipsPaint}) {
      set->committedLayers.emplace_back(Layer());
      set->committedCopies.emplace_back(Layer());
      ReplaceBitmap(set->layer, Layer());
      set->present = 1;
    }
    // Composing builds makeupOverlayFull. Without it the later check that a new photo clears that
    // overlay would hold without proving anything.
    view.ComposeMakeupLayers();
    // The SetPhoto above has already reached the panels, so the count starts again for the test
    // body.
    panels.resets = 0;
  }

  // Lists the 34 slots a new photo must empty: 18 named ones and two sets of eight powder layers.
  // lipShapeLayer is left out on purpose, because it keeps its rectangle and gets a new image. The
  // pointers lead into the fixture's view.
  std::vector<MakeupLayer*> AllSlots() {
    std::vector<MakeupLayer*> all = {
        &view.eyeShadowLayer[0],     &view.eyeShadowLayer[1],    &view.eyelinerLayer[0], &view.eyelinerLayer[1],
        &view.eyelashLayer[0],       &view.eyelashLayer[1],      &view.lensLayer[0],     &view.lensLayer[1],
        &view.blushLayer[0],         &view.blushLayer[1],        &view.lipLayer,         &view.lipLayer2,
        &view.lipLinerLayer,         &view.browLayer[0],         &view.browLayer[1],     &view.foundationLayer,
        &view.eyeShadowMaskLayer[0], &view.eyeShadowMaskLayer[1]};
    for (int i = 0; i < 8; ++i) {
      all.push_back(&view.powderLayer[i]);
      all.push_back(&view.powderLayer2[i]);
    }
    return all;
  }
};

TEST_F(SetPhotoTest, ANewPhotoDropsEveryPerPhotoStateAndKeepsTheRest) {
  Bmp photo = Photo(90, 80);
  Gdiplus::Bitmap* oldWork = view.workPhoto.get();
  view.SetPhoto(photo.get());
  const auto transparent90x80 = [](Gdiplus::Bitmap* b) {
    return b && b->GetWidth() == 90 && b->GetHeight() == 80 && CountAlpha(b) == 0;
  };
  struct Row {
    const char* what;
    bool holds;
  };
  // The conditions are all evaluated here, right after SetPhoto, and only reported in the loop
  // below, so one failing row does not hide the rest. Pointer tests stand before the pixel reads
  // they guard. Note the difference between the paint sets: hair loses its present flag, while
  // blush, eye shadow and lips keep theirs at 1 with their strokes gone.
  const Row rows[] = {
      {"work photo is a new copy of the photo", view.workPhoto.get() && view.workPhoto.get() != photo.get() &&
                                                    AllPixels(view.workPhoto.get()) == AllPixels(photo.get())},
      {"the old work photo is gone", view.workPhoto.get() != oldWork || oldWork == nullptr},
      {"original photo is another copy", view.originalPhoto && view.originalPhoto != view.workPhoto &&
                                             AllPixels(view.originalPhoto.get()) == AllPixels(photo.get())},
      {"makeup overlay transparent at the photo's size", transparent90x80(view.makeupOverlay.get())},
      {"edit overlay transparent at the photo's size", transparent90x80(view.editOverlay.get())},
      {"full-opacity overlay waits for the next composition", view.makeupOverlayFull == nullptr},
      {"lens copy gone", view.workPhotoCopy == nullptr},
      {"shape layer keeps its rectangle", view.lipShapeLayer.rect.left == 10 && view.lipShapeLayer.rect.bottom == 16},
      {"shape layer shows the base photo under it",
       view.lipShapeLayer.image && view.lipShapeLayer.image->GetWidth() == 10 &&
           PixelAt(view.lipShapeLayer.image.get(), 3, 2) == PixelAt(view.basePhoto.get(), 13, 14) &&
           view.lipShapeLayer.sourceImage &&
           AllPixels(view.lipShapeLayer.sourceImage.get()) == AllPixels(view.lipShapeLayer.image.get())},
      {"hair strokes gone", view.hairPaint.committedLayers.empty() && view.hairPaint.committedCopies.empty()},
      {"hair set inactive with a transparent layer",
       view.hairPaint.present == 0 && transparent90x80(view.hairPaint.layer.get())},
      {"hair set's photo copies are the new photo",
       view.hairPaint.basePhoto && AllPixels(view.hairPaint.basePhoto.get()) == AllPixels(photo.get())},
      {"blush strokes gone, its active flag kept", view.blushPaint.committedLayers.empty() &&
                                                       view.blushPaint.present == 1 &&
                                                       transparent90x80(view.blushPaint.layer.get())},
      // Strokes painted on the old photo would come back over the new face.
      {"eye-shadow strokes gone, its active flag kept",
       view.eyeShadowPaint.committedLayers.empty() && view.eyeShadowPaint.present == 1 &&
           transparent90x80(view.eyeShadowPaint.layer.get()) &&
           AllPixels(view.eyeShadowPaint.basePhoto.get()) == AllPixels(photo.get())},
      {"lip strokes gone, its active flag kept", view.lipsPaint.committedLayers.empty() && view.lipsPaint.present == 1 &&
                                                     transparent90x80(view.lipsPaint.layer.get())},
      {"creases gone and hidden", !view.eyelidLayer[0] && !view.eyelidSource[1] && view.eyelidLayerVisible[0] == 0 &&
                                      view.eyelidLayerVisible[1] == 0},
      {"hair colour from the colour bar's active colour",
       view.hairColor[0] == 12 && view.hairColor[1] == 34 && view.hairColor[2] == 56},
      {"panels told once", panels.resets == 1},
      {"edit mode, points and face box kept",
       view.editMode == EditMode::Lips && view.controlPoints[5].x == 7 && view.faceRect[2] == 40},
  };
  for (const Row& r : rows) EXPECT_TRUE(r.holds) << r.what;
  for (MakeupLayer* l : AllSlots()) EXPECT_EQ(l->image, nullptr);

  // The expected zoom comes from the free function with the face box as left, top, width and
  // height. This checks which box, photo size and client area SetPhoto uses, not the zoom
  // arithmetic itself.
  const auto zoom = ZoomToRegion({20, 10, 40, 50}, {90, 80}, CRect(0, 0, 800, 600));
  ASSERT_TRUE(zoom);
  EXPECT_EQ(view.displayRect, zoom->display);
  EXPECT_EQ(view.zoomPercent, zoom->percent);
}

TEST_F(SetPhotoTest, TwiceWithTheSamePhotoLeavesNothingFromBefore) {
  Bmp photo = Photo(90, 80);
  view.SetPhoto(photo.get());
  view.SetPhoto(photo.get());
  view.ComposeMakeupLayers();
  EXPECT_EQ(view.overlayHasContent, 1);  // the kept shape layer of the base photo
  // With the one kept layer removed, any slot or stroke that had survived the two SetPhoto calls
  // would still hold overlayHasContent at 1.
  ReplaceBitmap(view.lipShapeLayer.image, nullptr);
  // The flag and overlay change only when the layers are composed again.
  view.ComposeMakeupLayers();
  EXPECT_EQ(view.overlayHasContent, 0);
  EXPECT_EQ(CountAlpha(view.makeupOverlay.get()), 0);
  EXPECT_EQ(CountAlpha(view.eyeShadowPaint.layer.get()), 0);
}

TEST_F(SetPhotoTest, AnEmptyOrMissingPhotoIsRefusedAndNothingIsLost) {
  Gdiplus::Bitmap* work = view.workPhoto.get();
  Gdiplus::Bitmap* overlay = view.makeupOverlay.get();
  const CRect display = view.displayRect;
  const int zoom = view.zoomPercent;
  Gdiplus::Bitmap empty(0, 0, PixelFormat32bppARGB);
  Gdiplus::Bitmap flat(10, 0, PixelFormat32bppARGB);
  // The 10 x 0 bitmap has a valid width, so a check of the width alone would let it through.
  // Comparing addresses afterwards shows that the view kept its bitmaps and did not rebuild equal
  // ones.
  for (Gdiplus::Bitmap* b : {static_cast<Gdiplus::Bitmap*>(nullptr), &empty, &flat}) {
    view.SetPhoto(b);
    EXPECT_EQ(view.workPhoto.get(), work);
    EXPECT_EQ(view.makeupOverlay.get(), overlay);
    EXPECT_NE(view.eyeShadowLayer[0].image, nullptr);
    EXPECT_EQ(view.displayRect, display);
    EXPECT_EQ(view.zoomPercent, zoom);
  }
  // A refused photo must not reset the panels either, or they would no longer match the makeup
  // still shown.
  EXPECT_EQ(panels.resets, 0);
}

TEST_F(SetPhotoTest, TheViewsOwnOriginalPhotoCanBeSetAgain) {
  // The reset to the original photo hands the view its own bitmap, which SetPhoto replaces.
  const std::vector<Px> original = AllPixels(view.originalPhoto.get());
  // A flat colour replaces the work photo so that getting the original pixels back is a visible
  // change.
  ReplaceBitmap(view.workPhoto, MakeBitmap(64, 48, {1, 2, 3, 255}).release());
  // The argument is owned by the view. SetPhoto has to copy it before it lets go of the old
  // bitmaps, or it would read freed memory.
  view.SetPhoto(view.originalPhoto.get());
  ASSERT_NE(view.workPhoto, nullptr);
  EXPECT_EQ(AllPixels(view.workPhoto.get()), original);
  EXPECT_EQ(AllPixels(view.originalPhoto.get()), original);
  // The same rule for the other bitmap the view owns and replaces.
  view.SetPhoto(view.workPhoto.get());
  EXPECT_EQ(AllPixels(view.workPhoto.get()), original);
}

TEST_F(SetPhotoTest, AnEmptyFaceBoxShowsTheWholePhotoAndAnEmptyClientWaitsForTheFirstSize) {
  // A width of zero is enough to make the face box empty, although its other three values stay.
  view.faceRect[2] = 0;
  Bmp photo = Photo(90, 80);
  view.SetPhoto(photo.get());
  // (800 - 90) / 2 = 355 and (600 - 80) / 2 = 260 give the left and top edges.
  EXPECT_EQ(view.displayRect, CRect(355, 260, 445, 340));  // 1:1, centred in 800 x 600
  EXPECT_EQ(view.zoomPercent, 100);

  // This view has no frame, colour bar or panels linked and a client size of zero, so SetPhoto
  // must also work without them and leave the zoom to OnSize.
  CKalyraView fresh;
  fresh.faceRect[0] = 20, fresh.faceRect[1] = 10, fresh.faceRect[2] = 40, fresh.faceRect[3] = 50;
  fresh.SetPhoto(photo.get());
  EXPECT_TRUE(fresh.displayRect.IsRectEmpty());
  fresh.OnSize(0, 800, 600);
  EXPECT_EQ(fresh.displayRect, ZoomToRegion({20, 10, 40, 50}, {90, 80}, CRect(0, 0, 800, 600))->display);
  // The button hangs on the lower right corner of the client: 72 x 30 pixels, ending 2 pixels
  // before the right edge at 800 and flush with the bottom at 600.
  EXPECT_EQ(fresh.paletteButton.rect, CRect(726, 570, 798, 600));
  const CRect shown = fresh.displayRect;
  fresh.OnSize(0, 1000, 700);  // the size is kept, the photo centred again
  EXPECT_EQ(fresh.displayRect.Width(), shown.Width());
  EXPECT_EQ(fresh.displayRect.Height(), shown.Height());
}

TEST_F(SetPhotoTest, OpacityZeroShowsThePhotoAndOneHundredKeepsItsBytesWhereNoLayerIs) {
  Bmp photo = Photo(90, 80);
  view.SetPhoto(photo.get());
  // The shape layer survives SetPhoto, so it is removed to leave the blush square as the only
  // layer on the photo.
  ReplaceBitmap(view.lipShapeLayer.image, nullptr);
  ReplaceBitmap(view.blushLayer[0].image, MakeBitmap(10, 10, {0, 0, 255, 255}).release());
  view.blushLayer[0].rect = RECT{30, 30, 40, 40};
  // Client and display rectangle equal the photo's size, so the buffer is painted 1:1 and its
  // pixel i is the photo's pixel i.
  view.clientSize.cx = 90;
  view.clientSize.cy = 80;
  view.displayRect = CRect(0, 0, 90, 80);
  const std::vector<Px> original = AllPixels(photo.get());
  for (int opacity : {0, 100}) {
    SCOPED_TRACE(opacity);
    OpacityServices services;
    services.opacity = opacity;
    FrameServices* kept = frame.services;
    // The fake services live for one pass of the loop, so the frame's own pointer is put back
    // before they go. Painting happens after that, which means the opacity must already have been
    // applied by ComposeMakeupLayers.
    frame.services = &services;
    view.ComposeMakeupLayers();
    frame.services = kept;
    // The full overlay ignores the slider: the 10 x 10 square counts 100 covered pixels at opacity
    // 0 as well.
    EXPECT_EQ(CountAlpha(view.makeupOverlayFull.get()), 100);
    Bmp shown = view.PaintViewBuffer();
    const std::vector<Px> got = AllPixels(shown.get());
    int changed = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      const int x = static_cast<int>(i % 90), y = static_cast<int>(i / 90);
      const bool underLayer = x >= 30 && x < 40 && y >= 30 && y < 40;
      if (opacity == 0 || !underLayer) {
        EXPECT_EQ(got[i], original[i]) << x << "," << y;
      }
      changed += got[i] != original[i];
    }
    // At 100 each pixel of the square must differ from the photo, and at 0 not one may.
    EXPECT_EQ(changed, opacity == 0 ? 0 : 100);
  }
}

TEST(ViewImageOpsTest, ScaleAlphaClampsAndTruncates) {
  struct Case {
    double factor;
    int in, out;
  };
  // Products are cut to 0..255 and fractions dropped: 1.5 x 200 = 300 gives 255, 0.5 x 255 = 127.5
  // gives 127, and -2 x 90 gives 0.
  const Case cases[] = {{1.5, 200, 255}, {1.5, 100, 150}, {0.5, 255, 127}, {0.0, 90, 0}, {1.0, 77, 77}, {-2.0, 90, 0}};
  for (const Case& c : cases) {
    Bmp b = MakeBitmap(2, 1, {5, 6, 7, c.in});
    CKalyraView::ScaleAlpha(b.get(), c.factor);
    // The second pixel is read so that a loop ending early is noticed; the colour bytes must not
    // be scaled with the alpha.
    EXPECT_EQ(PixelAt(b.get(), 1, 0), (Px{5, 6, 7, c.out})) << c.factor << " " << c.in;
  }
  Bmp b = MakeBitmap(3, 2, {5, 6, 7, 9});
  CKalyraView::SetOpaqueAlpha(b.get());
  for (const Px& p : AllPixels(b.get())) EXPECT_EQ(p, (Px{5, 6, 7, 255}));
  // Null is accepted and must simply return.
  CKalyraView::ScaleAlpha(nullptr, 2.0);
}

TEST(ViewImageOpsTest, DiffMaskMarksWhereTheCanvasDiffersFromThePhoto) {
  Bmp photo = Photo(8, 6);
  Bmp canvas = Photo(8, 6);
  int changed = 0;
  Bmp same(CKalyraView::BuildDiffAlphaMask(photo.get(), canvas.get(), {0, 0, 0, 0, 8, 6}, &changed, 1));
  EXPECT_EQ(CountAlpha(same.get()), 0);
  EXPECT_EQ(changed, 0);

  SetPixelAt(canvas.get(), 3, 2, {1, 2, 3, 255});
  // The last pixel keeps its first channel and differs in others, so a comparison of that channel
  // alone would miss it. Its alpha of 9 must not reach the mask.
  SetPixelAt(canvas.get(), 7, 5, {PixelAt(photo.get(), 7, 5)[0], 0, 0, 9});
  for (int polarity : {1, 0}) {
    // The flag comes back through a pointer, so the value from the previous pass is cleared first.
    changed = 0;
    Bmp mask(CKalyraView::BuildDiffAlphaMask(photo.get(), canvas.get(), {0, 0, 0, 0, 8, 6}, &changed, polarity));
    EXPECT_EQ(changed, 1);
    const int on = polarity ? 255 : 0, off = polarity ? 0 : 255;
    EXPECT_EQ(PixelAt(mask.get(), 3, 2), (Px{1, 2, 3, on}));
    EXPECT_EQ(PixelAt(mask.get(), 7, 5)[3], on);
    EXPECT_EQ(PixelAt(mask.get(), 0, 0)[3], off);
    // Of 48 pixels 2 differ. Polarity 1 makes those opaque and polarity 0 the 46 others, while the
    // changed flag is 1 in both cases.
    EXPECT_EQ(CountAlpha(mask.get()), polarity ? 2 : 46);
  }
}

TEST(ViewImageOpsTest, DragRectAndReverse) {
  // The pointer moved by (2, -1), so both corners move by that and the size stays 10 x 10.
  EXPECT_EQ(CKalyraView::DragRect(CRect(10, 10, 20, 20), POINT{5, 5}, POINT{7, 4}), CRect(12, 9, 22, 19));
  std::vector<int> three = {1, 2, 3}, one = {4}, none;
  CKalyraView::ReverseVector(three);
  CKalyraView::ReverseVector(one);
  CKalyraView::ReverseVector(none);
  EXPECT_EQ(three, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(one, (std::vector<int>{4}));
}

TEST(ViewZoomMethodsTest, FeatureRectForLipsAndRefusalsWithoutAPhoto) {
  CKalyraView view;
  view.clientSize.cx = 800;
  view.clientSize.cy = 600;
  view.displayRect = CRect(1, 2, 3, 4);
  EXPECT_EQ(view.GetFeatureRect(FeatureKind::Lips), CRect(1, 2, 3, 4));  // no photo yet
  Bmp photo = Photo(900, 1200);
  view.faceRect[0] = 300, view.faceRect[1] = 300, view.faceRect[2] = 300, view.faceRect[3] = 400;
  view.SetPhoto(photo.get());
  // Puts the eight mouth points in a box from x 300 to 400 and y 500 to 540: the last one is 300 +
  // 7 * 100 / 7 = 400, and odd numbers sit 40 lower.
  for (int i = 48; i <= 55; ++i) view.controlPoints[i] = POINT{300 + (i - 48) * 100 / 7, 500 + (i % 2) * 40};
  const CRect lips = view.GetFeatureRect(FeatureKind::Lips);
  // 800 / 210 is 3.809, kept as 380 percent. The width decides, because a height of 40 would allow
  // far more.
  EXPECT_EQ(view.zoomPercent, 380);  // the 210-pixel region fills the 800-pixel client
  // The mouth box is widened by 55 pixels on each side, 300 - 55 = 245 and 100 + 110 = 210, while
  // its height stays 40.
  EXPECT_EQ(lips, ZoomToRegion({245, 500, 210, 40}, {900, 1200}, CRect(0, 0, 800, 600))->display);
  const int zoom = view.zoomPercent;
  // An empty region has no scale, so the view answers with the current rectangle and keeps its
  // percentage.
  EXPECT_EQ(view.ZoomToRegion({0, 0, 0, 0}, {900, 1200}, CRect(0, 0, 800, 600)), view.displayRect);
  EXPECT_EQ(view.zoomPercent, zoom);
}

// Entering the whole-photo view twice must not save the whole-photo state over the one to return to.
TEST(ViewWholePhotoTest, LeavingReturnsToTheModeAndRectangleBeforeTheFirstEntry) {
  CKalyraView view;
  view.ShowWholePhoto();  // no photo: nothing
  EXPECT_FALSE(view.ShowsWholePhoto());
  Bmp photo = MakeBitmap(8, 6, {10, 20, 30, 90});
  // The alpha of 90 makes the switch to opaque visible. The bitmap is put in directly, without
  // SetPhoto, so no zoom interferes with the rectangle set below.
  view.workPhoto.reset(photo->Clone(0, 0, 8, 6, PixelFormat32bppARGB));
  view.SetEditMode(EditMode::Lips);
  view.SetDisplayRect(CRect(5, 6, 70, 80));
  view.ShowWholePhoto();
  view.ShowWholePhoto();
  EXPECT_TRUE(view.ShowsWholePhoto());
  EXPECT_EQ(Alphas(view.workPhoto.get()), std::vector<int>(48, 255));  // shown opaque
  view.LeaveWholePhoto();
  EXPECT_EQ(view.CurrentEditMode(), EditMode::Lips);
  EXPECT_EQ(view.DisplayRect(), CRect(5, 6, 70, 80));
  view.LeaveWholePhoto();  // not shown: nothing comes back twice
  EXPECT_EQ(view.CurrentEditMode(), EditMode::Lips);
}

TEST(ViewSweepTest, TheLineCrossesEveryDisplayWidthInAboutThirtySteps) {
  struct Case {
    CRect display;
    int steps;
  };
  // The counts fit a step of a thirtieth of the width, at least one pixel: 300 wide moves by 10
  // and needs 30 steps plus the one that reports the end, 10 wide moves by 1 and needs 11, and an
  // empty width ends at once.
  for (const Case& c : {Case{CRect(100, 0, 400, 10), 31}, Case{CRect(100, 0, 110, 10), 11},
                        Case{CRect(100, 0, 100, 10), 1}, Case{CRect(-50, 0, 10, 10), 31}}) {
    SCOPED_TRACE(c.steps);
    CKalyraView view;
    view.SetDisplayRect(c.display);
    view.StartSweep();
    // Starts at 1 because the call that returns true ends the loop without being counted; the
    // limit of 1000 stops a sweep that never ends.
    int steps = 1;
    while (!view.StepSweep() && steps < 1000) ++steps;
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(view.CurrentEditMode(), EditMode::Sweep);
  }
}

}  // namespace
