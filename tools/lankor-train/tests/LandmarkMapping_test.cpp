#include "tools/lankor-train/LandmarkMapping.h"
#include "tools/lankor-train/Samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace lankor_train {
namespace {

// A plausible, slightly asymmetric 68-point face, about 200 pixels wide.
Annotation SyntheticFace(unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> jitter(0.0, 1.5);
  Annotation a{};
  auto set = [&](int i, double x, double y) { a[i] = {x + jitter(rng), y + jitter(rng)}; };
  const double pi = std::acos(-1.0);
  for (int i = 0; i <= 16; ++i) {
    const double t = pi * i / 16.0;  // temple to temple around the chin
    set(i, 200 - 100 * std::cos(t), 200 + 120 * std::sin(t) * 0.9);
  }
  for (int i = 0; i < 5; ++i) {
    set(17 + i, 120 + 15 * i, 150 - 8 * std::sin(pi * i / 4));
    set(22 + i, 220 + 15 * i, 150 - 8 * std::sin(pi * i / 4));
  }
  for (int i = 0; i < 4; ++i) set(27 + i, 200, 175 + 15 * i);
  for (int i = 0; i < 5; ++i) set(31 + i, 180 + 10 * i, 235 + (i == 2 ? 4 : 0));
  const int eyeL[6] = {36, 37, 38, 39, 40, 41}, eyeR[6] = {42, 43, 44, 45, 46, 47};
  const double ex[6] = {-18, -7, 7, 18, 7, -7}, ey[6] = {0, -7, -7, 0, 6, 6};
  for (int i = 0; i < 6; ++i) {
    set(eyeL[i], 150 + ex[i], 180 + ey[i]);
    set(eyeR[i], 250 + ex[i], 180 + ey[i]);
  }
  for (int i = 0; i < 12; ++i) {
    const double t = 2 * pi * i / 12.0;
    set(48 + i, 200 - 35 * std::cos(t), 275 - 12 * std::sin(t));
  }
  for (int i = 0; i < 8; ++i) {
    const double t = 2 * pi * i / 8.0;
    set(60 + i, 200 - 25 * std::cos(t), 275 - 5 * std::sin(t));
  }
  return a;
}

// The 68-point annotation flipped left to right.
Annotation Mirror68(const Annotation& a, int width) {
  int perm[68];
  for (int i = 0; i < 68; ++i) perm[i] = i;
  auto pair = [&](int x, int y) { perm[x] = y; perm[y] = x; };
  for (int i = 0; i <= 16; ++i) perm[i] = 16 - i;
  for (int i = 0; i < 5; ++i) pair(17 + i, 26 - i);
  pair(31, 35); pair(32, 34);
  pair(36, 45); pair(37, 44); pair(38, 43); pair(39, 42); pair(40, 47); pair(41, 46);
  pair(48, 54); pair(49, 53); pair(50, 52); pair(55, 59); pair(56, 58);
  pair(60, 64); pair(61, 63); pair(65, 67);
  Annotation out{};
  for (int i = 0; i < 68; ++i) out[perm[i]] = {(width - 1) - a[i].x, a[i].y};
  return out;
}

TEST(LandmarkMappingTest, MirrorPermutationIsAnInvolution) {
  const auto& p = MirrorPermutation();
  std::array<int, kLayoutCount> seen{};
  for (int i = 0; i < kLayoutCount; ++i) {
    EXPECT_EQ(p[p[i]], i) << i;
    ++seen[p[i]];
  }
  for (int c : seen) EXPECT_EQ(c, 1);
  const int fixed[] = {12, 67, 98, 99, 102};
  for (int i : fixed) EXPECT_EQ(p[i], i);
}

TEST(LandmarkMappingTest, MappingCommutesWithMirroring) {
  // Mapping a mirrored face equals mirroring the mapped face, except for the nose sides, which
  // come from the (asymmetric) template.
  for (unsigned seed : {1u, 2u, 3u}) {
    const Annotation a = SyntheticFace(seed);
    const Layout mirroredAfter = MirrorLayout(MapToLayout(a), 400);
    const Layout mirroredBefore = MapToLayout(Mirror68(a, 400));
    for (int i = 0; i < kLayoutCount; ++i) {
      if ((i >= 61 && i <= 64) || (i >= 70 && i <= 73)) continue;
      EXPECT_NEAR(mirroredAfter[i].x, mirroredBefore[i].x, 1e-6) << "point " << i;
      EXPECT_NEAR(mirroredAfter[i].y, mirroredBefore[i].y, 1e-6) << "point " << i;
    }
  }
}

TEST(LandmarkMappingTest, DirectCopiesAndDerivedPoints) {
  const Annotation a = SyntheticFace(7);
  const Layout l = MapToLayout(a);
  struct Copy { int layout, annotated; } copies[] = {{0, 0}, {12, 8}, {24, 16}, {25, 26}, {29, 22}, {33, 21},
                                                      {37, 17}, {41, 36}, {45, 39}, {49, 42}, {53, 45},
                                                      {65, 31}, {69, 35}, {74, 48}, {80, 54}, {85, 59},
                                                      {86, 60}, {90, 64}, {98, 29}, {99, 28}, {102, 30}};
  for (const auto& c : copies) {
    EXPECT_NEAR(l[c.layout].x, a[c.annotated].x, 1e-9) << c.layout;
    EXPECT_NEAR(l[c.layout].y, a[c.annotated].y, 1e-9) << c.layout;
  }
  const double iod = InterOcular(a);
  // Lower brow edges sit 0.10 IOD under the upper points they copy.
  EXPECT_NEAR(std::hypot(l[30].x - l[28].x, l[30].y - l[28].y), 0.10 * iod, 1e-9);
  EXPECT_GT(l[30].y, l[28].y);
  EXPECT_GT(l[38].y, l[36].y);
  // Iris edges straddle the eye centres.
  EXPECT_NEAR((l[57].x + l[58].x) / 2, l[96].x, 1e-9);
  EXPECT_NEAR(l[58].x - l[57].x, 0.18 * iod, 1e-9);
  // An eye offset moves only the eye centres.
  const Layout shifted = MapToLayout(a, Pt{-0.04, -0.07});
  EXPECT_NEAR(shifted[96].y, l[96].y - 0.07 * iod, 1e-9);
  EXPECT_NEAR(shifted[57].y, l[57].y, 1e-9);
  // Nose sides lie between the brows and the nose bottom, on their own side.
  for (int i = 61; i <= 64; ++i) {
    EXPECT_LT(l[i].x, l[102].x);
    EXPECT_GT(l[i].y, l[33].y);
    EXPECT_LT(l[i].y, l[67].y);
  }
  for (int i = 70; i <= 73; ++i) EXPECT_GT(l[i].x, l[102].x);
}

// Each detector trains on a point of the image's left side and the mirrored one of its right; the
// turned copies move the window by that point of the layout.
TEST(LandmarkMappingTest, DetectorTargetsAreTheirLayoutPointsOnBothSides) {
  const Annotation a = SyntheticFace(4);
  const Layout l = MapToLayout(a);
  const Annotation m = Mirror68(a, 400);
  for (int section = 0; section < 3; ++section)
    for (bool right : {false, true}) {
      SCOPED_TRACE(testing::Message() << "section " << section << (right ? " right" : " left"));
      const Pt t = DetectorTarget(a, section, right);
      const int k = DetectorTargetPoint(section, right);
      EXPECT_NEAR(l[k].x, t.x, 1e-9);
      EXPECT_NEAR(l[k].y, t.y, 1e-9);
      if (right) EXPECT_GT(t.x, l[102].x - 1);
      else EXPECT_LT(t.x, l[102].x + 1);
      // The mirrored search sees the other side's point of the mirrored face.
      const Pt other = DetectorTarget(m, section, !right);
      EXPECT_NEAR(other.x, 399 - t.x, 1e-9);
      EXPECT_NEAR(other.y, t.y, 1e-9);
      EXPECT_EQ(MirrorPermutation()[k], DetectorTargetPoint(section, !right));
    }
}

TEST(LandmarkMappingTest, ArcLengthResampling) {
  const std::vector<Pt> line = {{0, 0}, {10, 0}, {10, 30}};
  const auto r = ResampleByArcLength(line, 5);
  ASSERT_EQ(r.size(), 5u);
  const double want[5][2] = {{0, 0}, {10, 0}, {10, 10}, {10, 20}, {10, 30}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(r[i].x, want[i][0], 1e-9);
    EXPECT_NEAR(r[i].y, want[i][1], 1e-9);
  }
  EXPECT_EQ(ResampleByArcLength({{3, 4}, {3, 4}}, 3).size(), 3u);  // degenerate: no division by zero
}

}  // namespace
}  // namespace lankor_train
