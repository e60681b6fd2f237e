// Hair strokes work the set's bitmaps in place over the stroke's box; every byte they leave must
// be the one the shared painting steps and the hair steps give, built here the plain way (whole
// bitmaps copied).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

bool Recolor(PaintedLayerSet& s, Owned& work, int radius, const int rgb[3]) {
  ReplaceBitmap(work, CloneWholeBitmap(s.basePhoto));
  StrokeLayers made;
  Owned working(CloneWholeBitmap(s.paintedMask));
  MaskBox box;
  if (!BinariseAndBound(working.get(), box) || box.Empty()) {
    ResetPaintedLayerSet(s, work.get());
    return false;
  }
  made.blurredMask.reset(BlurredBlock(working.get(), box, radius));
  FollowPaintedHair(made.blurredMask.get(), s.paintedMask.get(), s.sourceImage.get());
  made.tintedLayer.reset(DyeHair(s.sourceImage.get(), made.blurredMask.get(), rgb));
  made.layer.reset(CloneWholeBitmap(made.tintedLayer));
  StrokeBuffers keep;
  Store(s, std::move(made), keep);
  return true;
}

int Add(PaintedLayerSet& s, Owned& work, Gdiplus::Region* face, int radius, const int rgb[3]) {
  int changed = 0;
  ReplaceBitmap(s.blurredMask, StrokeMask(work.get(), s.strokeCanvas.get(), changed));
  ReplaceBitmap(work, CloneWholeBitmap(s.basePhoto));
  if (!changed || !KeepHairOfStroke(s.blurredMask.get(), face, s.sourceImage.get(), s.paintedMask.get())) return 0;
  StrokeLayers made;
  MaskBox box;
  if (!BinariseAndBound(s.blurredMask.get(), box)) return 0;
  made.paintedMask.reset(UnionMask(s.blurredMask.get(), s.paintedMask.get()));
  made.blurredMask.reset(BlurredBlock(s.blurredMask.get(), box, radius));
  FollowPaintedHair(made.blurredMask.get(), made.paintedMask.get(), s.sourceImage.get());
  made.tintedLayer.reset(DyeHair(s.sourceImage.get(), made.blurredMask.get(), rgb));
  made.layer.reset(AlphaOverComposite(made.tintedLayer.get(), s.layer.get()));
  if (!made.Complete()) return 0;
  StrokeBuffers keep;
  Store(s, std::move(made), keep);
  return 1;
}

int Erase(PaintedLayerSet& s, Owned& work, int radius, const int rgb[3]) {
  int changed = 0;
  ReplaceBitmap(s.blurredMask, StrokeMask(work.get(), s.strokeCanvas.get(), changed));
  if (!changed) return 0;
  ReplaceBitmap(s.paintedMask, SubtractMask(s.blurredMask.get(), s.paintedMask.get()));
  Recolor(s, work, radius, rgb);
  s.present = 1;
  return 1;
}

}  // namespace plain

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

void Paint(Gdiplus::Bitmap* work, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) SetPixelAt(work, x, y, {250, 10, 10, 255});
}

// A photo drawn by a rule per pixel, its hair set prepared, dyed red by brush strokes.
struct HairScene {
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

void ExpectSame(Session& fast, Session& slow, const std::string& step) {
  using Slot = std::unique_ptr<Gdiplus::Bitmap> PaintedLayerSet::*;
  const Slot slots[] = {&PaintedLayerSet::blurredMask, &PaintedLayerSet::paintedMask, &PaintedLayerSet::tintedLayer,
                        &PaintedLayerSet::layer,       &PaintedLayerSet::layerCopy,   &PaintedLayerSet::sourceImage,
                        &PaintedLayerSet::basePhoto,   &PaintedLayerSet::strokeCanvas};
  std::vector<std::pair<Gdiplus::Bitmap*, Gdiplus::Bitmap*>> pairs = {{fast.work.get(), slow.work.get()}};
  for (Slot slot : slots) pairs.emplace_back((fast.set.*slot).get(), (slow.set.*slot).get());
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
  EXPECT_EQ(painting::RecolorHair(fast.set, fast.work.get(), 7, rgb), plain::Recolor(slow.set, slow.work, 7, rgb));
  ExpectSame(fast, slow, "recolour");
}

// Dye follows the hair under the stroke, not the brush: the wall the brush also covered stays
// undyed, and so does the forehead's skin, but hair hanging over the forehead (inside the face
// region) is dyed. Upper half: dark hair left of x 30, a light wall right of it; lower half, the
// face region: skin, with a fringe of the hair left of x 12.
TEST(HairStrokesTest, DyeFollowsTheHairNotTheBrush) {
  constexpr int w = 60, h = 40;
  HairScene scene(w, h, [](int x, int y) {
    const int grain = (x * 7 + y * 13) % 11 - 5;
    const bool hair = y < 20 ? x < 30 : x < 12;
    const Px hairPx{35 + grain, 45 + grain, 70 + 2 * grain, 255};
    const Px wallPx{205 + grain, 208 + grain, 212 + grain, 255};
    const Px skinPx{140 + grain, 165 + grain, 215 + grain, 255};
    return hair ? hairPx : y < 20 ? wallPx : skinPx;
  });
  Gdiplus::Region face(Gdiplus::Rect(0, 20, w, 20));
  ASSERT_EQ(scene.Stroke(0, 4, 36, 30, face), 1);
  EXPECT_GT(scene.Alpha(10, 10), 200);  // hair
  EXPECT_GT(scene.Alpha(26, 12), 150);  // hair by the wall
  EXPECT_LT(scene.Alpha(33, 10), 30);   // the wall under the brush
  EXPECT_LT(scene.Alpha(38, 10), 30);   // the wall beside it, under the soft edge
  EXPECT_GT(scene.Alpha(5, 25), 150);   // the fringe over the forehead
  EXPECT_EQ(scene.Alpha(24, 26), 0);    // the forehead
  // Re-dyeing the whole mask keeps to the hair the same way.
  const int other[3] = {30, 60, 220};
  ASSERT_TRUE(scene.Recolor(other));
  EXPECT_GT(scene.Alpha(10, 10), 200);
  EXPECT_LT(scene.Alpha(33, 10), 30);
  EXPECT_GT(scene.Alpha(5, 25), 150);
}

// A stroke along the fringe alone, after one over the top of the head, lies all inside the face
// region: the fringe is told by the hair painted before and dyed, the forehead beside it not.
TEST(HairStrokesTest, StrokeAlongTheFringeDyesIt) {
  constexpr int w = 60, h = 40;
  HairScene scene(w, h, [](int x, int y) {
    const int grain = (x * 7 + y * 13) % 11 - 5;
    const bool hair = y < 20 || (y < 30 && x < 24);
    const Px hairPx{35 + grain, 45 + grain, 70 + 2 * grain, 255};
    const Px skinPx{140 + grain, 165 + grain, 215 + grain, 255};
    return hair ? hairPx : skinPx;
  });
  Gdiplus::Region face(Gdiplus::Rect(0, 20, w, 20));
  ASSERT_EQ(scene.Stroke(0, 2, w, 18, face), 1);
  ASSERT_EQ(scene.Stroke(2, 22, 44, 28, face), 1);
  for (const int x : {6, 12, 18}) EXPECT_GT(scene.Alpha(x, 25), 150) << x;  // the fringe
  EXPECT_LT(scene.Alpha(36, 25), 30);                                        // the forehead
}

// A stroke across a bald crown leaves the scalp (the face's own skin above the face region,
// evenly lit or lit brighter than the face) undyed while the hair at the sides it also crosses
// is dyed.
TEST(HairStrokesTest, BaldScalpUnderAStrokeStaysUndyed) {
  constexpr int w = 60, h = 40;
  for (const bool lit : {false, true}) {
    HairScene scene(w, h, [lit](int x, int y) {
      const int grain = (x * 7 + y * 13) % 11 - 5;
      const bool hair = y < 20 && (x < 12 || x >= 48);
      const Px hairPx{60 + grain, 75 + grain, 95 + 2 * grain, 255};
      const Px skinPx{120 + grain, 140 + grain, 185 + grain, 255};
      const Px scalpPx = lit ? Px{160 + grain, 186 + grain, 245 + grain, 255} : skinPx;
      return hair ? hairPx : y < 20 ? scalpPx : skinPx;
    });
    Gdiplus::Region face(Gdiplus::Rect(0, 20, w, 20));
    ASSERT_EQ(scene.Stroke(0, 2, w, 18, face), 1) << lit;
    for (const int x : {5, 54}) EXPECT_GT(scene.Alpha(x, 10), 150) << lit << x;      // the hair
    for (const int x : {20, 30, 40}) EXPECT_LT(scene.Alpha(x, 10), 30) << lit << x;  // the scalp
    ASSERT_TRUE(scene.Recolor());
    EXPECT_LT(scene.Alpha(30, 10), 30) << lit;
    EXPECT_GT(scene.Alpha(5, 10), 150) << lit;
  }
}

// Dark hair shows the dye: a red stroke over dark and near-black hair moves its colour visibly (the plain
// tint of so dark a tone stays within a few levels of black), and a re-dye does the same.
TEST(HairStrokesTest, DarkHairShowsTheDye) {
  constexpr int w = 40, h = 40;
  struct Case {
    int tone;         // the hair's grey level
    double minShift;  // how far the red must move it at least
  };
  for (const Case c : {Case{28, 30.0}, Case{8, 36.0}}) {
    HairScene scene(w, h, [&c](int x, int y) {
      const int grain = (x * 7 + y * 13) % 7 - 3;
      const int t = c.tone + grain * (c.tone + 6) / 34;
      return y < 20 ? Px{t, t - 1, t + 2, 255} : Px{120 + grain, 150 + grain, 200 + grain, 255};
    });
    Gdiplus::Region face(Gdiplus::Rect(0, 20, w, 20));
    ASSERT_EQ(scene.Stroke(0, 0, w, 18, face), 1) << c.tone;
    auto shift = [&](int x, int y) {
      const auto d = PixelAt(scene.set.layer.get(), x, y), s = PixelAt(scene.set.sourceImage.get(), x, y);
      EXPECT_GT(d[3], 200) << c.tone;
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += (d[k] - s[k]) * (d[k] - s[k]);
      return std::sqrt(sum);
    };
    EXPECT_GT(shift(20, 8), c.minShift) << c.tone;
    ASSERT_TRUE(scene.Recolor()) << c.tone;
    EXPECT_GT(shift(10, 10), c.minShift) << c.tone;
  }
}

// A stroke that covers more of the wall than of the hair framing the face (a temple stroke beside
// hair drawn back) dyes the hair and leaves the wall, which also surrounds the head, undyed.
TEST(HairStrokesTest, StrokeMostlyOverTheWallDyesOnlyTheHair) {
  constexpr int w = 60, h = 40;
  HairScene scene(w, h, [](int x, int y) {
    const int grain = (x * 7 + y * 13) % 11 - 5;
    const Px hairPx{35 + grain, 45 + grain, 70 + 2 * grain, 255};
    const Px wallPx{60 + grain, 62 + grain, 58 + grain, 255};  // nearer the hair than the skin
    const Px skinPx{140 + grain, 165 + grain, 215 + grain, 255};
    return y >= 20 ? skinPx : y >= 15 ? hairPx : wallPx;
  });
  Gdiplus::Region face(Gdiplus::Rect(0, 20, w, 20));
  ASSERT_EQ(scene.Stroke(10, 0, 50, 20, face), 1);
  for (const int x : {20, 30, 40}) {
    EXPECT_GT(scene.Alpha(x, 17), 150) << x;  // the hair
    EXPECT_LT(scene.Alpha(x, 6), 30) << x;    // the wall
  }
}

// Hair runs from shadow to highlight: lit strands of the hair's own colour, twice as bright as
// the rest, are dyed with it, and the wall beside the hair still is not.
TEST(HairStrokesTest, LitStrandsAreDyedWithTheHair) {
  constexpr int w = 60, h = 40;
  HairScene scene(w, h, [](int x, int y) {
    const int grain = (x * 7 + y * 13) % 5 - 2, b = (x * 5 + y * 3) % 7 - 3, r = (x * 3 + y * 11) % 9 - 4;
    const bool lit = x % 3 == 0;
    const Px hairPx = lit ? Px{80 + 2 * b, 140 + 2 * grain, 200 + 2 * r, 255} : Px{40 + b, 70 + grain, 100 + r, 255};
    const Px wallPx{205 + grain, 208 + grain, 212 + grain, 255};
    const Px skinPx{140 + grain, 165 + grain, 215 + grain, 255};
    return y >= 20 ? skinPx : x < 40 ? hairPx : wallPx;
  });
  Gdiplus::Region face(Gdiplus::Rect(0, 20, w, 20));
  ASSERT_EQ(scene.Stroke(0, 0, 46, 20, face), 1);
  for (const int x : {12, 21, 30}) EXPECT_GT(scene.Alpha(x, 10), 150) << x;  // lit strands
  EXPECT_GT(scene.Alpha(20, 10), 200);  // a dark one
  EXPECT_LT(scene.Alpha(43, 10), 30);   // the wall under the brush
}

// Once a stroke has found the hair, a later one down the side of the face keeps to that hair:
// the wall right beside the face (a short-haired or bald head) is not taken for hair, however
// much of it the stroke covers.
TEST(HairStrokesTest, LaterStrokesKeepToTheHairFoundBefore) {
  constexpr int w = 100, h = 90;
  HairScene scene(w, h, [](int x, int y) {
    const int grain = (x * 7 + y * 13) % 11 - 5, b = (x * 5 + y * 3) % 7 - 3;
    const bool face = x >= 30 && x < 70 && y >= 24 && y < 80;
    const bool hair = !face && x >= 40 && x < 60 && y >= 19 && y < 24;
    const Px hairPx{35 + b, 45 + grain, 70 + 2 * grain, 255};
    const Px wallPx{60 + b, 62 + grain, 75 + grain, 255};  // dark, near the hair
    const Px skinPx{140 + b, 165 + grain, 215 + grain, 255};
    return face ? skinPx : hair ? hairPx : wallPx;
  });
  Gdiplus::Region face(Gdiplus::Rect(30, 24, 40, 56));
  ASSERT_EQ(scene.Stroke(40, 19, 60, 24, face), 1);  // over the hair
  scene.Stroke(18, 26, 31, 86, face);                 // down the side of the face, over the wall
  for (const int y : {40, 50, 60}) EXPECT_LT(scene.Alpha(27, y), 30) << y;  // the wall
  EXPECT_GT(scene.Alpha(50, 21), 200);  // the hair
}

// Hair and the wall behind it can share a colour (a dark door behind dark hair, a shaded wall by
// grey hair): the hair has strands, the wall is flat, and a stroke over both dyes only the hair.
TEST(HairStrokesTest, FlatWallOfTheHairsColourStaysUndyed) {
  constexpr int w = 100, h = 90;
  struct Case {
    const char* name;
    Px hair, wall;
  };
  const Case cases[] = {
      {"dark door behind dark hair", {30, 34, 40, 255}, {30, 34, 40, 255}},
      {"shaded wall beside grey hair", {120, 124, 128, 255}, {112, 122, 132, 255}},
  };
  for (const Case& c : cases) {
    HairScene scene(w, h, [&c](int x, int y) {
      const bool face = x >= 30 && x < 70 && y >= 40 && y < 80;
      const bool hair = !face && y < 62 && std::hypot(x - 49.5, y - 59.5) < 32;
      const int strand = (x + (y / 4) % 2) % 3 == 0 ? 24 : (x % 3 == 1 ? -8 : 0);  // lit and shaded strands
      const int noise = (x * 7 + y * 13) % 3 - 1;
      const Px& base = hair ? c.hair : c.wall;
      const int d = hair ? strand : noise;
      return face ? Px{140, 165, 215, 255} : Px{base[0] + d, base[1] + d, base[2] + d, 255};
    });
    Gdiplus::Region face(Gdiplus::Rect(30, 40, 40, 40));
    ASSERT_EQ(scene.Stroke(14, 16, 86, 40, face), 1) << c.name;
    for (const auto& [x, y] : {std::pair{40, 32}, {60, 32}, {28, 38}}) EXPECT_GT(scene.Alpha(x, y), 150) << c.name;
    for (const auto& [x, y] : {std::pair{50, 18}, {17, 30}, {83, 30}}) EXPECT_LT(scene.Alpha(x, y), 30) << c.name;
  }
}

// The wall right against the hair's outline is as flat as the rest of the wall, though a window
// round it reaches into the strands: a stroke keeps it out of the hair, which leaves no band of
// dye hugging the head.
TEST(HairStrokesTest, WallAgainstTheHairsOutlineStaysUndyed) {
  constexpr int w = 100, h = 90;
  const Px hairPx{30, 34, 40, 255}, wallPx{30, 34, 40, 255};  // a dark door behind dark hair
  HairScene scene(w, h, [&](int x, int y) {
    const bool face = x >= 30 && x < 70 && y >= 40 && y < 80;
    const bool hair = !face && y < 62 && std::hypot(x - 49.5, y - 59.5) < 32;
    const int strand = (x + (y / 4) % 2) % 3 == 0 ? 24 : (x % 3 == 1 ? -8 : 0);
    const int noise = (x * 7 + y * 13) % 3 - 1;
    const Px& base = hair ? hairPx : wallPx;
    const int d = hair ? strand : noise;
    return face ? Px{140, 165, 215, 255} : Px{base[0] + d, base[1] + d, base[2] + d, 255};
  });
  Gdiplus::Region face(Gdiplus::Rect(30, 40, 40, 40));
  ASSERT_EQ(scene.Stroke(14, 16, 86, 40, face), 1);
  auto kept = [&](double angle, double radius) {
    const int x = static_cast<int>(std::lround(49.5 + radius * std::cos(angle)));
    const int y = static_cast<int>(std::lround(59.5 - radius * std::sin(angle)));
    return PixelAt(scene.set.paintedMask.get(), x, y)[3] != 0;
  };
  int wall = 0, hair = 0, points = 0;
  for (double angle = 0.9; angle <= 2.25; angle += 0.05, ++points) {
    wall += kept(angle, 33.5) + kept(angle, 34.5);  // one and two pixels beyond the outline
    hair += kept(angle, 27.5);
  }
  EXPECT_EQ(wall, 0) << "of " << 2 * points;
  EXPECT_EQ(hair, points);
}

// Behind the head lie two things, a wall and a light shirt beside it: the shirt, though unlike
// the wall that fills most of the surround, is no hair, and a stroke over it stays off it.
TEST(HairStrokesTest, ASecondThingBehindTheHeadStaysUndyed) {
  constexpr int w = 140, h = 110;
  HairScene scene(w, h, [](int x, int y) {
    const bool face = x >= 50 && x < 90 && y >= 50 && y < 90;
    const bool hair = !face && y < 72 && std::hypot(x - 69.5, y - 69.5) < 30;
    const int strand = (x + (y / 4) % 2) % 3 == 0 ? 24 : (x % 3 == 1 ? -8 : 0);
    const int noise = (x * 7 + y * 13) % 5 - 2;
    if (face) return Px{140 + noise, 165 + noise, 215 + noise, 255};
    if (hair) return Px{30 + strand, 32 + strand, 36 + strand, 255};
    if (x >= 92) return Px{176 + noise, 172 + noise, 170 + noise, 255};  // the shirt
    return Px{60 + 2 * noise, 95 + 2 * noise, 130 + 2 * noise, 255};     // the wall
  });
  Gdiplus::Region face(Gdiplus::Rect(50, 50, 40, 40));
  ASSERT_EQ(scene.Stroke(40, 22, 120, 50, face), 1);
  for (const auto& [x, y] : {std::pair{60, 44}, {70, 44}, {80, 44}}) EXPECT_GT(scene.Alpha(x, y), 150) << x << "," << y;
  for (const auto& [x, y] : {std::pair{104, 30}, {112, 40}, {108, 46}}) EXPECT_LT(scene.Alpha(x, y), 30) << x << "," << y;
}

// Grey hair before a patterned curtain as grained as the hair, a flat door right beside the head:
// grain cannot tell the curtain from the hair, yet the door is far flatter than any hair. The
// stroke over the hair and the door dyes only the hair. A door of the hair's grey in shade lies
// near enough the hair's colours for the soft edge round the painted hair to reach into it: what
// the stroke found flat stays undyed there too, also when the mask is dyed again. A near-black
// door keeps a photo's noise of a level or two, little beside the strands of lit grey hair and
// yet a large share of so dark a door's brightness.
TEST(HairStrokesTest, FlatDoorBesideTheHeadStaysUndyed) {
  struct Case {
    const char* name;
    Px door;    // flat
    int noise;  // levels the door's pixels vary by, either way
    std::vector<std::pair<int, int>> undyed;
  };
  const Case cases[] = {
      {"dark door", {70, 72, 80, 255}, 0, {{96, 46}, {99, 52}, {102, 49}}},
      {"door in the hair's shade",
       {120, 122, 126, 255},
       0,
       {{96, 46}, {99, 52}, {102, 49}, {93, 42}, {97, 42}, {100, 42}}},
      {"near-black door with noise", {20, 23, 31, 255}, 1, {{96, 46}, {99, 52}, {102, 49}}},
  };
  for (const Case& c : cases) {
    constexpr int w = 140, h = 110;
    HairScene scene(w, h, [&c](int x, int y) {
      const bool face = x >= 50 && x < 90 && y >= 50 && y < 90;
      const double r = std::hypot(x - 69.5, y - 69.5);
      const bool door = !face && x >= 88 && x < 106 && y >= 40 && y < 64 && r >= 30;
      const bool hair = !face && !door && y < 72 && r < 30;
      const int strand = (x + (y / 4) % 2) % 3 == 0 ? 30 : (x % 3 == 1 ? -12 : 0);
      const int noise = (x * 7 + y * 13) % 5 - 2;
      const int pattern = ((x / 2 + y / 3) % 3 - 1) * 24 + noise;
      if (face) return Px{140 + noise, 165 + noise, 215 + noise, 255};
      if (hair) return Px{140 + strand, 142 + strand, 146 + strand, 255};
      if (door) {
        const int n = noise * c.noise / 2;
        return Px{c.door[0] + n, c.door[1] + n, c.door[2] + n, 255};
      }
      return Px{110 + pattern, 150 + pattern, 140 + pattern, 255};  // the curtain
    });
    Gdiplus::Region face(Gdiplus::Rect(50, 50, 40, 40));
    ASSERT_EQ(scene.Stroke(40, 22, 120, 56, face), 1) << c.name;
    for (const auto& [x, y] : {std::pair{55, 48}, {60, 44}, {70, 44}})
      EXPECT_GT(scene.Alpha(x, y), 150) << c.name << " " << x << "," << y;
    for (const auto& [x, y] : c.undyed) EXPECT_LT(scene.Alpha(x, y), 10) << c.name << " " << x << "," << y;
    // Re-dyeing the whole mask remembers what the stroke found flat.
    ASSERT_TRUE(scene.Recolor()) << c.name;
    for (const auto& [x, y] : c.undyed) EXPECT_LT(scene.Alpha(x, y), 10) << c.name << " again " << x << "," << y;
  }
}

// A bald head before a dark curtain: the stroke covers the scalp and the curtain past it, whose
// colour and folds are the same all round the head. Nothing there is hair: both stay undyed.
TEST(HairStrokesTest, CurtainBeyondABaldHeadStaysUndyed) {
  constexpr int w = 140, h = 110;
  HairScene scene(w, h, [](int x, int y) {
    const bool face = x >= 50 && x < 90 && y >= 50 && y < 90;
    const bool scalp = !face && y < 72 && std::hypot(x - 69.5, y - 69.5) < 32;
    const int noise = (x * 7 + y * 13) % 5 - 2;
    const int fold = static_cast<int>(std::lround(10 * std::sin(x * 0.7))) + noise;
    if (face || scalp) return Px{130 + noise, 155 + noise, 205 + noise, 255};
    return Px{30 + fold, 42 + fold, 66 + fold, 255};
  });
  Gdiplus::Region face(Gdiplus::Rect(50, 50, 40, 40));
  EXPECT_EQ(scene.Stroke(36, 24, 104, 52, face), 0);
  for (const auto& [x, y] : {std::pair{40, 30}, {100, 30}, {70, 27}, {56, 40}})
    EXPECT_LT(scene.Alpha(x, y), 30) << x << "," << y;
}

// Dark hair is dyed evenly: the near-black shade between its strands, whose colour is mostly
// noise, is dyed with the strands instead of showing through as black holes.
TEST(HairStrokesTest, ShadeBetweenDarkStrandsIsDyed) {
  constexpr int w = 60, h = 40;
  HairScene scene(w, h, [](int x, int y) {
    const int grain = (x * 7 + y * 13) % 7 - 3;
    const bool shade = (x + 3 * y) % 5 == 0;
    const Px strandPx{44 + grain, 40 + grain, 48 + grain, 255};
    const Px shadePx{2 + (x % 3) * 3, (y % 2) * 2, 1 + (x % 2) * 4, 255};  // near black, its hue noise
    const Px skinPx{120 + grain, 150 + grain, 200 + grain, 255};
    return y >= 20 ? skinPx : shade ? shadePx : strandPx;
  });
  Gdiplus::Region face(Gdiplus::Rect(0, 20, w, 20));
  ASSERT_EQ(scene.Stroke(0, 0, w, 18, face), 1);
  for (int round = 0; round < 2; ++round) {
    int holes = 0, shades = 0;
    for (int y = 4; y < 14; ++y)
      for (int x = 4; x < w - 4; ++x)
        if ((x + 3 * y) % 5 == 0) {
          ++shades;
          holes += scene.Alpha(x, y) < 150;
        }
    EXPECT_EQ(holes, 0) << "of " << shades << (round ? " after the re-dye" : "");
    EXPECT_GT(scene.Alpha(21, 10), 200);  // a strand
    ASSERT_TRUE(scene.Recolor());
  }
}


// Curls run from deep shade to sunlit tips of another hue: a stroke over them dyes the tips and
// the shade alike, not only the colours most of the hair has, and still not the wall beside them.
TEST(HairStrokesTest, CurlsKeepTheirLightAndShade) {
  constexpr int w = 140, h = 110;
  auto curl = [](int x, int y) { return (x + 2 * (y / 3)) % 6; };
  HairScene scene(w, h, [&](int x, int y) {
    const bool face = x >= 50 && x < 90 && y >= 50 && y < 90;
    const bool hair = !face && y < 72 && std::hypot(x - 69.5, y - 69.5) < 30;
    const int grain = (x * 7 + y * 13) % 5 - 2;
    if (face) return Px{140 + grain, 165 + grain, 215 + grain, 255};
    if (!hair) return Px{150 + grain, 110 + grain, 70 + grain, 255};  // a blue wall
    const int c = curl(x, y);
    if (c == 0) return Px{60 + grain, 190 + grain, 230 + grain, 255};  // golden, lit
    if (c == 3) return Px{22 + grain, 30 + grain, 48 + grain, 255};     // between the curls
    return Px{45 + grain, 70 + grain, 110 + 2 * grain, 255};             // brown
  });
  Gdiplus::Region face(Gdiplus::Rect(50, 50, 40, 40));
  ASSERT_EQ(scene.Stroke(30, 22, 110, 50, face), 1);
  int undyed = 0, tips = 0, shades = 0;
  for (int y = 42; y < 50; ++y)
    for (int x = 40; x < 100; ++x) {
      const int c = curl(x, y);
      if ((c != 0 && c != 3) || std::hypot(x - 69.5, y - 69.5) >= 27) continue;
      (c == 0 ? tips : shades) += 1;
      undyed += scene.Alpha(x, y) < 150;
    }
  EXPECT_EQ(undyed, 0) << "of " << tips << " tips and " << shades << " shades";
  for (const auto& [x, y] : {std::pair{34, 30}, {104, 30}}) EXPECT_LT(scene.Alpha(x, y), 30) << x << "," << y;
}

// One stroke over what lies above the face and on into it: over a hat (half its white top, dark
// felt and a gold badge that reaches down into the face region) the badge inside the face is no
// fringe and stays undyed; over hair the fringe hanging into the face is dyed. The forehead stays
// undyed either way.
TEST(HairStrokesTest, FringeIsToldFromABadgeOnAHat) {
  constexpr int w = 60, h = 40;
  struct Case {
    const char* name;
    Px top, second, third;  // above the face: half, a fifth, the rest
    Px inside;              // what reaches into the face region
    bool dyed;
  };
  const Px skin{140, 165, 215, 255};
  const Case cases[] = {
      {"badge on a hat", {235, 240, 242, 255}, {30, 22, 28, 255}, {90, 200, 235, 255}, {90, 200, 235, 255}, false},
      {"fringe under hair", {40, 60, 90, 255}, {55, 80, 115, 255}, {80, 120, 160, 255}, {40, 60, 90, 255}, true},
  };
  for (const Case& c : cases) {
    HairScene scene(w, h, [&](int x, int y) {
      const int grain = (x * 7 + y * 13) % 11 - 5;
      auto grained = [grain](Px p) {
        for (int k = 0; k < 3; ++k) p[k] = std::clamp(p[k] + grain, 0, 255);
        return p;
      };
      if (y < 20) return grained(x % 10 < 5 ? c.top : x % 10 < 7 ? c.second : c.third);
      if (y < 26 && x >= 10 && x < 50) return grained(c.inside);
      return grained(skin);
    });
    Gdiplus::Region face(Gdiplus::Rect(0, 20, w, 20));
    ASSERT_EQ(scene.Stroke(0, 2, w, 26, face), 1) << c.name;
    for (const int x : {20, 30, 40}) {
      if (c.dyed)
        EXPECT_GT(scene.Alpha(x, 23), 150) << c.name << " " << x;
      else
        EXPECT_LT(scene.Alpha(x, 23), 30) << c.name << " " << x;
    }
    EXPECT_LT(scene.Alpha(30, 36), 30) << c.name;  // the forehead
  }
}

}  // namespace
