/*
 * Checks how brush strokes on the work photo are turned into the painted layers of eye shadow,
 * lips and blush, and how an eraser stroke takes them away again. Each test picks a tab, marks a
 * rectangle on the photo and hands copies of that tab's set to the view, which returns 1 when it
 * took the stroke and 0 when there was nothing to take. A stroke that was taken is wiped from the
 * photo, so the next one starts from a plain photo.
 */
#include <gtest/gtest.h>

#include "kalyra/renderer/PaintedLayerSet.h"
#include "kalyra/bars/tests/PaintFixture.h"

namespace {

class PaintedLayersTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    // A face region over the whole photo: painted features ignore it.
    view.faceRegion.reset(new Gdiplus::Region(Gdiplus::Rect(0, 0, kW, kH)));
    // The base SetUp must have run, since the sets are prepared from the work photo it makes.
    for (FeatureKind kind : {FeatureKind::HairDye, FeatureKind::EyeShadow, FeatureKind::Lips, FeatureKind::Blush})
      PreparePaintedLayerSet(*view.Document().PaintedSetOf(kind), view.workPhoto.get());
    SetColour(220, 30, 30);
  }

  // The view's mouse-up handler: copies of the current set, add or erase.
  int Add() {
    // The set is dereferenced directly, so Add and Erase need a current tab that has one. The
    // check of tabs 0, 1 and 3 calls the view itself for that reason.
    PaintedLayerSet& s = *view.Document().PaintedSetOf(static_cast<FeatureKind>(bar.currentFeature));
    return view.AddPaintedStroke(painting::CopyStrokeBuffers(s));
  }
  int Erase() {
    PaintedLayerSet& s = *view.Document().PaintedSetOf(static_cast<FeatureKind>(bar.currentFeature));
    return view.ErasePaintedStroke(painting::CopyStrokeBuffers(s));
  }

  // Equality covers the bitmap addresses as well as the pixels, so a set whose bitmaps were
  // replaced by equal ones counts as changed. The pointers are not owned.
  struct Snapshot {
    std::vector<Gdiplus::Bitmap*> pointers;
    std::vector<std::vector<Px>> pixels;
    int present;
    bool operator==(const Snapshot&) const = default;
  };
  static Snapshot Take(const PaintedLayerSet& s) {
    Snapshot out{{s.blurredMask.get(), s.paintedMask.get(), s.tintedLayer.get(), s.layer.get(), s.layerCopy.get(),
                  s.sourceImage.get(), s.basePhoto.get(), s.strokeCanvas.get()},
                 {},
                 s.present};
    for (Gdiplus::Bitmap* b : out.pointers) out.pixels.push_back(AllPixels(b));
    return out;
  }
};

TEST_F(PaintedLayersTest, AStrokeChangesOnlyTheSetOfTheCurrentTab) {
  for (int kind : {4, 8, 9}) {
    bar.currentFeature = kind;
    // Taken anew for each tab, so the paint left by the earlier tabs is part of what must stay.
    // Hair dye is compared too, though no stroke goes to it.
    std::vector<Snapshot> before;
    for (FeatureKind other : {FeatureKind::HairDye, FeatureKind::EyeShadow, FeatureKind::Lips, FeatureKind::Blush})
      before.push_back(Take(*view.Document().PaintedSetOf(other)));
    Stroke(10, 10, 20, 20);  // inside the face region
    ASSERT_EQ(Add(), 1) << kind;
    EXPECT_TRUE(PhotoIsClean());
    int index = 0;
    for (FeatureKind other : {FeatureKind::HairDye, FeatureKind::EyeShadow, FeatureKind::Lips, FeatureKind::Blush}) {
      const PaintedLayerSet& s = *view.Document().PaintedSetOf(other);
      if (other == static_cast<FeatureKind>(kind)) {
        EXPECT_EQ(s.present, 1);
        // The mark is 10 by 10 pixels, and the mask holds exactly those 100.
        EXPECT_EQ(CountAlpha(s.paintedMask), 100);
        EXPECT_GT(PixelAt(s.layer, 15, 15)[3], 200);
        EXPECT_EQ(Alphas(s.layerCopy), Alphas(s.layer));
      } else {
        EXPECT_TRUE(Take(s) == before[index]) << "tab " << kind << " touched set " << static_cast<int>(other);
      }
      ++index;
    }
  }
  EXPECT_EQ(view.brushState, 0);
}

TEST_F(PaintedLayersTest, TwoColoursThenAnEraserStrokeRetintsTheRest) {
  bar.currentFeature = 4;
  PaintedLayerSet& s = view.eyeShadowPaint;
  Stroke(2, 2, 10, 10);
  ASSERT_EQ(Add(), 1);
  SetColour(30, 30, 220);
  Stroke(30, 2, 38, 10);
  ASSERT_EQ(Add(), 1);
  // Adding a stroke in a second colour leaves the first mark in its own colour.
  Px red = PixelAt(s.layer, 5, 5), blue = PixelAt(s.layer, 34, 5);
  EXPECT_GT(red[2], red[0]);
  EXPECT_GT(blue[0], blue[2]);

  // Takes columns 30 and 31 off the second mark and leaves 32 to 37.
  Stroke(30, 2, 32, 10);
  ASSERT_EQ(Erase(), 1);
  EXPECT_TRUE(PhotoIsClean());
  EXPECT_EQ(PixelAt(s.paintedMask, 30, 5)[3], 0);
  // An erase tints all remaining paint in the colour selected now, so the red mark turns blue and
  // matches the rest of the second one.
  red = PixelAt(s.layer, 5, 5);
  EXPECT_GT(red[0], red[2]);
  EXPECT_EQ(red, PixelAt(s.layer, 35, 5));
}

TEST_F(PaintedLayersTest, ErasingAllPaintResetsTheSetAndAgainAfterAReset) {
  bar.currentFeature = 8;
  PaintedLayerSet& s = view.lipsPaint;
  Stroke(4, 4, 12, 12);
  ASSERT_EQ(Add(), 1);
  // The second round erases where no paint is left. It still returns 1, because the stroke changed
  // the photo.
  for (int round = 0; round < 2; ++round) {
    Stroke(0, 0, 16, 16);
    ASSERT_EQ(Erase(), 1) << round;
    EXPECT_TRUE(PhotoIsClean());
    for (Gdiplus::Bitmap* b : {s.layer.get(), s.layerCopy.get(), s.paintedMask.get(), s.blurredMask.get()})
      EXPECT_EQ(CountAlpha(b), 0);
    for (Gdiplus::Bitmap* b : {s.tintedLayer.get(), s.sourceImage.get(), s.basePhoto.get(), s.strokeCanvas.get()})
      for (const Px& p : AllPixels(b)) ASSERT_EQ(p, kPhoto);
    // The flag stays 1 with all paint gone, so it does not tell whether the set holds any.
    EXPECT_EQ(s.present, 1);
    EXPECT_EQ(CountAlpha(view.makeupOverlay.get()), 0);  // the compositor draws nothing for it
  }
}

// A stroke that changes nothing (or a tab without a painted set) keeps the set as it was and
// releases every copy it was handed; the leak checker sees any copy left behind.
TEST_F(PaintedLayersTest, NothingChangedKeepsTheSetAndReleasesTheCopies) {
  bar.currentFeature = 9;
  Stroke(4, 4, 8, 8);
  ASSERT_EQ(Add(), 1);
  const Snapshot before = Take(view.blushPaint);
  // The photo was restored by the first Add, so neither call finds a stroke.
  EXPECT_EQ(Add(), 0);
  EXPECT_EQ(Erase(), 0);
  EXPECT_TRUE(Take(view.blushPaint) == before);

  // A missing bitmap is passed as null; the layer copy is made anew.
  bar.currentFeature = 4;
  ReplaceBitmap(view.eyeShadowPaint.layerCopy, nullptr);
  Stroke(4, 4, 8, 8);
  EXPECT_EQ(Add(), 1);
  EXPECT_EQ(Alphas(view.eyeShadowPaint.layerCopy), Alphas(view.eyeShadowPaint.layer));

  // Other tabs have no painted set here: the photo is left as it is.
  for (int kind : {0, 1, 3}) {
    Stroke(4, 4, 8, 8);
    bar.currentFeature = 9;
    // The buffers come from the blush set because the tab under test has none to copy.
    PaintedLayerSet& s = view.blushPaint;
    bar.currentFeature = kind;
    EXPECT_EQ(view.AddPaintedStroke(painting::CopyStrokeBuffers(s)), 0);
    EXPECT_EQ(view.ErasePaintedStroke(painting::CopyStrokeBuffers(s)), 0);
    EXPECT_FALSE(PhotoIsClean());
    // The stroke was not taken and is still on the photo, so it is put back by hand for the next
    // tab.
    ReplaceBitmap(view.workPhoto, Copy(s.basePhoto));
  }
  EXPECT_TRUE(Take(view.blushPaint) == before);
}

}  // namespace
