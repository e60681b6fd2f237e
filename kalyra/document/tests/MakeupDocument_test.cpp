// The makeup document alone, with no window: its verbs keep the work photo equal to a painted
// set's base photo, and say what they changed.
#include "kalyra/document/MakeupDocument.h"

#include <gtest/gtest.h>

#include <vector>

#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

constexpr Px kSkin = {120, 150, 200, 255};

// A document with a plain photo of w x h.
void GivePhoto(MakeupDocument& doc, int w, int h) { doc.workPhoto = MakeBitmap(w, h, kSkin); }

// What the brush does: paints a block of the work photo.
void Brush(MakeupDocument& doc, int x0, int y0, int x1, int y1, const Px& colour) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) SetPixelAt(doc.workPhoto.get(), x, y, colour);
}

BrushPaint Paint() {
  BrushPaint paint;
  paint.radius = 4;
  paint.rgb[0] = 200;
  paint.rgb[1] = 40;
  paint.rgb[2] = 90;
  return paint;
}

TEST(MakeupDocumentPhotos, ANewStartCopiesThePhotoIntoTheWorkAndOriginalPhotos) {
  MakeupDocument doc;
  const auto photo = MakeBitmap(6, 4, {10, 20, 30, 255});
  EXPECT_EQ(doc.StartWorkFrom(photo.get()), DocumentChange::WorkPhoto);
  for (Gdiplus::Bitmap* b : {doc.workPhoto.get(), doc.originalPhoto.get()}) {
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, photo.get());
    EXPECT_EQ(AllPixels(b), AllPixels(photo.get()));
  }
  Brush(doc, 0, 0, 6, 4, {1, 2, 3, 255});
  EXPECT_EQ(doc.RestoreWorkPhoto(doc.originalPhoto.get()), DocumentChange::WorkPhoto);
  EXPECT_EQ(AllPixels(doc.workPhoto.get()), AllPixels(photo.get()));
}

TEST(MakeupDocumentPhotos, ANewPhotoIsKeptWholeAsTheBaseLoadedAndBeforePhotosOrNotAtAll) {
  MakeupDocument doc;
  const auto photo = MakeBitmap(6, 4, {10, 20, 30, 255});
  EXPECT_EQ(doc.KeepNewPhoto(photo.get()), DocumentChange::KeptPhotos);
  for (Gdiplus::Bitmap* b : {doc.basePhoto.get(), doc.loadedPhoto.get(), doc.beforePhoto.get()}) {
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, photo.get());
    EXPECT_EQ(AllPixels(b), AllPixels(photo.get()));
  }
  EXPECT_NE(doc.basePhoto.get(), doc.beforePhoto.get());
  Gdiplus::Bitmap* const base = doc.basePhoto.get();
  const Gdiplus::Bitmap empty(0, 0, PixelFormat32bppARGB);
  EXPECT_EQ(doc.KeepNewPhoto(nullptr), DocumentChange::None);
  EXPECT_EQ(doc.KeepNewPhoto(&empty), DocumentChange::None);
  EXPECT_EQ(doc.basePhoto.get(), base);
  EXPECT_EQ(AllPixels(doc.beforePhoto.get()), AllPixels(photo.get()));
}

// A photo that cannot be copied (none, or one without pixels) must not cost the document its
// work: before, restoring from it left the document without a work photo.
TEST(MakeupDocumentPhotos, APhotoThatCannotBeCopiedLeavesThePhotosAsTheyWere) {
  const Gdiplus::Bitmap empty(0, 0, PixelFormat32bppARGB);
  for (const Gdiplus::Bitmap* source : {static_cast<const Gdiplus::Bitmap*>(nullptr), &empty}) {
    SCOPED_TRACE(source ? "empty photo" : "no photo");
    MakeupDocument doc;
    GivePhoto(doc, 8, 6);
    doc.originalPhoto = MakeBitmap(8, 6, {9, 9, 9, 255});
    Gdiplus::Bitmap* const work = doc.workPhoto.get();
    Gdiplus::Bitmap* const original = doc.originalPhoto.get();
    EXPECT_EQ(doc.StartWorkFrom(source), DocumentChange::None);
    EXPECT_EQ(doc.RestoreWorkPhoto(source), DocumentChange::None);
    EXPECT_EQ(doc.workPhoto.get(), work);
    EXPECT_EQ(doc.originalPhoto.get(), original);
    EXPECT_EQ(AllPixels(doc.workPhoto.get()), AllPixels(MakeBitmap(8, 6, kSkin).get()));
  }
}

TEST(MakeupDocumentPainting, StrokesLeaveTheWorkPhotoEqualToTheBasePhotoAndSaySo) {
  for (FeatureKind kind : {FeatureKind::EyeShadow, FeatureKind::Lips, FeatureKind::Blush}) {
    SCOPED_TRACE(static_cast<int>(kind));
    MakeupDocument doc;
    GivePhoto(doc, 48, 32);
    const std::vector<Px> clean = AllPixels(doc.workPhoto.get());
    const DocumentChange painted = MakeupDocument::PaintingChangeOf(kind);
    ASSERT_NE(painted, DocumentChange::None);
    PaintedLayerSet& set = *doc.PaintedSetOf(kind);

    EXPECT_EQ(doc.PreparePainting(kind), painted);
    EXPECT_EQ(AllPixels(set.basePhoto), clean);

    Brush(doc, 10, 8, 20, 16, {0, 0, 255, 255});
    EXPECT_EQ(doc.PaintStroke(kind, Paint()), painted | DocumentChange::WorkPhoto);
    EXPECT_EQ(AllPixels(doc.workPhoto.get()), AllPixels(set.basePhoto));
    EXPECT_EQ(AllPixels(doc.workPhoto.get()), clean);
    EXPECT_EQ(set.present, 1);
    EXPECT_EQ(PixelAt(set.paintedMask, 15, 12)[3], 255);
    EXPECT_EQ(PixelAt(set.paintedMask, 40, 28)[3], 0);

    // Half the block erased: the mask keeps the other half, the photo is the base photo again.
    Brush(doc, 10, 8, 15, 16, {0, 255, 0, 255});
    EXPECT_EQ(doc.EraseStroke(kind, Paint()), painted | DocumentChange::WorkPhoto);
    EXPECT_EQ(AllPixels(doc.workPhoto.get()), AllPixels(set.basePhoto));
    EXPECT_EQ(AllPixels(doc.workPhoto.get()), clean);
    EXPECT_EQ(PixelAt(set.paintedMask, 11, 12)[3], 0);
    EXPECT_EQ(PixelAt(set.paintedMask, 18, 12)[3], 255);
  }
}

// The work photo replaced between strokes (a restore, a new start, a brow warp): the next stroke is
// measured against the new photo and gives it back, instead of painting the change as its own and
// undoing it. With the photo unchanged the sets keep their copies as they were.
TEST(MakeupDocumentPainting, ThePhotoReplacedBetweenStrokesIsWhatTheNextStrokeKeeps) {
  const auto replaced = MakeBitmap(48, 32, kSkin);
  for (int y = 2; y < 6; ++y)
    for (int x = 30; x < 40; ++x) SetPixelAt(replaced.get(), x, y, {60, 70, 80, 255});
  for (int route = 0; route < 3; ++route) {
    SCOPED_TRACE(route);
    MakeupDocument doc;
    GivePhoto(doc, 48, 32);
    ASSERT_EQ(doc.PreparePainting(FeatureKind::Blush), DocumentChange::BlushPainting);
    ASSERT_EQ(doc.PreparePainting(FeatureKind::Lips), DocumentChange::LipsPainting);
    Gdiplus::Bitmap* const untouchedBase = doc.eyeShadowPaint.basePhoto.get();  // never prepared: none
    if (route == 0) doc.RestoreWorkPhoto(replaced.get());
    if (route == 1) doc.StartWorkFrom(replaced.get());
    if (route == 2) {
      doc.workPhoto.reset(CloneWholeBitmap(replaced.get()));
      doc.FollowWorkPhoto();
    }
    for (const PaintedLayerSet* set : {&doc.blushPaint, &doc.lipsPaint}) {
      EXPECT_EQ(AllPixels(set->basePhoto), AllPixels(replaced.get()));
      EXPECT_EQ(AllPixels(set->strokeCanvas), AllPixels(replaced.get()));
    }
    EXPECT_EQ(doc.eyeShadowPaint.basePhoto.get(), untouchedBase);

    Brush(doc, 10, 8, 20, 16, {0, 0, 255, 255});
    EXPECT_EQ(doc.PaintStroke(FeatureKind::Blush, Paint()), DocumentChange::BlushPainting | DocumentChange::WorkPhoto);
    EXPECT_EQ(AllPixels(doc.workPhoto.get()), AllPixels(replaced.get())) << "the replaced photo stays";
    EXPECT_EQ(PixelAt(doc.blushPaint.paintedMask, 15, 12)[3], 255);
    EXPECT_EQ(PixelAt(doc.blushPaint.paintedMask, 35, 4)[3], 0) << "the replacement is not paint";
  }
  // A photo of another size is left to the reset that comes with it.
  MakeupDocument doc;
  GivePhoto(doc, 48, 32);
  doc.PreparePainting(FeatureKind::Blush);
  const std::vector<Px> clean = AllPixels(doc.workPhoto.get());
  doc.workPhoto = MakeBitmap(20, 10, {1, 2, 3, 255});
  doc.FollowWorkPhoto();
  EXPECT_EQ(AllPixels(doc.blushPaint.basePhoto), clean);
}

TEST(MakeupDocumentPainting, WhatChangesNothingSaysNothing) {
  MakeupDocument doc;
  // No photo: nothing to prepare or paint.
  EXPECT_EQ(doc.PreparePainting(FeatureKind::Blush), DocumentChange::None);
  EXPECT_EQ(doc.PaintStroke(FeatureKind::Blush, Paint()), DocumentChange::None);
  EXPECT_EQ(doc.blushPaint.basePhoto, nullptr);

  GivePhoto(doc, 24, 16);
  // Features without a painted set, and hair, whose strokes have their own verbs.
  for (FeatureKind kind : {FeatureKind::Foundation, FeatureKind::Eyebrows, FeatureKind::HairDye}) {
    EXPECT_EQ(doc.PaintStroke(kind, Paint()), DocumentChange::None) << static_cast<int>(kind);
    EXPECT_EQ(doc.EraseStroke(kind, Paint()), DocumentChange::None) << static_cast<int>(kind);
  }
  // A stroke that painted nothing, and an erase over nothing painted.
  ASSERT_EQ(doc.PreparePainting(FeatureKind::Lips), DocumentChange::LipsPainting);
  EXPECT_EQ(doc.PaintStroke(FeatureKind::Lips, Paint()), DocumentChange::None);
  Brush(doc, 2, 2, 6, 6, {0, 0, 255, 255});
  EXPECT_EQ(doc.EraseStroke(FeatureKind::Lips, Paint()), DocumentChange::LipsPainting | DocumentChange::WorkPhoto);
  EXPECT_EQ(AllPixels(doc.workPhoto.get()), AllPixels(doc.lipsPaint.basePhoto));
  EXPECT_EQ(doc.lipsPaint.present, 1);
}

// Opening the hair tab again and again without a stroke must not pile up empty kept layers, and
// the dye is drawn exactly while some is kept or painted.
TEST(MakeupDocumentHair, OnlyPaintedDyeIsKeptAndClearingLeavesNothingDrawn) {
  MakeupDocument doc;
  for (auto verb : {&MakeupDocument::OpenHairDye, &MakeupDocument::KeepHairDye, &MakeupDocument::ClearHairDye})
    EXPECT_EQ((doc.*verb)(), DocumentChange::None);  // no photo
  GivePhoto(doc, 24, 16);
  PaintedLayerSet& hair = doc.hairPaint;
  EXPECT_EQ(doc.OpenHairDye(), DocumentChange::HairPainting);
  EXPECT_EQ(hair.present, 0);
  EXPECT_EQ(AllPixels(hair.basePhoto), AllPixels(doc.workPhoto.get()));
  EXPECT_EQ(doc.KeepHairDye(), DocumentChange::None);  // nothing painted

  // What a stroke leaves: dye on the layer, the set drawn.
  SetPixelAt(hair.layer.get(), 5, 5, {10, 20, 200, 180});
  hair.present = 1;
  EXPECT_EQ(doc.KeepHairDye(), DocumentChange::HairPainting);
  EXPECT_EQ(hair.committedLayers.size(), 1u);
  EXPECT_EQ(PixelAt(hair.committedLayers[0].get(), 5, 5)[3], 180);
  for (int visit = 0; visit < 3; ++visit) {
    EXPECT_EQ(doc.OpenHairDye(), DocumentChange::HairPainting);
    EXPECT_EQ(hair.committedLayers.size(), 1u);
    EXPECT_EQ(hair.present, 1);  // the kept dye stays on the photo
  }

  EXPECT_EQ(doc.ClearHairDye(), DocumentChange::HairPainting);
  EXPECT_EQ(hair.present, 0);
  EXPECT_TRUE(hair.committedLayers.empty());
  EXPECT_TRUE(hair.committedCopies.empty());
  EXPECT_EQ(CountAlpha(hair.layer.get()), 0);
  EXPECT_EQ(AllPixels(hair.basePhoto), AllPixels(doc.workPhoto.get()));
  EXPECT_EQ(doc.ClearHairDye(), DocumentChange::None);
}

class MakeupDocumentBlush : public ::testing::Test {
 protected:
  MakeupDocumentBlush() {
    DefaultFace(1.0, doc.landmarks, doc.controlPoints);
    GivePhoto(doc, 400, 500);
  }
  MakeupDocument doc;
  // A rounded cheek of five points spanning (100, 200) to (160, 250), and the same further right.
  const std::vector<POINT> left = {{100, 220}, {130, 200}, {160, 220}, {150, 250}, {110, 250}};
  const std::vector<POINT> right = {{240, 220}, {270, 200}, {300, 220}, {290, 250}, {250, 250}};
};

TEST_F(MakeupDocumentBlush, CheeksAreBuiltFromTheirPoints) {
  EXPECT_FALSE(doc.HasBlush());
  EXPECT_EQ(doc.SetBlushPoints(left, right), DocumentChange::BlushShape);
  EXPECT_EQ(doc.SetBlushColors(RGB(255, 0, 0), RGB(0, 0, 255)), DocumentChange::BlushLook);
  for (int side : {0, 1})
    EXPECT_EQ(doc.BuildBlushCheek(side, BlushFill::Gradient, 30), DocumentChange::BlushLayers) << side;
  ASSERT_TRUE(doc.HasBlush());
  // The outline's box with a 20-pixel margin.
  const RECT r = doc.blushLayer[1].rect;
  EXPECT_EQ((std::vector<long>{r.left, r.top, r.right, r.bottom}), (std::vector<long>{220, 180, 320, 270}));
  EXPECT_GT(CountAlpha(doc.blushLayer[0].image.get()), 0);
  EXPECT_EQ(AllPixels(doc.blushLayer[0].image.get()), AllPixels(doc.blushLayer[0].sourceImage.get()));

  const std::vector<int> before = Alphas(doc.blushLayer[1].image.get());
  EXPECT_EQ(doc.HalveBlush(), DocumentChange::BlushLayers);
  const std::vector<int> after = Alphas(doc.blushLayer[1].image.get());
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i], before[i] / 2) << i;
  EXPECT_EQ(Alphas(doc.blushLayer[1].sourceImage.get()), after);

  doc.blushLayer[0].link = 7;
  EXPECT_EQ(doc.NameBlush(L"left", L"right"), DocumentChange::BlushLook);
  EXPECT_EQ(doc.blushLayer[0].name, CString(L"left"));
  EXPECT_EQ(doc.blushLayer[0].link, 0);
}

TEST_F(MakeupDocumentBlush, AnOutlineThatEnclosesNothingLeavesTheCheekAsItWas) {
  doc.SetBlushPoints(left, right);
  ASSERT_EQ(doc.BuildBlushCheek(0, BlushFill::Single, 0), DocumentChange::BlushLayers);
  const Gdiplus::Bitmap* image = doc.blushLayer[0].image.get();
  const std::vector<Px> pixels = AllPixels(doc.blushLayer[0].image.get());
  struct Case {
    const char* what;
    std::vector<POINT> points;
    int side;
  };
  const Case cases[] = {
      {"cleared: five points at the origin", {}, 0},
      {"two points", {{100, 220}, {160, 250}}, 0},
      {"a flat line", {{100, 220}, {130, 220}, {160, 220}}, 0},
      {"no such cheek", left, 2},
  };
  for (const Case& c : cases) {
    if (c.points.empty()) {
      EXPECT_EQ(doc.ClearBlushPoints(), DocumentChange::BlushShape);
      EXPECT_EQ(doc.blushLayer[0].points, std::vector<POINT>(5, POINT{0, 0}));
    } else {
      doc.SetBlushPoints(c.points, right);
    }
    EXPECT_EQ(doc.BuildBlushCheek(c.side, BlushFill::Single, 0), DocumentChange::None) << c.what;
    EXPECT_EQ(doc.blushLayer[0].image.get(), image) << c.what;
    EXPECT_EQ(AllPixels(doc.blushLayer[0].image.get()), pixels) << c.what;
  }
  EXPECT_EQ(doc.HalveBlushCheek(-1), DocumentChange::None);
}

}  // namespace
