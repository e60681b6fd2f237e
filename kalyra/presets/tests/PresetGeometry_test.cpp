/*
 * Checks the arithmetic that places preset makeup on a face, the tables that turn preset numbers
 * into settings, and the names of the material pictures. The expected values are worked out by
 * hand or from the same control points the function under test receives, so no picture is drawn or
 * loaded. Where a realistic face is needed, the default landmark template is scaled and control
 * points are derived from it; elsewhere a few round coordinates keep the sums readable. Only the
 * path test uses the preset fixture, because its results start with the program folder.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kalyra/presets/PresetGeometry.h"
#include "kalyra/presets/PresetMaterials.h"
#include "kalyra/presets/PresetRenderer.h"
#include "kalyra/presets/tests/PresetFixture.h"

namespace {

// Landmarks are scaled and cut to whole pixels first, and the control points derived from the
// result, so rounding happens at the size under test and not on finished control points.
ControlPointSet DefaultControls(double scale) {
  LandmarkSet lm{};
  for (int i = 0; i < kLandmarkCount; ++i)
    lm[i] = POINT{static_cast<int>(kDefaultLandmarkTemplate[i].x * scale),
                  static_cast<int>(kDefaultLandmarkTemplate[i].y * scale)};
  ControlPointSet cp{};
  DeriveControlPoints(lm, cp);
  return cp;
}

// A frame maps a photo point p to (p - offset) * scale. The same eye is boxed in the photo and in
// a thumbnail frame, and the thumbnail's box is mapped back by dividing by the scale and adding
// the offset.
TEST(PresetEyeBoxes, ThumbnailBoxesLandOnTheSameRelativeSpots) {
  const ControlPointSet cp = DefaultControls(2.0);
  const PresetFrame full{1.0, 0, 0};
  struct Case {
    double s;
    int dx, dy;
  } cases[] = {{0.4, 0, 0}, {0.4, 250, 300}, {0.4, -20, 41}, {1.0, 250, 300}};
  for (const Case& c : cases) {
    const PresetFrame thumb{c.s, c.dx, c.dy};
    for (bool right : {false, true}) {
      const EyeBox a = right ? RightEyeBox(cp, full) : LeftEyeBox(cp, full);
      const EyeBox b = right ? RightEyeBox(cp, thumb) : LeftEyeBox(cp, thumb);
      SCOPED_TRACE(::testing::Message() << "scale " << c.s << " offset " << c.dx << "," << c.dy << " right " << right);
      // Units must scale exactly: they may not be taken from eye corners already rounded to
      // thumbnail pixels.
      EXPECT_DOUBLE_EQ(b.unitX, a.unitX * c.s);
      EXPECT_DOUBLE_EQ(b.unitY, a.unitY * c.s);
      // The box corner and the far corner of a 71 x 47 template, mapped back to the photo.
      const RECT ra = a.Place(71, 47), rb = b.Place(71, 47);
      // One thumbnail pixel at scale 0.4 covers 2.5 photo pixels, so a corner may be off by 3.5.
      // The far corner is allowed two such pixels, 6 in all, as the rounding of position and size
      // can add up.
      EXPECT_NEAR(rb.left / c.s + c.dx, ra.left, 1.0 / c.s + 1);
      EXPECT_NEAR(rb.top / c.s + c.dy, ra.top, 1.0 / c.s + 1);
      EXPECT_NEAR(rb.right / c.s + c.dx, ra.right, 2.0 / c.s + 1);
      EXPECT_NEAR(rb.bottom / c.s + c.dy, ra.bottom, 2.0 / c.s + 1);
    }
  }
}

TEST(PresetEyeBoxes, BoxStartsOutsideTheEyeCorner) {
  ControlPointSet cp{};
  cp[9] = {100, 200};
  cp[13] = {172, 200};  // eye 72 wide: two pixels a unit
  cp[11] = {136, 216};
  cp[15] = {136, 184};  // 32 high: two pixels a unit
  const EyeBox b = LeftEyeBox(cp, PresetFrame{1.0, 0, 0});
  // 26 units left of the corner at two pixels a unit; the top edge below is 19 units above the
  // upper lid, 38 pixels.
  EXPECT_EQ(b.x, 100 - 52);
  EXPECT_EQ(b.y, 184 - 38);
  const RECT r = b.Place(71, 47);
  EXPECT_EQ(r.right - r.left, 142);
  EXPECT_EQ(r.bottom - r.top, 94);
}

// Both boxes reach two outline heights above and below: 100 - 20 = 80 and 110 + 20 = 130. The wide
// one adds two widths on each side (100 - 80 = 20, 140 + 80 = 220), the narrow one half a width
// (80 and 160). Image width and height then cap the right and bottom edges.
TEST(PresetBoxRules, WideAndNarrowAreLimitedToTheImage) {
  const std::vector<POINT> pts = {{100, 100}, {140, 100}, {120, 110}};  // 40 x 10
  struct Case {
    bool wide;
    int W, H;
    RECT expected;
  } cases[] = {
      {true, 1000, 1000, {20, 80, 220, 130}},
      {false, 1000, 1000, {80, 80, 160, 130}},
      {true, 150, 120, {20, 80, 150, 120}},
      {false, 150, 115, {80, 80, 150, 115}},
  };
  for (const Case& c : cases) {
    const RECT r = c.wide ? WideBox(pts, c.W, c.H) : NarrowBox(pts, c.W, c.H);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
  // A box reaching past the top-left corner starts at 0.
  const RECT edge = WideBox({{5, 5}, {25, 15}}, 1000, 1000);
  EXPECT_EQ(edge.left, 0);
  EXPECT_EQ(edge.top, 0);
  // Clamping the left edge from -35 to 0 does not shift the right one: 25 + 2 * 20 stays 65.
  EXPECT_EQ(edge.right, 65);
  EXPECT_EQ(edge.bottom, 35);
}

class BlushShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    const ControlPointSet cp = DefaultControls(2.0);
    // Each test gets a fresh copy, so a test may overwrite the points without affecting another.
    for (int i = 0; i < kControlPointCount; ++i) sp[i] = cp[i];
  }
  POINT sp[kControlPointCount];
};

TEST_F(BlushShapes, TableRowsOfEachShape) {
  POINT A[5], B[5];
  ASSERT_TRUE(BlushShapePoints(2, sp, A, B));
  EXPECT_EQ(A[0].y, sp[42].y + 5);
  EXPECT_EQ(A[1].y, sp[42].y + 5);
  EXPECT_EQ(A[0].x, sp[0].x + 2);
  EXPECT_EQ(B[1].x, sp[21].x);
  EXPECT_EQ(A[3].x, sp[9].x);
  EXPECT_EQ(A[3].y, sp[44].y);

  ASSERT_TRUE(BlushShapePoints(1, sp, A, B));
  EXPECT_EQ(A[0].x, sp[0].x);
  EXPECT_EQ(A[0].y, sp[42].y);
  // Point 3 lies midway between its neighbours, so it depends on point 4 being settled first.
  EXPECT_EQ(A[3].x, (A[2].x + A[4].x) / 2);
  EXPECT_EQ(B[4].y, sp[52].y);

  // Shape 3 moves A1 five pixels and B1 not.
  ASSERT_TRUE(BlushShapePoints(3, sp, A, B));
  EXPECT_EQ(A[1].x, sp[9].x - 5);
  EXPECT_EQ(B[1].x, sp[21].x);
}

TEST_F(BlushShapes, UnknownShapesTakeTheDefaultColumn) {
  POINT A[5], B[5], A7[5], B7[5];
  ASSERT_TRUE(BlushShapePoints(4, sp, A, B));
  // A7 and B7 hold the result for -1; shape 4 must fall into the same default column.
  ASSERT_TRUE(BlushShapePoints(-1, sp, A7, B7));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(A[i].x, A7[i].x);
    EXPECT_EQ(B[i].y, B7[i].y);
  }
  EXPECT_EQ(A[0].y, sp[9].y + 10);
  EXPECT_EQ(A[1].x, (A[0].x + A[2].x) / 2 + 5);
  EXPECT_EQ(B[1].x, (B[0].x + B[2].x) / 2 - 5);
  // Seven tenths of the way down from point 2 to point 4, cut to a whole pixel.
  EXPECT_EQ(A[3].y, static_cast<int>(0.7 * (A[4].y - A[2].y) + A[2].y));
}

TEST_F(BlushShapes, EllipseShapeIsMirroredAcrossTheFace) {
  POINT A[5], B[5];
  ASSERT_TRUE(BlushShapePoints(0, sp, A, B));
  const int dx = sp[5].x - sp[0].x, dy = sp[2].y - sp[0].y;
  // With dx = 360 the centre lies 80 pixels in from point 0, and the other cheek's 80 in from
  // point 5.
  const POINT cA{sp[0].x + 2 * dx / 9, sp[0].y + dy / 4};
  // Five points around the centre, at most dx/8 and dy/4 away (before rotation).
  const double reach = std::hypot(dx / 8.0, dy / 4.0) + 1;
  for (int i = 0; i < 5; ++i) EXPECT_LE(std::hypot(A[i].x - cA.x, A[i].y - cA.y), reach);
  // The second cheek's outline is the first's mirrored (as a set of points).
  const POINT cB{sp[5].x - 2 * dx / 9, sp[5].y + dy / 4};
  for (int i = 0; i < 5; ++i) {
    // The order of the mirrored points is left open, so each point looks for a partner whose x
    // offset is opposite and y offset equal, within a pixel of rounding.
    bool matched = false;
    for (int j = 0; j < 5; ++j)
      matched = matched || (std::abs((A[i].x - cA.x) + (B[j].x - cB.x)) <= 1 && std::abs((A[i].y - cA.y) - (B[j].y - cB.y)) <= 1);
    EXPECT_TRUE(matched) << i;
  }
}

TEST_F(BlushShapes, EllipseOnAFaceWithoutHeightIsRefused) {
  // The points differ in x but share one y, so only the height is zero. Shape 0 must then report
  // failure, while shape 1 still returns its points.
  for (int i = 0; i < kControlPointCount; ++i) sp[i] = POINT{10 * i, 50};
  POINT A[5], B[5];
  EXPECT_FALSE(BlushShapePoints(0, sp, A, B));
  EXPECT_TRUE(BlushShapePoints(1, sp, A, B));
}

TEST(PresetLipRing, StepsOfTheInnerOutline) {
  // w = 263: q(k) = k in both divisions.
  const std::vector<POINT> ring = InnerLipPoints({100, 200}, {363, 200}, 263, 1.0, true);
  ASSERT_EQ(ring.size(), 8u);
  // At this width the steps read as plain pixels from the left corner: 77 right, then 12 up.
  EXPECT_EQ(ring[1].x, 177);
  EXPECT_EQ(ring[1].y, 188);
  EXPECT_EQ(ring[4].x, 363);
  EXPECT_EQ(ring[6].y, 231);
  EXPECT_EQ(ring[7].x, 170);
  // w = 100: the lip colour divides in integers (100·77 div 263 = 29), the liner does not.
  const std::vector<POINT> colour = InnerLipPoints({0, 0}, {100, 0}, 100, 2.0, true);
  const std::vector<POINT> liner = InnerLipPoints({0, 0}, {100, 0}, 100, 2.0, false);
  // Cutting to whole pixels hides the difference in x; the y of point 2 below tells the two
  // divisions apart.
  EXPECT_EQ(colour[1].x, 58);
  EXPECT_EQ(liner[1].x, 58);  // 2 · 29.28 = 58.5
  EXPECT_EQ(colour[2].y, 2);  // 2 · (400 div 263)
  EXPECT_EQ(liner[2].y, 3);   // 2 · 1.52
}

class PresetPaths : public PresetFixture {};

// No material files are written here, so the number of parts must come from the name alone.
// "dan-x-t-5" shows that "-t-" gives three parts even after a "dan" prefix.
TEST_F(PresetPaths, MaterialNamesMapToPartPathsAndCounts) {
  const std::wstring root = platform::ProgramFolder() + L"Shangzhuang\\";
  struct Case {
    const wchar_t* name;
    std::vector<std::wstring> parts;
  } shadows[] = {
      {L"ys-d-012.jpg", {L"Yanying\\png\\ys-d-012-1.png", L"Yanying\\png\\ys-d-012-2.png"}},
      {L"ysdan-003.jpg", {L"Yanying\\png\\ysdan-003-1.png"}},
      {L"ys-t-001.jpg", {L"Yanying\\png\\ys-t-001-1.png", L"Yanying\\png\\ys-t-001-2.png", L"Yanying\\png\\ys-t-001-3.png"}},
      {L"dan-x-t-5.jpg", {L"Yanying\\png\\dan-x-t-5-1.png", L"Yanying\\png\\dan-x-t-5-2.png", L"Yanying\\png\\dan-x-t-5-3.png"}},
      {L"plain.jpg", {L"Yanying\\png\\plain-1.png"}},
  };
  for (const Case& c : shadows) {
    const std::vector<CString> got = EyeShadowPartPaths(CString(c.name));
    ASSERT_EQ(got.size(), c.parts.size()) << std::wstring(c.name).size();
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(std::wstring(got[i].GetString()), root + c.parts[i]);
  }
  const std::vector<CString> liner = EyelinerPartPaths(CString(L"yanxian012-l.jpg"));
  ASSERT_EQ(liner.size(), 4u);
  EXPECT_EQ(std::wstring(liner[0].GetString()), root + L"Yanxian\\LayerYanXian\\yanxian012-1-l.png");
  EXPECT_EQ(std::wstring(liner[3].GetString()), root + L"Yanxian\\LayerYanXian\\yanxian012-4-l.png");
  // Without "-l.jpg" the parts follow the whole name.
  const std::vector<CString> odd = EyelinerPartPaths(CString(L"line.png"));
  // The extension stays and the part number follows it directly, with no dash between.
  EXPECT_EQ(std::wstring(odd[1].GetString()), root + L"Yanxian\\LayerYanXian\\line.png2-l.png");
  const std::vector<CString> lashes = EyelashPartPaths(CString(L"jm007-l.jpg"));
  ASSERT_EQ(lashes.size(), 2u);
  EXPECT_EQ(std::wstring(lashes[1].GetString()), root + L"Jiemaogao\\LayerJieMao\\jm007-2-l.png");
  EXPECT_EQ(std::wstring(LensPicturePath(CString(L"tk01.png")).GetString()), root + L"Tongkong\\tk01.png");
}

TEST(PresetLens, RadiusFromTheSliderPosition) {
  // A tenth of the position, rounded down: 99 gives 9, and 0 gives 0 because no minimum radius is
  // applied.
  const int cases[][2] = {{100, 10}, {190, 19}, {10, 1}, {15, 1}, {99, 9}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(PresetLensRadius(c[0]), c[1]) << c[0];
}

TEST(PresetLiquid, AlphaTableOfTheTypes) {
  struct Case {
    int type;
    // In each row strong is face + 30 and middle is face + 20. Type 3 and the unknown type 7 share
    // the row of type 0.
    LiquidAlphas alphas;
  } cases[] = {{0, {30, 60, 50}}, {1, {90, 120, 110}}, {2, {60, 90, 80}}, {3, {30, 60, 50}}, {7, {30, 60, 50}}};
  for (const Case& c : cases) {
    const LiquidAlphas a = LiquidAlphasOf(c.type);
    EXPECT_EQ(a.face, c.alphas.face) << c.type;
    EXPECT_EQ(a.strong, c.alphas.strong) << c.type;
    EXPECT_EQ(a.middle, c.alphas.middle) << c.type;
  }
}

TEST(PresetLips, TextureChoiceAsBlendMode) {
  // Choices are not blend mode numbers: 0 becomes 3 and 1 becomes 0. A choice outside 0 to 2 gives
  // -1, which must stay distinct from the valid mode 0.
  const int cases[][2] = {{0, 3}, {1, 0}, {2, 2}, {3, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(LipBlendModeForChoice(c[0]), c[1]) << c[0];
}

}  // namespace
