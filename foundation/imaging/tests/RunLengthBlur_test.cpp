#include "foundation/imaging/RunLengthBlur.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/imaging/tests/ImagingFixtures.h"
#include "platform/core/VectorUnits.h"

namespace {

using imaging_test::AlphaKind;
using imaging_test::At;
using imaging_test::Flat;
using imaging_test::MakePicture;
using imaging_test::Pixels;

// Without runs: offsets -L..L-1 of the curve over the line, positions beyond its ends taking the
// first and last values.
std::vector<BYTE> ReferenceLine(const runlength::Curve& c, const std::vector<BYTE>& a) {
  const int n = static_cast<int>(a.size());
  std::vector<BYTE> out(n);
  for (int p = 0; p < n; ++p) {
    long long val = c.total / 2;
    for (int o = -c.L; o < c.L; ++o) val += static_cast<long long>(c.values[o + c.L]) * a[std::clamp(p + o, 0, n - 1)];
    out[p] = static_cast<BYTE>(val / c.total);
  }
  return out;
}

TEST(RunLengthBlur, Curve) {
  const runlength::Curve c = runlength::MakeCurve(5.0);
  EXPECT_EQ(c.L, 5);  // the curve reaches 1/255 at the radius
  EXPECT_EQ(c.values[c.L], 255);
  EXPECT_EQ(c.values[0], c.values[2 * c.L]);
  EXPECT_EQ(c.values[c.L + 5], 1);
  long long total = 0;
  for (int i = 0; i < 2 * c.L; ++i) total += c.values[i];  // the last entry is not summed
  EXPECT_EQ(c.total, total);
  EXPECT_EQ(runlength::MakeCurve(-5.0).values, c.values);  // the radius enters squared
  EXPECT_EQ(runlength::MakeCurve(2.5).L, 3);
}

TEST(RunLengthBlur, LinesMatchTheDirectSum) {
  imaging_test::Noise noise(42);
  for (double radius : {0.4, 1.0, 3.0, 5.0, 12.5}) {
    const runlength::Curve c = runlength::MakeCurve(radius);
    for (int n : {1, 2, 3, 7, 40, 300}) {
      std::vector<BYTE> a(n);
      // Runs of equal values with noise between them.
      for (int i = 0; i < n; ++i) a[i] = (i / 9) % 3 == 0 ? 255 : (i / 9) % 3 == 1 ? 0 : noise.Below(256);
      std::vector<BYTE> out(n);
      runlength::BlurLine(c, a.data(), out.data(), n);
      EXPECT_EQ(out, ReferenceLine(c, a)) << radius << " n=" << n;
    }
  }
}

// Short curves are summed directly over whole rows, long ones over runs: both must give the
// definition's bytes, columns first and then rows, on flat, patchy and noisy alphas, for
// pictures smaller than the curve and radii on either side of the switch between them.
TEST(RunLengthBlur, PicturesMatchTheDirectSumOfEveryLine) {
  struct Case {
    int w, h;
    double horizontal, vertical;
    AlphaKind alpha;
  } cases[] = {
      {1, 1, 3.0, 3.0, AlphaKind::Random},     {3, 2, 5.0, 5.0, AlphaKind::Random},
      {7, 40, 2.0, 12.5, AlphaKind::Patchy},   {40, 7, 12.5, 2.0, AlphaKind::Random},
      {65, 33, 10.0, 10.0, AlphaKind::Patchy}, {65, 33, 0.0, 3.5, AlphaKind::Random},
      {65, 33, 3.5, 0.0, AlphaKind::Patchy},   {120, 90, 30.0, 30.0, AlphaKind::Patchy},
      {120, 90, 40.0, 40.0, AlphaKind::Random}, {120, 90, 41.0, 39.0, AlphaKind::Patchy},
      {200, 150, 0.4, 1.0, AlphaKind::Random}, {150, 60, 60.0, 20.0, AlphaKind::Patchy},
  };
  // Both the processor's own sums and the portable ones.
  for (auto unit : {platform::VectorUnit::kPortable, platform::VectorUnit::kAvx512Vbmi}) {
    for (const Case& c : cases) {
      const platform::ScopedVectorCeiling ceiling(unit);
      const Pixels src = MakePicture(c.w, c.h, c.w * 3 + c.h, c.alpha);
      // The definition: every column, then every row, by the plain sum.
      Pixels expected = src;
      auto lines = [&](double radius, int count, int n, auto at) {
        if (radius == 0) return;
        const runlength::Curve curve = runlength::MakeCurve(radius);
        for (int k = 0; k < count; ++k) {
          std::vector<BYTE> line(n);
          for (int i = 0; i < n; ++i) line[i] = at(k, i);
          const std::vector<BYTE> out = ReferenceLine(curve, line);
          for (int i = 0; i < n; ++i) at(k, i) = out[i];
        }
      };
      lines(c.vertical, c.w, c.h, [&](int x, int y) -> BYTE& { return At(expected, c.w, x, y)[3]; });
      lines(c.horizontal, c.h, c.w, [&](int y, int x) -> BYTE& { return At(expected, c.w, x, y)[3]; });
      Pixels pixels = src;
      runlength::BlurAlphaPixels(pixels.data(), c.w, c.h, c.horizontal, c.vertical);
      ASSERT_EQ(pixels, expected) << c.w << "x" << c.h << " radii " << c.horizontal << " " << c.vertical << " unit "
                                  << static_cast<int>(unit);
      std::vector<BYTE> plane(static_cast<size_t>(c.w) * c.h);
      for (size_t i = 0; i < plane.size(); ++i) plane[i] = src[i * 4 + 3];
      runlength::BlurAlphaPlane(plane.data(), c.w, c.h, c.horizontal, c.vertical);
      for (size_t i = 0; i < plane.size(); ++i)
        ASSERT_EQ(plane[i], expected[i * 4 + 3]) << c.w << "x" << c.h << " plane at " << i;
    }
  }
}

TEST(RunLengthBlur, ZeroRadiiAndUniformAlpha) {
  const Pixels src = MakePicture(30, 20, 1, AlphaKind::Random);
  Pixels p = src;
  runlength::BlurAlphaPixels(p.data(), 30, 20, 0, 0);
  EXPECT_EQ(p, src);
  Pixels flat = Flat(30, 20, 5, 6, 7, 173);
  runlength::BlurAlphaPixels(flat.data(), 30, 20, 6, 6);
  EXPECT_EQ(flat, Flat(30, 20, 5, 6, 7, 173));
}

TEST(RunLengthBlur, OneDirectionDoesNotMixTheOther) {
  // Rows of different constant alpha: a horizontal blur changes nothing; a vertical one does.
  Pixels rows = Flat(16, 12, 1, 2, 3, 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) At(rows, 16, x, y)[3] = static_cast<BYTE>(y * 20);
  Pixels p = rows;
  runlength::BlurAlphaPixels(p.data(), 16, 12, 4, 0);
  EXPECT_EQ(p, rows);
  runlength::BlurAlphaPixels(p.data(), 16, 12, 0, 4);
  EXPECT_NE(p, rows);
  Pixels cols = Flat(16, 12, 1, 2, 3, 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) At(cols, 16, x, y)[3] = static_cast<BYTE>(x * 15);
  p = cols;
  runlength::BlurAlphaPixels(p.data(), 16, 12, 0, 4);
  EXPECT_EQ(p, cols);
}

TEST(RunLengthBlur, WholeBitmapIsColumnsThenRows) {
  // A landscape bitmap: every column is blurred, including those at x >= height.
  const int W = 57, H = 13;
  const Pixels src = MakePicture(W, H, 77, AlphaKind::Patchy);
  Pixels p = src;
  runlength::BlurAlphaPixels(p.data(), W, H, 3.5, 6.0);
  Pixels expected = src;
  const runlength::Curve v = runlength::MakeCurve(6.0), h = runlength::MakeCurve(3.5);
  for (int x = 0; x < W; ++x) {
    std::vector<BYTE> col(H);
    for (int y = 0; y < H; ++y) col[y] = At(expected, W, x, y)[3];
    col = ReferenceLine(v, col);
    for (int y = 0; y < H; ++y) At(expected, W, x, y)[3] = col[y];
  }
  for (int y = 0; y < H; ++y) {
    std::vector<BYTE> row(W);
    for (int x = 0; x < W; ++x) row[x] = At(expected, W, x, y)[3];
    row = ReferenceLine(h, row);
    for (int x = 0; x < W; ++x) At(expected, W, x, y)[3] = row[x];
  }
  EXPECT_EQ(p, expected);
  for (size_t i = 0; i < p.size(); i += 4)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(p[i + c], src[i + c]);  // colour bytes untouched
}

TEST(RunLengthBlur, SinglePixelSpreadsWithinTheRadius) {
  Pixels p = Flat(64, 64, 9, 9, 9, 0);
  At(p, 64, 32, 32)[3] = 255;
  runlength::BlurAlphaPixels(p.data(), 64, 64, 5, 5);
  EXPECT_GT(At(p, 64, 32, 32)[3], 0);
  EXPECT_GT(At(p, 64, 33, 32)[3], 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      if (std::abs(x - 32) > 5 || std::abs(y - 32) > 5) {
        ASSERT_EQ(At(p, 64, x, y)[3], 0) << x << "," << y;
      }
    }
}

TEST(RunLengthBlur, LineShorterThanTheCurve) {
  // Height 3, radius 5: beyond both ends the curve takes the first and last values.
  Pixels p = Flat(1, 3, 0, 0, 0, 0);
  p[3] = 0, p[7] = 120, p[11] = 255;
  runlength::BlurAlphaPixels(p.data(), 1, 3, 0, 5);
  const runlength::Curve c = runlength::MakeCurve(5);
  const std::vector<BYTE> e = ReferenceLine(c, {0, 120, 255});
  EXPECT_EQ(p[3], e[0]);
  EXPECT_EQ(p[7], e[1]);
  EXPECT_EQ(p[11], e[2]);
  EXPECT_LT(p[3], p[7]);
  EXPECT_LT(p[7], p[11]);
}

TEST(RunLengthBlur, Bitmaps) {
  using imaging_test::PixelsOf;
  using imaging_test::ToBitmap;
  const Pixels pic = MakePicture(35, 22, 5, AlphaKind::Patchy);
  auto b = ToBitmap(pic, 35, 22);
  GaussianBlurBitmap(b.get(), 5.0, 5.0);
  Pixels expected = pic;
  runlength::BlurAlphaPixels(expected.data(), 35, 22, 5.0, 5.0);
  EXPECT_EQ(PixelsOf(b.get()), expected);
  GaussianBlurBitmap(nullptr, 5.0, 5.0);
}

}  // namespace
