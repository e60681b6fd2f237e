#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "assets/portraits/PortraitGeometry.h"
#include "assets/portraits/PortraitPlan.h"

namespace {

using namespace assets;

TEST(FitSimilarity, RecoversAKnownTransform) {
  const Similarity cases[] = {
      {1, 0, 0, 0}, {2.1, 0, -300, 15}, {0.8 * std::cos(0.3), 0.8 * std::sin(0.3), 40, -12}, {-1.5, 0.2, 10, 10}};
  const std::vector<PointD> from = {{203.5, 100.8}, {247, 103}, {203.1, 139.8}, {244.4, 140.6}};
  for (const Similarity& want : cases) {
    std::vector<PointD> to;
    for (const PointD& p : from) to.push_back(want.Apply(p));
    Similarity got;
    ASSERT_TRUE(FitSimilarity(from, to, got));
    EXPECT_NEAR(got.a, want.a, 1e-9);
    EXPECT_NEAR(got.b, want.b, 1e-9);
    EXPECT_NEAR(got.tx, want.tx, 1e-6);
    EXPECT_NEAR(got.ty, want.ty, 1e-6);
  }
}

TEST(FitSimilarity, WeighsThePoints) {
  // A true transform for three points and one stray point: the stray one pulls an equal-weight fit
  // away, weight 0 ignores it, and a heavy pair of points is met almost exactly.
  const Similarity want{2.0, 0.3, -50, 20};
  const std::vector<PointD> from = {{100, 100}, {140, 102}, {120, 140}, {121, 150}};
  std::vector<PointD> to;
  for (const PointD& p : from) to.push_back(want.Apply(p));
  to[3].y += 30;
  struct Case {
    std::vector<double> weights;
    double maxMissOfFirstTwo;
  };
  const Case cases[] = {{{}, 30}, {{1, 1, 1, 0}, 1e-6}, {{100, 100, 1, 1}, 0.5}};
  for (const Case& c : cases) {
    Similarity got;
    ASSERT_TRUE(FitSimilarity(from, to, got, c.weights));
    double miss = 0;
    for (int i = 0; i < 2; ++i) {
      const PointD p = got.Apply(from[i]);
      miss = std::max(miss, std::hypot(p.x - to[i].x, p.y - to[i].y));
    }
    EXPECT_LT(miss, c.maxMissOfFirstTwo) << c.weights.size();
    if (c.weights.empty()) {
      EXPECT_GT(miss, 2.0) << "the stray point should pull an unweighted fit";
    }
  }
}

TEST(FitSimilarity, RefusesDegeneratePoints) {
  Similarity out;
  const std::vector<PointD> same = {{5, 5}, {5, 5}, {5, 5}};
  const std::vector<PointD> to = {{1, 2}, {3, 4}, {5, 6}};
  EXPECT_FALSE(FitSimilarity(same, to, out));
  const std::vector<PointD> one = {{1, 1}}, two = {{1, 1}, {2, 2}};
  EXPECT_FALSE(FitSimilarity(one, one, out));
  EXPECT_FALSE(FitSimilarity(to, two, out));
  // Weights: wrong count, negative, all zero, or only on one point.
  const std::vector<PointD> from = {{0, 0}, {10, 0}, {0, 10}};
  for (const std::vector<double>& w : std::vector<std::vector<double>>{{1, 1}, {1, -1, 1}, {0, 0, 0}, {0, 3, 0}}) {
    EXPECT_FALSE(FitSimilarity(from, to, out, w)) << w.size();
  }
  EXPECT_TRUE(FitSimilarity(from, to, out, std::vector<double>{0, 1, 1}));
  const Similarity flat{0, 0, 3, 4};
  EXPECT_FALSE(flat.Invert(out));
}

TEST(Similarity, InverseUndoesTheTransform) {
  const Similarity s{1.7, -0.4, 12.5, -80};
  Similarity back;
  ASSERT_TRUE(s.Invert(back));
  for (PointD p : {PointD{0, 0}, PointD{400, 500}, PointD{-3, 77}}) {
    const PointD q = back.Apply(s.Apply(p));
    EXPECT_NEAR(q.x, p.x, 1e-9);
    EXPECT_NEAR(q.y, p.y, 1e-9);
  }
}

BgraImage Ramp(int w, int h) {
  BgraImage img{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &img.pixels[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 10), p[1] = static_cast<std::uint8_t>(y * 10), p[2] = 7, p[3] = 255;
    }
  }
  return img;
}

TEST(WarpSimilarity, SamplesTheSourceBilinearlyAndRepeatsItsEdge) {
  const BgraImage src = Ramp(8, 6);
  EXPECT_EQ(WarpSimilarity(src, {1, 0, 0, 0}, 8, 6).pixels, src.pixels);

  // Shift right by 2 and down by 1: out(x, y) = src(x - 2, y - 1), edge repeated on the left/top.
  const BgraImage shifted = WarpSimilarity(src, {1, 0, 2, 1}, 8, 6);
  EXPECT_EQ(shifted.pixels[(1 * 8 + 5) * 4 + 0], 30);  // src x 3
  EXPECT_EQ(shifted.pixels[(1 * 8 + 5) * 4 + 1], 0);   // src y 0
  EXPECT_EQ(shifted.pixels[(0 * 8 + 0) * 4 + 0], 0);   // repeated edge

  // Twice the size: odd pixels fall half way between two source pixels.
  const BgraImage doubled = WarpSimilarity(src, {2, 0, 0, 0}, 16, 12);
  EXPECT_EQ(doubled.pixels[(4 * 16 + 3) * 4 + 0], 15);  // between x 1 and 2
  EXPECT_EQ(doubled.pixels[(3 * 16 + 4) * 4 + 1], 15);  // between y 1 and 2

  EXPECT_TRUE(WarpSimilarity(src, {0, 0, 0, 0}, 4, 4).pixels.empty());
  EXPECT_TRUE(WarpSimilarity(BgraImage{}, {1, 0, 0, 0}, 4, 4).pixels.empty());
}

TEST(MirrorHorizontal, SwapsColumns) {
  const BgraImage src = Ramp(5, 2);
  const BgraImage m = MirrorHorizontal(src);
  EXPECT_EQ(m.pixels[0], src.pixels[4 * 4]);
  EXPECT_EQ(m.pixels[(1 * 5 + 1) * 4], src.pixels[(1 * 5 + 3) * 4]);
}

double Distance(PointD a, PointD b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The hand-found face points must fit the template's: a typo in them shows as a large residual, and
// a portrait that reaches past its photo shows smeared edges. The eyes are met closely in every
// portrait; the rest only as well as one similarity allows (a smiling mouth is wider and its
// corners higher than the template's, and real brows sit closer to the eyes).
TEST(PortraitPlan, FacePointsFitTheTargetsAndStayInsideTheirPhotos) {
  for (const PortraitCut& cut : PortraitCuts()) {
    const FacePoints from = SourceFacePoints(cut);
    const FacePoints to = TargetFacePoints(cut);
    Similarity s;
    ASSERT_TRUE(PortraitTransform(cut, s)) << cut.fileName;
    // Largest miss of each point, in eye distances.
    constexpr double kAllowed[kFacePointCount] = {0.03, 0.03, 0.15, 0.15, 0.2, 0.2, 0.06};
    const double eyeDistance = Distance(to[kLeftEye], to[kRightEye]);
    for (int i = 0; i < kFacePointCount; ++i) {
      EXPECT_LT(Distance(s.Apply(from[i]), to[i]), kAllowed[i] * eyeDistance) << cut.fileName << " point " << i;
    }
    EXPECT_LT(std::abs(std::atan2(s.b, s.a)), 0.1) << cut.fileName << ": the face should stay upright";

    Similarity back;
    ASSERT_TRUE(s.Invert(back));
    const SourceFace& face = SourceFaceOf(cut.source);
    for (PointD corner : {PointD{0, 0}, PointD{cut.width - 1.0, 0}, PointD{0, cut.height - 1.0},
                          PointD{cut.width - 1.0, cut.height - 1.0}}) {
      const PointD p = back.Apply(corner);
      EXPECT_GE(p.x, -2) << cut.fileName;
      EXPECT_GE(p.y, -2) << cut.fileName;
      EXPECT_LE(p.x, face.width + 1) << cut.fileName;
      EXPECT_LE(p.y, face.height + 1) << cut.fileName;
    }
  }
}

// The default portrait is what the program shows with the template unchanged: the photo's irises,
// carried into it, lie under the template's eye centres, its lips under the template's mouth.
TEST(PortraitPlan, DefaultPortraitPutsTheFaceUnderTheTemplate) {
  const PortraitCut& cut = PortraitCuts()[0];
  ASSERT_TRUE(cut.templateAligned);
  Similarity s;
  ASSERT_TRUE(PortraitTransform(cut, s));
  const FacePoints from = SourceFacePoints(cut);
  const FacePoints to = TargetFacePoints(cut);
  struct Case {
    FacePoint point;
    double maxMiss;
  };
  const Case cases[] = {{kLeftEye, 2.0},    {kRightEye, 2.0},   {kMouthCentre, 3.0},
                        {kLeftBrow, 12.0},  {kRightBrow, 12.0}, {kLeftMouth, 17.0}, {kRightMouth, 17.0}};
  for (const Case& c : cases) {
    const PointD p = s.Apply(from[c.point]);
    EXPECT_LT(Distance(p, to[c.point]), c.maxMiss)
        << "point " << c.point << ": photo (" << p.x << ", " << p.y << "), template (" << to[c.point].x << ", "
        << to[c.point].y << ")";
  }
  // The template's brows lie above the photo's thin ones, never below.
  EXPECT_LT(to[kLeftBrow].y, s.Apply(from[kLeftBrow]).y);
  EXPECT_LT(to[kRightBrow].y, s.Apply(from[kRightBrow]).y);
}

TEST(PortraitPlan, DefaultPortraitUsesTheTemplateAsItStands) {
  const PortraitCut& cut = PortraitCuts()[0];
  ASSERT_STREQ(cut.fileName, "model-default.jpg");
  const FacePoints target = TargetFacePoints(cut);
  const FacePoints tpl = TemplateFacePoints();
  for (size_t i = 0; i < tpl.size(); ++i) {
    EXPECT_NEAR(target[i].x, tpl[i].x * cut.width / 400.0, 1e-9);
    EXPECT_NEAR(target[i].y, tpl[i].y * cut.width / 400.0, 1e-9);
  }
  // Mouth corners are the template's landmarks 73 and 79; the left eye is the mean of 44-51.
  EXPECT_EQ(tpl[kLeftMouth].x, 170);
  EXPECT_EQ(tpl[kRightMouth].x, 240);
  EXPECT_NEAR(tpl[kLeftEye].x, 155.125, 1e-9);
  EXPECT_NEAR(tpl[kLeftEye].y, 200.125, 1e-9);
}

TEST(PortraitPlan, MirroredPortraitsSwapTheSides) {
  const PortraitCut plain{"a", PortraitSource::Astronaut, false, 480, 600, false, 1, 0.4};
  PortraitCut mirrored = plain;
  mirrored.mirror = true;
  const FacePoints a = SourceFacePoints(plain), m = SourceFacePoints(mirrored);
  const int w = SourceFaceOf(PortraitSource::Astronaut).width;
  for (auto [left, right] : {std::pair{kLeftEye, kRightEye}, std::pair{kLeftBrow, kRightBrow},
                             std::pair{kLeftMouth, kRightMouth}, std::pair{kMouthCentre, kMouthCentre}}) {
    EXPECT_DOUBLE_EQ(m[left].x, w - 1 - a[right].x) << left;
    EXPECT_DOUBLE_EQ(m[left].y, a[right].y) << left;
  }
}

}  // namespace
