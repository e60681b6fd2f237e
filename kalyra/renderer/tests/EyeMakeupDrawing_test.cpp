// Eyeliner and lashes on a drawn eye whose located points miss the eye the photo shows.
#include "kalyra/renderer/EyeMakeupDrawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kalyra/renderer/LashLine.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/renderer/tests/TwoEyeFaces.h"

namespace {

constexpr int kWidth = 200, kHeight = 120;
constexpr Px kSkin{120, 150, 200, 255}, kWhite{235, 235, 235, 255}, kLashes{30, 30, 35, 255}, kIris{60, 80, 110, 255};
bool Same(const BYTE* p, const Px& c) { return p[0] == c[0] && p[1] == c[1] && p[2] == c[2]; }

// The eye the photo shows, in control-point order: left corner, lower lid left to right, right
// corner, upper lid right to left.
constexpr std::array<POINT, 8> kEye{
    {{40, 60}, {70, 72}, {100, 76}, {130, 72}, {160, 60}, {130, 46}, {100, 46}, {70, 46}}};

double Across(const POINT& a, const POINT& b, int x) { return a.y + (b.y - a.y) * double(x - a.x) / (b.x - a.x); }
double Lid(const std::array<POINT, 8>& e, const int (&order)[5], int x) {
  int k = 0;
  while (k < 3 && x > e[order[k + 1]].x) ++k;
  return Across(e[order[k]], e[order[k + 1]], x);
}

// Skin, a dark lash line `band` pixels high along the upper lid, the white between the lids and
// a brown iris whose top the lid covers; with `foldOver`, the dark fold of the lid from 15 to 23
// pixels above the upper lid through those points, just beyond the lash line's search.
std::unique_ptr<Gdiplus::Bitmap> EyePhoto(const std::array<POINT, 8>* foldOver = nullptr, int band = 3) {
  auto photo = MakeBitmap(kWidth, kHeight, kSkin);
  PackedPixels p;
  ReadPixels(photo.get(), p);
  for (int x = kEye[0].x; x <= kEye[4].x; ++x) {
    const double upper = Lid(kEye, {0, 7, 6, 5, 4}, x), lower = Lid(kEye, {0, 1, 2, 3, 4}, x);
    for (int y = 0; y < kHeight; ++y) {
      Px c = kSkin;
      if (y >= upper - band && y < upper) c = kLashes;
      if (foldOver) {
        const double fold = Lid(*foldOver, {0, 7, 6, 5, 4}, x);
        if (y >= fold - 23 && y < fold - 15) c = kLashes;
      }
      if (y >= upper && y < lower)
        c = (x - 100) * (x - 100) + (y - 60) * (y - 60) <= 13 * 13 ? kIris : kWhite;
      for (int k = 0; k < 4; ++k) p.At(x, y)[k] = static_cast<BYTE>(c[k]);
    }
  }
  WritePixels(photo.get(), p);
  return photo;
}

std::unique_ptr<Gdiplus::Bitmap> Drawn(const std::array<POINT, 8>& located, const std::vector<RECT>& lines,
                                       const Gdiplus::Bitmap* photo) {
  auto out = MakeBitmap(kWidth, kHeight, {0, 0, 0, 0});
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> pictures;
  std::vector<EyePiece> pieces;
  for (const RECT& line : lines) {
    pictures.push_back(MakeBitmap(line.right - line.left, line.bottom - line.top, {20, 20, 20, 255}));
    pieces.push_back({pictures.back().get(), RectCorners(line)});
  }
  Gdiplus::Graphics g(out.get());
  DrawEyeMakeup(g, {}, pieces, located.data(), 8, {photo, kWidth, kHeight});
  return out;
}

}  // namespace

// A liner drawn along points that lie inside the eye goes onto the photo's lash line, one
// reaching over the white beyond a corner placed short leaves the white, and a liner dipping
// below the lash line over part of the eye (the iris too) leaves the eye there; a liner on the
// lash line keeps what it covers. Points located above the photo's lid under a dark fold keep
// the liner where they put it: lifted onto the fold, it would float over the lid. So do points
// on a tall band of dark lashes: the liner is not lifted off the lash line onto the lid.
TEST(EyeMakeupDrawing, LinesLieOnTheLashLineNotOnTheWhite) {
  struct Case {
    const char* what;
    int lidDown;       // the located upper lid this far below the photo's
    int cornerIn;      // the located right corner this far inside the photo's
    std::vector<RECT> lines;  // the liner, its lower edge on the located lid
    double leastKept;  // of the liner's alpha drawn without a photo
    bool fold;         // the photo has a lid fold above the located lid
    double mostLift;   // pixels the liner may be moved up (its mean row; a case that fades most of it: no limit)
    int band = 3;           // height of the photo's lash line
    double leastLift = 0;   // pixels the liner must be moved up
  } cases[] = {
      {"points on the lash line", 0, 0, {{60, 42, 140, 46}}, 0.97, false, 1},
      {"upper lid located inside the eye", 4, 0, {{60, 46, 140, 50}}, 0.85, false, 5},
      {"right corner located short, the liner's end over the white", 0, 20, {{120, 48, 158, 58}}, 0.2, false, 99},
      {"upper lid located inside the eye, a dip over the iris", 4, 0, {{60, 46, 140, 50}, {90, 46, 110, 56}}, 0.7, false, 5},
      {"upper lid located high under a fold", -4, 0, {{60, 38, 140, 42}}, 0.97, true, 1},
      {"points on a tall lash line", 0, 0, {{60, 42, 140, 46}}, 0.97, false, 0.5, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<POINT, 8> located = kEye;
    for (int k : {5, 6, 7}) located[k].y += c.lidDown;
    located[4].x -= c.cornerIn;
    auto photo = EyePhoto(c.fold ? &located : nullptr, c.band);
    PackedPixels seen;
    ReadPixels(photo.get(), seen);
    auto made = Drawn(located, c.lines, photo.get());
    auto plain = Drawn(located, c.lines, nullptr);
    PackedPixels m, d;
    ReadPixels(made.get(), m);
    ReadPixels(plain.get(), d);
    long kept = 0, drawn = 0;
    double keptRows = 0, drawnRows = 0;
    int onEye = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        kept += m.At(x, y)[3];
        drawn += d.At(x, y)[3];
        keptRows += static_cast<double>(y) * m.At(x, y)[3];
        drawnRows += static_cast<double>(y) * d.At(x, y)[3];
        if ((Same(seen.At(x, y), kWhite) || Same(seen.At(x, y), kIris)) && m.At(x, y)[3] > 24) ++onEye;
      }
    ASSERT_GT(drawn, 0);
    EXPECT_EQ(onEye, 0);
    EXPECT_GE(static_cast<double>(kept) / static_cast<double>(drawn), c.leastKept);
    ASSERT_GT(kept, 0);
    EXPECT_LE(drawnRows / static_cast<double>(drawn) - keptRows / static_cast<double>(kept), c.mostLift);
    EXPECT_GE(drawnRows / static_cast<double>(drawn) - keptRows / static_cast<double>(kept), c.leastLift);
  }
}

// The lash line found lies on the photo's step from the lashes to the eye, wherever the lid's points
// lie within reach of it: a strong step's edge measure is capped, and as strong a row or two off it.
TEST(EyeMakeupDrawing, LashLineLiesOnTheStepFromTheLashesToTheEye) {
  auto photo = EyePhoto();
  // The step lies between rows 45 and 46; rows are centred on whole coordinates.
  constexpr double kStep = 45.5;
  for (const int down : {-3, -1, 0, 2}) {
    SCOPED_TRACE(down);
    std::array<POINT, 8> located = kEye;
    for (int k : {5, 6, 7}) located[k].y += down;
    const UpperLid lid = UpperLidOf(located.data(), 8);
    const LashLine lash = FindLashLine(photo.get(), lid);
    ASSERT_TRUE(lash.found);
    EXPECT_NEAR(lid.At(100) + lash.shift, kStep, 0.4);
    const std::vector<double> columns = LashLineColumns(photo.get(), lid, lash);
    ASSERT_EQ(columns.size(), 121u);
    for (const int x : {70, 100, 130}) EXPECT_NEAR(columns[x - 40], kStep, 0.25) << x;
  }
}

// A pale eye on pale skin (a soft or washed-out photo): its lid shows no step clear enough for a
// lash line, though the points lie on it. The search is not sure, so a liner drawn across the lid
// keeps the place the template gives it: whole above the lid, and none of it on the eye.
TEST(EyeMakeupDrawing, LinesOnALidWithoutAClearLashLineKeepTheirPlace) {
  constexpr Px kPaleSkin{170, 180, 200, 255}, kPaleEye{176, 186, 206, 255};
  auto photo = MakeBitmap(kWidth, kHeight, kPaleSkin);
  PackedPixels p;
  ReadPixels(photo.get(), p);
  for (int x = kEye[0].x; x <= kEye[4].x; ++x)
    for (int y = 0; y < kHeight; ++y)
      if (y >= Lid(kEye, {0, 7, 6, 5, 4}, x) && y < Lid(kEye, {0, 1, 2, 3, 4}, x))
        for (int k = 0; k < 4; ++k) p.At(x, y)[k] = static_cast<BYTE>(kPaleEye[k]);
  WritePixels(photo.get(), p);
  ASSERT_FALSE(FindLashLine(photo.get(), UpperLidOf(kEye.data(), 8)).found);
  const std::vector<RECT> liner{{60, 42, 140, 50}};
  auto made = Drawn(kEye, liner, photo.get());
  auto plain = Drawn(kEye, liner, nullptr);
  EXPECT_EQ(AllPixels(made.get()), AllPixels(plain.get()));
  int onEye = 0, above = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 60; x < 140; ++x) {
      const BYTE a = PixelAt(made.get(), x, y)[3];
      if (a > 24 && y >= Lid(kEye, {0, 7, 6, 5, 4}, x) + 0.5) ++onEye;
      if (y >= 42 && y < 50 && y + 1 < Lid(kEye, {0, 7, 6, 5, 4}, x) && a == 255) ++above;
    }
  EXPECT_EQ(onEye, 0);
  EXPECT_GT(above, 80 * 2);
}

using namespace two_eyes;

// Where the photo shows dark lenses of glasses instead of eyes, no eye makeup is drawn on them;
// open eyes, eyes in a deep shade, open eyes whose pale irises the iris search misses and closed
// lids keep all of it (the lines where the template puts them), wherever within a pixel their
// points lie.
TEST(EyeMakeupDrawing, NoPaintOnDarkGlasses) {
  const struct {
    const char* what;
    Eyes eyes;
    bool shadow, lines;  // drawn
  } cases[] = {
      {"open eyes", Eyes::Open, true, true},
      {"open eyes in a deep shade", Eyes::Shaded, true, true},
      {"open eyes with pale irises", Eyes::PaleIrises, true, true},
      {"open eyes behind orange glasses", Eyes::WarmGlasses, true, true},
      {"closed eyes", Eyes::Closed, true, true},
      {"closed eyes in a deep shade", Eyes::ShadedClosed, true, true},
      {"dark glasses", Eyes::DarkGlasses, false, false},
      {"tinted glasses showing a faint eye", Eyes::TintedGlasses, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto photo = FacePhoto(c.eyes);
    auto shadow = MakeBitmap(60, 30, {150, 60, 160, 200});
    auto liner = MakeBitmap(60, 4, {20, 20, 20, 255});
    for (const POINT shift : {POINT{0, 0}, POINT{1, 0}, POINT{-1, 0}, POINT{0, 1}, POINT{0, -1}})
      for (bool lines : {false, true}) {
        SCOPED_TRACE(testing::Message() << "points moved by " << shift.x << ", " << shift.y);
        std::array<POINT, 8> located[2] = {kFaceEyes[0], kFaceEyes[1]};
        for (auto& eye : located)
          for (POINT& p : eye) p = POINT{p.x + shift.x, p.y + shift.y};
        auto out = MakeBitmap(kFaceWidth, kFaceHeight, {0, 0, 0, 0});
        for (int i = 0; i < 2; ++i) {
          const auto& eye = located[i];
          std::vector<EyePiece> pieces;
          if (lines)
            pieces.push_back({liner.get(), RectCorners(RECT{eye[0].x, 77, eye[4].x, 81})});
          else
            pieces.push_back({shadow.get(), RectCorners(RECT{eye[0].x, 50, eye[4].x, 80})});
          Gdiplus::Graphics g(out.get());
          const EyeCanvas canvas{photo.get(), kFaceWidth, kFaceHeight, located[1 - i].data()};
          const bool drawn = lines ? DrawEyeMakeup(g, {}, pieces, eye.data(), 8, canvas)
                                   : DrawEyeMakeup(g, pieces, {}, eye.data(), 8, canvas);
          EXPECT_EQ(drawn, lines ? c.lines : c.shadow) << (lines ? "lines" : "shadow");
        }
        EXPECT_EQ(CountAlpha(out.get()) > 200, lines ? c.lines : c.shadow)
            << (lines ? "lines " : "shadow ") << CountAlpha(out.get());
      }
  }
}

// A pale shadow lifts a dark lid only a little above its own brightness (no chalky patch) and
// keeps its hue there; on a light lid it keeps its colour.
TEST(EyeMakeupDrawing, PaleShadowKeepsTheDepthOfADarkLid) {
  struct Case {
    const char* name;
    Px lid;
    double mostLift;  // luma levels at the shadow's full alpha
  };
  const Px lilac{225, 190, 205, 255};
  const double lilacLuma = 0.114 * lilac[0] + 0.587 * lilac[1] + 0.299 * lilac[2];
  const Case cases[] = {{"dark lid", {40, 55, 85, 255}, 30}, {"light lid", {170, 195, 235, 255}, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto photo = MakeBitmap(kWidth, kHeight, c.lid);
    auto out = MakeBitmap(kWidth, kHeight, {0, 0, 0, 0});
    auto shadow = MakeBitmap(120, 30, lilac);
    Gdiplus::Graphics g(out.get());
    ASSERT_TRUE(DrawEyeMakeup(g, {{shadow.get(), RectCorners(RECT{40, 15, 160, 45})}}, {}, kEye.data(), 8,
                              {photo.get(), kWidth, kHeight}));
    const Px got = PixelAt(out.get(), 100, 28);
    ASSERT_GT(got[3], 200);
    const double luma = 0.114 * got[0] + 0.587 * got[1] + 0.299 * got[2];
    const double lidLuma = 0.114 * c.lid[0] + 0.587 * c.lid[1] + 0.299 * c.lid[2];
    EXPECT_LE(luma - lidLuma, c.mostLift);
    if (c.mostLift == 255) {
      EXPECT_NEAR(luma, lilacLuma, 1.5);
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k] / luma, lilac[k] / lilacLuma, 0.03) << k;
  }
}

// Both eyes' points located high over the eyes the photo shows (the lash line beyond the reach
// searched round the lid): the liner is not moved down onto an eye the search is not sure of, and
// stays where it was drawn, off the eye, as it does on points located on the eye.
TEST(EyeMakeupDrawing, LinesLocatedHighOverTheIrisKeepTheirPlace) {
  const struct {
    const char* what;
    int up;                    // the located points this far above the photo's eye
    double leastDown, mostDown;  // the liner's mean row moved down, pixels
  } cases[] = {
      {"points on the eye", 0, -1.0, 1.0},
      {"points located high", 11, -1.0, 1.0},
  };
  const Px kFaceIris{20, 25, 35, 255};  // as the face's open eyes show it
  auto photo = FacePhoto(Eyes::Open);
  PackedPixels seen;
  ReadPixels(photo.get(), seen);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<std::array<POINT, 8>, 2> located = {kFaceEyes[0], kFaceEyes[1]};
    for (auto& eye : located)
      for (POINT& p : eye) p.y -= c.up;
    auto liner = MakeBitmap(40, 4, {20, 20, 20, 255});
    auto out = MakeBitmap(kFaceWidth, kFaceHeight, {0, 0, 0, 0});
    for (int i = 0; i < 2; ++i) {
      // Its lower edge on the located lid's middle.
      const LONG lid = located[i][6].y;
      const std::vector<EyePiece> lines{{liner.get(), RectCorners(RECT{located[i][0].x + 10, lid - 4, located[i][0].x + 50, lid})}};
      Gdiplus::Graphics g(out.get());
      ASSERT_TRUE(DrawEyeMakeup(g, {}, lines, located[i].data(), 8,
                                {photo.get(), kFaceWidth, kFaceHeight, located[1 - i].data()}));
    }
    PackedPixels m;
    ReadPixels(out.get(), m);
    double alpha = 0, rows = 0;
    int onEye = 0;
    for (int y = 0; y < kFaceHeight; ++y)
      for (int x = 0; x < kFaceWidth; ++x) {
        const BYTE a = m.At(x, y)[3];
        alpha += a;
        rows += static_cast<double>(y) * a;
        if (a > 24 && (Same(seen.At(x, y), kFaceWhite) || Same(seen.At(x, y), kFaceIris))) ++onEye;
      }
    ASSERT_GT(alpha, 0);
    const double drawnRow = located[0][6].y - 2.5;
    EXPECT_GE(rows / alpha - drawnRow, c.leastDown);
    EXPECT_LE(rows / alpha - drawnRow, c.mostDown);
    EXPECT_EQ(onEye, 0);
    // Most of the liner is kept.
    EXPECT_GE(alpha, 0.6 * 2 * 40 * 4 * 255);
  }
}

// A face turned in the picture's plane: both eyes and the line through them slope down to the
// right. A liner drawn upright along the middle of each located lid, as the eye's box places
// it, turns with the face: its end over the lower corner lies on the lash line instead of
// floating above it, and none of it lies on the eye.
TEST(EyeMakeupDrawing, LinesTurnWithATurnedFace) {
  constexpr double kSlope = 0.3;
  const Px kFaceIris{20, 25, 35, 255};
  auto turned = [&](POINT p) { return POINT{p.x, p.y + static_cast<LONG>(std::lround(kSlope * (p.x - 160)))}; };
  std::array<std::array<POINT, 8>, 2> eyes;
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 8; ++k) eyes[i][k] = turned(kFaceEyes[i][k]);
  // The photo: skin, each eye's lash line along its upper lid, the white and an iris between the lids.
  auto photo = MakeBitmap(kFaceWidth, kFaceHeight, kFaceSkin);
  PackedPixels p;
  ReadPixels(photo.get(), p);
  for (const auto& eye : eyes)
    for (int x = eye[0].x; x <= eye[4].x; ++x) {
      const double upper = LidAt(eye, {0, 7, 6, 5, 4}, x), lower = LidAt(eye, {0, 1, 2, 3, 4}, x);
      const double cx = eye[0].x + 30, cy = 0.5 * (eye[0].y + eye[4].y);
      for (int y = 0; y < kFaceHeight; ++y) {
        Px c = kFaceSkin;
        if (y >= upper - 3 && y < upper) c = kFaceLashes;
        if (y >= upper && y < lower) c = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 81 ? kFaceIris : kFaceWhite;
        if (c != kFaceSkin)
          for (int k = 0; k < 4; ++k) p.At(x, y)[k] = static_cast<BYTE>(c[k]);
      }
    }
  WritePixels(photo.get(), p);
  PackedPixels seen;
  ReadPixels(photo.get(), seen);
  auto liner = MakeBitmap(50, 4, {20, 20, 20, 255});
  auto out = MakeBitmap(kFaceWidth, kFaceHeight, {0, 0, 0, 0});
  for (int i = 0; i < 2; ++i) {
    const LONG lid = eyes[i][6].y;
    const std::vector<EyePiece> lines{{liner.get(), RectCorners(RECT{eyes[i][0].x + 5, lid - 4, eyes[i][0].x + 55, lid})}};
    Gdiplus::Graphics g(out.get());
    ASSERT_TRUE(DrawEyeMakeup(g, {}, lines, eyes[i].data(), 8, {photo.get(), kFaceWidth, kFaceHeight, eyes[1 - i].data()}));
  }
  PackedPixels m;
  ReadPixels(out.get(), m);
  int onEye = 0;
  for (int y = 0; y < kFaceHeight; ++y)
    for (int x = 0; x < kFaceWidth; ++x)
      if (m.At(x, y)[3] > 24 && (Same(seen.At(x, y), kFaceWhite) || Same(seen.At(x, y), kFaceIris))) ++onEye;
  EXPECT_EQ(onEye, 0);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Over the lower (right) end of the lid, the liner's lowest row against the lash line's top.
    int kept = 0;
    for (int x = eyes[i][0].x + 44; x <= eyes[i][0].x + 52; ++x) {
      int lowest = -1;
      for (int y = kFaceHeight - 1; y >= 0 && lowest < 0; --y)
        if (m.At(x, y)[3] > 127) lowest = y;
      if (lowest < 0) continue;
      ++kept;
      EXPECT_LE(LidAt(eyes[i], {0, 7, 6, 5, 4}, x) - 3 - lowest, 5.0) << x;
    }
    EXPECT_GE(kept, 6);
  }
}

// A lid whose inner half is located inside the eye, below the photo's lash line, and a liner drawn
// along those points, as an eye template places it: the half below the lash line is moved up onto
// it instead of being cut off, so the liner stays whole along the lid and none of it lies on the
// eye. Where the points lie on the lash line the liner stays where it was drawn.
TEST(EyeMakeupDrawing, ALinerBelowPartOfTheLashLineIsMovedOntoItWhole) {
  auto photo = EyePhoto();
  PackedPixels seen;
  ReadPixels(photo.get(), seen);
  std::array<POINT, 8> located = kEye;
  for (int k : {0, 7}) located[k].y += 6;
  // Pieces 10 pixels wide, 3 high, each with its lower edge on the located lid at its middle.
  std::vector<RECT> liner;
  for (int x = 45; x < 155; x += 10) {
    const LONG lid = static_cast<LONG>(std::lround(Lid(located, {0, 7, 6, 5, 4}, x + 5)));
    liner.push_back(RECT{x, lid - 3, x + 10, lid});
  }
  auto made = Drawn(located, liner, photo.get());
  auto plain = Drawn(located, liner, nullptr);
  PackedPixels m, d;
  ReadPixels(made.get(), m);
  ReadPixels(plain.get(), d);
  int onEye = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((Same(seen.At(x, y), kWhite) || Same(seen.At(x, y), kIris)) && m.At(x, y)[3] > 24) ++onEye;
  EXPECT_EQ(onEye, 0);
  // Per stretch of the lid, the liner's alpha kept against the alpha drawn, and column by column
  // its lower edge on the lid's margin: above the step onto the eye, and no further than the
  // pieces' steps along the sloping lid.
  for (const int from : {50, 75, 105, 130}) {
    SCOPED_TRACE(from);
    long kept = 0, drawn = 0;
    int gaps = 0;  // columns where two pieces' steps meet, soft after the move
    for (int x = from; x < from + 20; ++x) {
      int lowest = -1;
      for (int y = 0; y < kHeight; ++y) {
        kept += m.At(x, y)[3];
        drawn += d.At(x, y)[3];
        if (m.At(x, y)[3] > 127) lowest = y;
      }
      if (lowest < 0) {
        ++gaps;
        continue;
      }
      const double lid = Lid(kEye, {0, 7, 6, 5, 4}, x);
      EXPECT_LE(lowest, lid) << x;
      EXPECT_GE(lowest, lid - 6) << x;
    }
    ASSERT_GT(drawn, 0);
    EXPECT_LE(gaps, 3);
    EXPECT_GE(static_cast<double>(kept) / static_cast<double>(drawn), 0.85);
  }
}
