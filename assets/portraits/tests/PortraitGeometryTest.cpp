#include <gtest/gtest.h>

#include <cmath>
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

TEST(FitSimilarity, RefusesDegeneratePoints) {
  Similarity out;
  const std::vector<PointD> same = {{5, 5}, {5, 5}, {5, 5}};
  const std::vector<PointD> to = {{1, 2}, {3, 4}, {5, 6}};
  EXPECT_FALSE(FitSimilarity(same, to, out));
  const std::vector<PointD> one = {{1, 1}}, two = {{1, 1}, {2, 2}};
  EXPECT_FALSE(FitSimilarity(one, one, out));
  EXPECT_FALSE(FitSimilarity(to, two, out));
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

// The hand-found face points must fit the template's: a typo in them shows as a large residual (a
// smiling mouth is wider than the template's, so some remains), and a portrait that reaches past
// its photo shows smeared edges.
TEST(PortraitPlan, FacePointsFitTheTargetsAndStayInsideTheirPhotos) {
  for (const PortraitSpec& spec : PortraitSpecs()) {
    const auto from = SourceFacePoints(spec);
    const auto to = TargetFacePoints(spec);
    Similarity s;
    ASSERT_TRUE(FitSimilarity(from, to, s)) << spec.fileName;
    const double eyeDistance = std::hypot(to[1].x - to[0].x, to[1].y - to[0].y);
    for (size_t i = 0; i < from.size(); ++i) {
      const PointD p = s.Apply(from[i]);
      EXPECT_LT(std::hypot(p.x - to[i].x, p.y - to[i].y), 0.16 * eyeDistance) << spec.fileName << " point " << i;
    }
    EXPECT_LT(std::abs(std::atan2(s.b, s.a)), 0.1) << spec.fileName << ": the face should stay upright";

    Similarity back;
    ASSERT_TRUE(s.Invert(back));
    const SourceFace& face = SourceFaceOf(spec.source);
    for (PointD corner : {PointD{0, 0}, PointD{spec.width - 1.0, 0}, PointD{0, spec.height - 1.0},
                          PointD{spec.width - 1.0, spec.height - 1.0}}) {
      const PointD p = back.Apply(corner);
      EXPECT_GE(p.x, -2) << spec.fileName;
      EXPECT_GE(p.y, -2) << spec.fileName;
      EXPECT_LE(p.x, face.width + 1) << spec.fileName;
      EXPECT_LE(p.y, face.height + 1) << spec.fileName;
    }
  }
}

TEST(PortraitPlan, DefaultPortraitUsesTheTemplateAsItStands) {
  const PortraitSpec& spec = PortraitSpecs()[0];
  ASSERT_STREQ(spec.fileName, "model-default.jpg");
  const auto target = TargetFacePoints(spec);
  const auto tpl = TemplateFacePoints();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(target[i].x, tpl[i].x * spec.width / 400.0, 1e-9);
    EXPECT_NEAR(target[i].y, tpl[i].y * spec.width / 400.0, 1e-9);
  }
  // Mouth corners are the template's landmarks 73 and 79.
  EXPECT_EQ(tpl[2].x, 170);
  EXPECT_EQ(tpl[3].x, 240);
}

}  // namespace
