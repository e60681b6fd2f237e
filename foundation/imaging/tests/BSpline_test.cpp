/*
 * Checks the matrix class and the spline interpolation. The matrix tests cover inversion, bounds
 * checks, copying and resizing, where 1 reports success and 0 refusal. The spline tests go through
 * the Interpolate helper and check properties of the curve, such as end points, spacing and
 * closeness to the inputs, rather than exact samples.
 */
#include "foundation/imaging/BSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Gdiplus::PointF;

// The function allocates the array and the caller frees it with delete[]. Starting from null makes
// a count of 0 give an empty vector.
std::vector<PointF> Interpolate(const std::vector<PointF>& in) {
  PointF* out = nullptr;
  const int n = BSplineInterpolate(in.data(), static_cast<int>(in.size()), &out);
  std::vector<PointF> v(out, out + n);
  delete[] out;
  return v;
}

TEST(CMatrixTest, InvertsByFullPivoting) {
  // Both diagonal entries are 0, so elimination without exchanging rows or columns would divide by
  // zero at once. The inverse of {0, 2; 3, 0} is {0, 1/3; 1/2, 0}.
  CMatrix m(2, 2);
  m.Set(0, 1, 2);
  m.Set(1, 0, 3);
  ASSERT_EQ(m.Invert(), 1);
  EXPECT_DOUBLE_EQ(m.Get(0, 0), 0);
  EXPECT_DOUBLE_EQ(m.Get(0, 1), 1.0 / 3);
  EXPECT_DOUBLE_EQ(m.Get(1, 0), 0.5);
  EXPECT_DOUBLE_EQ(m.Get(1, 1), 0);

  const double a[3][3] = {{2, -1, 0.5}, {4, 3, -2}, {-1, 0.25, 6}};
  CMatrix k(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) k.Set(i, j, a[i][j]);
  // Invert overwrites its matrix, so a copy is inverted and the original kept for the product.
  CMatrix inv = k;
  ASSERT_EQ(inv.Invert(), 1);
  const CMatrix id = CMatrix::Multiply(k, inv);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(id.Get(i, j), i == j ? 1 : 0, 1e-12);

  // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0.
  CMatrix singular(2, 2);
  singular.Set(0, 0, 1);
  singular.Set(0, 1, 2);
  singular.Set(1, 0, 2);
  singular.Set(1, 1, 4);
  EXPECT_EQ(singular.Invert(), 0);
}

TEST(CMatrixTest, BoundsSizesAndCopies) {
  CMatrix m(2, 3);
  EXPECT_EQ(m.Rows(), 2);
  EXPECT_EQ(m.Cols(), 3);
  EXPECT_EQ(m.Set(-1, 0, 5), 0);
  EXPECT_EQ(m.Set(0, 3, 5), 0);
  EXPECT_EQ(m.Set(2, 0, 5), 0);
  EXPECT_EQ(m.Set(1, 2, 5), 1);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m.Get(i, j), i == 1 && j == 2 ? 5 : 0);
  CMatrix c(m);
  // Changing the original after the copy shows that the two do not share storage.
  m.Set(1, 2, 7);
  EXPECT_EQ(c.Get(1, 2), 5);
  // Self-assignment must not release the elements before they are copied.
  const CMatrix& self = c;
  c = self;
  EXPECT_EQ(c.Get(1, 2), 5);
  EXPECT_EQ(c.Resize(-1, 2), 0);
  EXPECT_EQ(c.Resize(4, 1), 1);
  // Row 3 did not exist before the resize, so it has to read as zero.
  EXPECT_EQ(c.Get(3, 0), 0);
  CMatrix empty;
  EXPECT_EQ(empty.Set(0, 0, 1), 0);
}

TEST(BSplineTest, TwoPointsComeBackUnchanged) {
  const auto out = Interpolate({PointF(1.5f, 2), PointF(40, -3)});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out[0].Equals(PointF(1.5f, 2)));
  EXPECT_TRUE(out[1].Equals(PointF(40, -3)));
}

TEST(BSplineTest, CollinearPointsStayOnTheirLine) {
  const auto out = Interpolate({PointF(0, 0), PointF(10, 5), PointF(20, 10)});
  ASSERT_GT(out.size(), 3u);
  EXPECT_TRUE(out.front().Equals(PointF(0, 0)));
  EXPECT_TRUE(out.back().Equals(PointF(20, 10)));
  // The inputs lie on y = x / 2, and a cubic through collinear points must not bulge off it.
  for (const PointF& p : out) EXPECT_NEAR(p.Y, p.X / 2, 1e-4);
}

TEST(BSplineTest, FivePointsGiveASpacedCurveThroughThem) {
  const std::vector<PointF> in = {PointF(0, 0), PointF(30, 12), PointF(55, 15), PointF(80, 9), PointF(110, -4)};
  const auto out = Interpolate(in);
  EXPECT_LE(out.size(), 82u);
  EXPECT_GE(out.size(), 60u);
  // No two neighbouring samples may coincide, so code that divides by their distance gets a
  // nonzero value.
  for (size_t i = 1; i < out.size(); ++i) EXPECT_GT(PointDistance(out[i - 1], out[i]), 0.00001);
  for (const PointF& p : in) {
    double best = 1e9;
    // The curve is sampled, so each input is compared with its nearest sample instead of a fixed
    // index.
    for (const PointF& q : out) best = std::min(best, PointDistance(p, q));
    EXPECT_LT(best, 0.01) << p.X;
  }
}

TEST(BSplineTest, RepeatedPointsGiveAFiniteCurve) {
  // Repeated points make zero-length segments, where a division by length would give NaN or
  // infinity. Three equal points collapse to one.
  const auto out = Interpolate({PointF(0, 0), PointF(0, 0), PointF(10, 10), PointF(10, 10), PointF(20, 0)});
  ASSERT_GE(out.size(), 3u);
  for (const PointF& p : out) EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
  const auto same = Interpolate({PointF(3, 3), PointF(3, 3), PointF(3, 3)});
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(Interpolate({}).size(), 0u);
}

}  // namespace
