// Hair strokes work the set's bitmaps in place over the stroke's box; every byte they leave must
// be the one the shared painting steps give, built here the plain way (whole bitmaps copied).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Region.h"

namespace {

constexpr int kW = 48, kH = 40;

// The steps the hair operations are made of, each on whole copies.
namespace plain {

using namespace painting;

using Owned = std::unique_ptr<Gdiplus::Bitmap>;

// Dyes everything in the painted mask anew in one colour, starting from a clean base photo. With
// nothing painted it resets the set and gives false.
bool Recolor(PaintedLayerSet& s, Owned& work, int radius, const int rgb[3]) {
  ReplaceBitmap(work, CloneWholeBitmap(s.basePhoto));
  StrokeLayers made;
  // A copy, because binarising works in place and the set's own painted mask is still needed as it
  // is.
  Owned working(CloneWholeBitmap(s.paintedMask));
  MaskBox box;
  if (!BinariseAndBound(working.get(), box) || box.Empty()) {
    ResetPaintedLayerSet(s, work.get());
    return false;
  }
  made.blurredMask.reset(BlurredBlock(working.get(), box, radius));
  made.tintedLayer.reset(Dye(s.sourceImage.get(), made.blurredMask.get(), rgb));
  // The fresh tint replaces the layer outright, whereas Add lays its tint over the old layer.
  made.layer.reset(CloneWholeBitmap(made.tintedLayer));
  StrokeBuffers keep;
  Store(s, std::move(made), keep);
  return true;
}

// Gives 1 for a stroke that was stored and 0 when nothing was painted or a step failed.
int Add(PaintedLayerSet& s, Owned& work, Gdiplus::Region* face, int radius, const int rgb[3]) {
  int changed = 0;
  ReplaceBitmap(s.blurredMask, StrokeMask(work.get(), s.strokeCanvas.get(), changed));
  // Restored before any return, so the brush marks don't stay in the work photo even when the
  // stroke gives 0.
  ReplaceBitmap(work, CloneWholeBitmap(s.basePhoto));
  if (!changed || !ClearAlphaInRegion(s.blurredMask.get(), face)) return 0;
  StrokeLayers made;
  MaskBox box;
  if (!BinariseAndBound(s.blurredMask.get(), box)) return 0;
  // The union extends the record of all that is painted, but only the new stroke is blurred and
  // dyed below. Earlier strokes thus keep their own colour and soft edge in the layer.
  made.paintedMask.reset(UnionMask(s.blurredMask.get(), s.paintedMask.get()));
  made.blurredMask.reset(BlurredBlock(s.blurredMask.get(), box, radius));
  made.tintedLayer.reset(Dye(s.sourceImage.get(), made.blurredMask.get(), rgb));
  made.layer.reset(AlphaOverComposite(made.tintedLayer.get(), s.layer.get()));
  // Up to here only the blurred mask and the work photo have changed, so a failed step leaves the
  // painted mask and the layers as they were.
  if (!made.Complete()) return 0;
  StrokeBuffers keep;
  Store(s, std::move(made), keep);
  return 1;
}

// Takes the stroke off the painted mask and dyes what is left again, so hair from earlier strokes
// takes this call's colour and radius. It needs no face region, since erasing only shrinks the
// mask.
int Erase(PaintedLayerSet& s, Owned& work, int radius, const int rgb[3]) {
  int changed = 0;
  ReplaceBitmap(s.blurredMask, StrokeMask(work.get(), s.strokeCanvas.get(), changed));
  if (!changed) return 0;
  ReplaceBitmap(s.paintedMask, SubtractMask(s.blurredMask.get(), s.paintedMask.get()));
  Recolor(s, work, radius, rgb);
  // Set after Recolor, whose result is ignored: erasing the last of the hair resets the set, yet
  // the stroke still counts and gives 1.
  s.present = 1;
  return 1;
}

}  // namespace plain

// Colours vary from pixel to pixel, so a shifted or wrongly bounded copy shows up. The first
// channel peaks at 40 + 3 * 47 = 181, below the brush's 250, so each painted pixel differs from
// the photo.
std::unique_ptr<Gdiplus::Bitmap> Photo() {
  auto b = MakeBitmap(kW, kH, {0, 0, 0, 255});
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) SetPixelAt(b.get(), x, y, {40 + 3 * x, 90 + y, 150 + (x * y) % 90, 255});
  return b;
}

// One hair session run both ways side by side.
struct Session {
  PaintedLayerSet set;
  std::unique_ptr<Gdiplus::Bitmap> work = Photo();
  Session() { PreparePaintedLayerSet(set, work.get()); }
};

// The right and bottom bounds are excluded, so a box of four zeros paints nothing.
void Paint(Gdiplus::Bitmap* work, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) SetPixelAt(work, x, y, {250, 10, 10, 255});
}

// A photo drawn by a rule per pixel, its hair set prepared, dyed red by brush strokes.
struct HairScene {
  // Both the picture the set is prepared from and the work photo that later strokes are painted
  // on.
  std::unique_ptr<Gdiplus::Bitmap> photo;
  PaintedLayerSet set;
  template <class PixelRule>
  HairScene(int w, int h, PixelRule rule) : photo(MakeBitmap(w, h, {0, 0, 0, 255})) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixelAt(photo.get(), x, y, rule(x, y));
    PreparePaintedLayerSet(set, photo.get());
  }
  int Stroke(int x0, int y0, int x1, int y1, Gdiplus::Region& face) {
    Paint(photo.get(), x0, y0, x1, y1);
    return painting::AddHairStroke(set, photo.get(), &face, 3, kRed);
  }
  bool Recolor(const int rgb[3] = kRed) { return painting::RecolorHair(set, photo.get(), 3, rgb); }
  int Alpha(int x, int y) const { return PixelAt(set.layer.get(), x, y)[3]; }
  static constexpr int kRed[3] = {200, 40, 30};
};

// On a difference ASSERT_EQ leaves only this helper, so the calling test still runs its remaining
// steps.
void ExpectSame(Session& fast, Session& slow, const std::string& step) {
  using Slot = std::unique_ptr<Gdiplus::Bitmap> PaintedLayerSet::*;
  const Slot slots[] = {&PaintedLayerSet::blurredMask, &PaintedLayerSet::paintedMask, &PaintedLayerSet::tintedLayer,
                        &PaintedLayerSet::layer,       &PaintedLayerSet::layerCopy,   &PaintedLayerSet::sourceImage,
                        &PaintedLayerSet::basePhoto,   &PaintedLayerSet::strokeCanvas};
  std::vector<std::pair<Gdiplus::Bitmap*, Gdiplus::Bitmap*>> pairs = {{fast.work.get(), slow.work.get()}};
  for (Slot slot : slots) pairs.emplace_back((fast.set.*slot).get(), (slow.set.*slot).get());
  // Must keep the order of pairs, the work photo first and then the slots, or a failure names the
  // wrong bitmap.
  const char* names[] = {"work photo", "blurred mask", "painted mask", "tinted layer", "layer",
                         "layer copy", "source",     "base photo",   "canvas"};
  for (size_t i = 0; i < pairs.size(); ++i)
    ASSERT_EQ(AllPixels(pairs[i].first), AllPixels(pairs[i].second)) << step << ": " << names[i];
  EXPECT_EQ(fast.set.present, slow.set.present) << step;
}

TEST(HairStrokesTest, StrokesGiveTheBytesOfTheSharedSteps) {
  struct Step {
    const char* name;
    bool erase;
    int x0, y0, x1, y1;  // painted box; empty for a stroke that changed nothing
    int radius;
    std::array<int, 3> rgb;
  };
  // The steps run in order on the same two sessions, each starting from the masks and layers the
  // one before left. The last stroke relies on the full erase having emptied the set.
  const Step steps[] = {
      {"nothing painted", false, 0, 0, 0, 0, 6, {200, 40, 30}},
      {"inside the face only", false, 20, 14, 26, 20, 6, {200, 40, 30}},
      {"across the face edge", false, 10, 4, 24, 16, 6, {200, 40, 30}},
      {"at the photo's corner", false, 40, 32, 48, 40, 6, {30, 60, 220}},
      {"radius 0", false, 2, 30, 9, 36, 0, {30, 60, 220}},
      {"grey colour", false, 0, 0, 5, 12, 4, {128, 128, 128}},
      {"erase a part", true, 8, 2, 14, 14, 5, {90, 200, 60}},
      {"erase nothing", true, 0, 0, 0, 0, 5, {90, 200, 60}},
      {"paint again", false, 30, 2, 46, 8, 3, {90, 200, 60}},
      {"erase everything", true, 0, 0, kW, kH, 5, {90, 200, 60}},
      {"after the reset", false, 4, 4, 12, 10, 6, {200, 40, 30}},
  };
  Session fast, slow;
  // Covers x 16 to 31 and y 10 to 29. The box at x 20 to 25, y 14 to 19 lies wholly inside and is
  // cut away entirely; the one at x 10 to 23, y 4 to 15 loses only the overlap.
  Gdiplus::Region face(Gdiplus::Rect(16, 10, 16, 20));
  for (const Step& st : steps) {
    Paint(fast.work.get(), st.x0, st.y0, st.x1, st.y1);
    Paint(slow.work.get(), st.x0, st.y0, st.x1, st.y1);
    const int* rgb = st.rgb.data();
    const int a = st.erase ? painting::EraseHairStroke(fast.set, fast.work.get(), st.radius, rgb)
                           : painting::AddHairStroke(fast.set, fast.work.get(), &face, st.radius, rgb);
    const int b = st.erase ? plain::Erase(slow.set, slow.work, st.radius, rgb)
                           : plain::Add(slow.set, slow.work, &face, st.radius, rgb);
    EXPECT_EQ(a, b) << st.name;
    ExpectSame(fast, slow, st.name);
  }
  // Re-dyeing in another colour, then without any hair.
  const int rgb[3] = {10, 120, 240};
  // The last stroke lay left of the face, so there is hair left to dye here.
  EXPECT_EQ(painting::RecolorHair(fast.set, fast.work.get(), 7, rgb), plain::Recolor(slow.set, slow.work, 7, rgb));
  ExpectSame(fast, slow, "recolour");
}

// The brush is the user's: a stroke over dark hair and the light wall beside it dyes both where
// painted, in the plain tint of the photo (dark hair gets no lift), and nothing inside the face.
// The eraser then takes the spill off the wall, and the hair keeps its dye.
TEST(HairStrokesTest, WhatIsPaintedIsDyedAndTheEraserTakesOffASpill) {
  constexpr int w = 60, h = 40;
  // The grain runs from -5 to 5. Rows from 20 down are skin; above them is dark hair left of x =
  // 30 and light wall from there on.
  HairScene scene(w, h, [](int x, int y) {
    const int grain = (x * 7 + y * 13) % 11 - 5;
    const Px hairPx{8 + grain / 2 + 3, 10 + grain / 2 + 3, 14 + grain + 5, 255};
    const Px wallPx{205 + grain, 208 + grain, 212 + grain, 255};
    const Px skinPx{140 + grain, 165 + grain, 215 + grain, 255};
    return y >= 20 ? skinPx : x < 30 ? hairPx : wallPx;
  });
  // Made before the stroke paints on the photo, otherwise the brush colour would be tinted instead
  // of the hair and wall.
  const std::unique_ptr<Gdiplus::Bitmap> tinted(
      TintBitmapToColor(scene.photo.get(), HairScene::kRed[0], HairScene::kRed[1], HairScene::kRed[2]));
  Gdiplus::Region face(Gdiplus::Rect(0, 20, w, 20));
  // Paints x 0 to 43 and y 2 to 29: hair, 14 columns of wall and the face's upper 10 rows.
  ASSERT_EQ(scene.Stroke(0, 2, 44, 30, face), 1);
  // Two points on hair and one on the wall, each at least 6 pixels inside the stroke's edges,
  // where the blur is expected to leave full alpha.
  for (POINT p : {POINT{10, 8}, POINT{26, 10}, POINT{36, 8}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    const Px dyed = PixelAt(scene.set.layer.get(), p.x, p.y), tint = PixelAt(tinted.get(), p.x, p.y);
    EXPECT_EQ(dyed[3], 255);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(dyed[c], tint[c]) << "channel " << c;
  }
  EXPECT_EQ(scene.Alpha(24, 30), 0);  // the face keeps no dye
  // The eraser over the wall.
  Paint(scene.photo.get(), 30, 0, w, 20);
  // What stays painted ends at x = 29, so (40, 8) is 11 columns outside it and (10, 8) is 19
  // columns inside, both clear of the soft edge.
  ASSERT_EQ(painting::EraseHairStroke(scene.set, scene.photo.get(), 3, HairScene::kRed), 1);
  EXPECT_EQ(scene.Alpha(40, 8), 0);
  EXPECT_EQ(scene.Alpha(10, 8), 255);
}

}  // namespace
