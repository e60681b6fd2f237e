#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/core.hpp>

#include "lankor/src/engine/ActiveShapeModel.h"
#include "tools/lankor-train/LandmarkMapping.h"
#include "tools/lankor-train/Training.h"

namespace lankor_train {
namespace {

constexpr int N = lankor::kShapeLength;
constexpr int D = lankor::kMatrixDim;

// The diagonal the location puts into the weight matrix whatever the file stores there.
std::vector<float> LocationDiagonal() {
  lankor::ActiveShapeModel shape;
  shape.SetData({});
  return shape.Data().weights;
}

// Two coordinates' errors correlated by `r` (sd 2 each), and their mirror images alike.
void Correlate(cv::Mat& cov, int a, int b, double r) {
  const auto& mirror = MirrorPermutation();
  const int ma = 2 * mirror[static_cast<size_t>(a / 2)] + a % 2, mb = 2 * mirror[static_cast<size_t>(b / 2)] + b % 2;
  const double sign = (a % 2 == 0 ? -1.0 : 1.0) * (b % 2 == 0 ? -1.0 : 1.0);
  cov.at<double>(a, b) = cov.at<double>(b, a) = 4.0 * r;
  cov.at<double>(ma, mb) = cov.at<double>(mb, ma) = sign * 4.0 * r;
}

double Weight(const std::vector<float>& w, int r, int c) { return w[static_cast<size_t>(r) * D + c]; }

TEST(FitCoupling, OutlinePointsErringTogetherCountLessAndNothingElseIsCoupled) {
  const std::vector<float> diagonal = LocationDiagonal();
  cv::Mat cov = 4.0 * cv::Mat::eye(N, N, CV_64F);
  const CouplingSettings s;
  EXPECT_EQ(s.scope, 2);
  // Independent errors: nothing to couple.
  const std::vector<float> none = FitCouplingWeights(cov, diagonal, s);
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c) EXPECT_EQ(Weight(none, r, c), 0.0);

  // Outline points 3, 4 and 5 slide sideways together; a key point (96) and a brow point with a
  // lip point err together too, but only the outline is coupled.
  Correlate(cov, 6, 8, 0.8);
  Correlate(cov, 8, 10, 0.8);
  Correlate(cov, 6, 10, 0.8);
  Correlate(cov, 6, 192, 0.8);
  Correlate(cov, 2 * 30, 2 * 85, 0.8);
  const std::vector<float> w = FitCouplingWeights(cov, diagonal, s);
  ASSERT_EQ(w.size(), static_cast<size_t>(D) * D);
  EXPECT_LT(Weight(w, 6, 8), 0.0);
  EXPECT_LT(Weight(w, 8, 10), 0.0);
  for (int r = 0; r < D; ++r)
    for (int c = 0; c < D; ++c) {
      EXPECT_EQ(Weight(w, r, c), Weight(w, c, r));
      if (r == c || r >= 50 || c >= 50) {
        EXPECT_EQ(Weight(w, r, c), 0.0) << r << ", " << c;
      }
    }
  EXPECT_EQ(Weight(w, 6, 7), 0.0);  // a point's x and y err apart

  // The fit weighs by W W: the three points' common slide weighs less than three independent
  // points' (the location's 0.2 each), their differences no less.
  cv::Mat full(N, N, CV_64F);
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c) full.at<double>(r, c) = r == c ? diagonal[static_cast<size_t>(r) * D + c] : Weight(w, r, c);
  const cv::Mat w2 = full * full;
  cv::Mat slide = cv::Mat::zeros(N, 1, CV_64F), apart = cv::Mat::zeros(N, 1, CV_64F);
  slide.at<double>(6) = slide.at<double>(8) = slide.at<double>(10) = 1.0;
  apart.at<double>(6) = 1.0, apart.at<double>(10) = -1.0;
  const double d = diagonal[6 * D + 6];
  EXPECT_LT(cv::Mat(slide.t() * w2 * slide).at<double>(0), 0.5 * 3 * d * d);
  EXPECT_GE(cv::Mat(apart.t() * w2 * apart).at<double>(0), 2 * d * d);
}

TEST(FitCoupling, TheWeightsGoWhereTheLibraryReadsThem) {
  lankor::ShapeBlockData data;
  std::vector<std::uint8_t> block = ShapeBlockBytes(data);
  std::vector<float> w(static_cast<size_t>(D) * D, 0.0f);
  w[static_cast<size_t>(6) * D + 8] = w[static_cast<size_t>(8) * D + 6] = -0.125f;
  w[static_cast<size_t>(0) * D + 49] = 0.25f;
  ASSERT_TRUE(SetFitCoupling(block, w));
  std::vector<std::uint8_t> shortBlock(block.begin(), block.end() - 1);
  EXPECT_FALSE(SetFitCoupling(shortBlock, w));
  lankor::ShapeModelData read;
  std::int64_t offset = 0;
  ASSERT_TRUE(lankor::ReadShapeBlock({block.data(), block.size()}, offset, read));
  EXPECT_EQ(read.weights[static_cast<size_t>(6) * D + 8], -0.125f);
  EXPECT_EQ(read.weights[static_cast<size_t>(0) * D + 49], 0.25f);
  EXPECT_EQ(read.modes, data.modes);
  EXPECT_EQ(read.inverseCovariances, data.inverseCovariances);
}

TEST(FitCoupling, ARecipeWithAnUnknownNameOrABadValueIsRefused) {
  const auto s = ParseCouplingSettings("strength=2,scope=1,keep=0.1");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->strength, 2.0);
  EXPECT_EQ(s->scope, 1);
  EXPECT_EQ(s->keep, 0.1);
  EXPECT_EQ(s->shrink, CouplingSettings{}.shrink);
  EXPECT_FALSE(ParseCouplingSettings("strenght=2").has_value());
  EXPECT_FALSE(ParseCouplingSettings("scope=3").has_value());
  EXPECT_FALSE(ParseCouplingSettings("shrink=").has_value());
}

}  // namespace
}  // namespace lankor_train
