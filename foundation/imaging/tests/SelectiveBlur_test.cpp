#include "foundation/imaging/SelectiveBlur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "foundation/imaging/tests/ImagingFixtures.h"
#include "platform/core/VectorUnits.h"

namespace {

using imaging_test::AlphaKind;
using imaging_test::At;
using imaging_test::Flat;
using imaging_test::MakePicture;
using imaging_test::Pixels;

// The filter as defined, pixel by pixel, with the quotient clamped to 255.
Pixels Reference(const Pixels& src, int W, int H, double radius, int delta) {
  const int n = std::max(1, static_cast<int>(radius + 1.0));
  std::vector<double> weights(n);
  BuildSelectiveKernel(radius, weights.data(), n);
  double fsum = 0;
  for (int i = 1 - n; i <= n - 1; ++i) fsum += weights[std::abs(i)];
  std::vector<unsigned> tap(n);
  for (int i = 0; i < n; ++i) tap[i] = static_cast<std::uint16_t>(weights[i] * (4096 / fsum));
  Pixels out(src.size());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const BYTE* s = At(src, W, x, y);
      BYTE* d = At(out, W, x, y);
      d[3] = s[3];
      for (int c = 0; c < 3; ++c) {
        unsigned sum = 0, fact = 0;
        for (int j = 1 - n; j <= n - 1; ++j) {
          if (y + j < 0 || y + j >= H) continue;
          unsigned rowsum = 0, rowfact = 0;
          for (int i = 1 - n; i <= n - 1; ++i) {
            if (x + i < 0 || x + i >= W) continue;
            const BYTE* q = At(src, W, x + i, y + j);
            if (std::abs(s[c] - q[c]) > delta) continue;
            const unsigned g = tap[std::abs(i)] * q[3];
            rowsum += g * q[c];
            rowfact += g;
          }
          sum += tap[std::abs(j)] * (rowsum >> 8);
          fact += tap[std::abs(j)] * (rowfact >> 8);
        }
        d[c] = fact ? static_cast<BYTE>(std::min(sum / fact, 255u)) : s[c];
      }
    }
  return out;
}

TEST(SelectiveBlur, Taps) {
  struct Case {
    double radius;
    std::vector<unsigned> taps;
  } cases[] = {{3, {1813, 979, 154, 7}}, {0.5, {4096}}};
  for (const Case& c : cases) {
    const int n = selective::TapCount(c.radius);
    std::vector<double> w(n);
    BuildSelectiveKernel(c.radius, w.data(), n);
    EXPECT_EQ(selective::BuildTaps(w.data(), n), c.taps) << c.radius;
  }
  std::vector<double> w(10);
  BuildSelectiveKernel(9, w.data(), 10);
  EXPECT_EQ(selective::BuildTaps(w.data(), 10)[0], 604u);
  EXPECT_EQ(selective::TapCount(9), 10);
  EXPECT_EQ(selective::TapCount(0.99), 1);
  EXPECT_EQ(selective::TapCount(-4), 1);
}

TEST(SelectiveBlur, MatchesTheDefinition) {
  struct Case {
    int w, h;
    double radius;
    int delta;
    AlphaKind alpha;
  } cases[] = {
      {23, 19, 3, 15, AlphaKind::Opaque}, {23, 19, 5, 15, AlphaKind::Patchy},
      {40, 9, 7, 40, AlphaKind::Random},  {5, 4, 9, 15, AlphaKind::Patchy},  // smaller than the window
      {1, 1, 3, 15, AlphaKind::Random},   {70, 50, 9, 255, AlphaKind::Opaque},
      // Opaque pictures take their own rows: widths across the 32-pixel blocks, deltas at the ends.
      {65, 33, 9, 15, AlphaKind::Opaque}, {37, 21, 2, 0, AlphaKind::Opaque},
      {50, 12, 4, -1, AlphaKind::Opaque}, {33, 7, 1, 300, AlphaKind::Opaque},
  };
  // Both the processor's own loops and the portable ones.
  for (bool portable : {false, true}) {
    const platform::ScopedVectorCeiling ceiling(portable ? platform::VectorUnit::kPortable : platform::VectorUnit::kAvx512Vbmi);
    for (const Case& c : cases) {
      Pixels src = MakePicture(c.w, c.h, c.w + c.h * 3, c.alpha);
      const Pixels expected = Reference(src, c.w, c.h, c.radius, c.delta);
      Pixels dst(src.size());
      selective::Blur(dst.data(), src.data(), c.w, c.h, c.radius, c.delta);
      EXPECT_EQ(dst, expected) << c.w << "x" << c.h << " r" << c.radius << " portable " << portable;
      EXPECT_EQ(src, dst);  // the source receives the result too
    }
  }
}

// Opaque pictures take the processor's own rows (with and without its fused multiply-adds): on
// many random pictures, sizes across the 32-pixel blocks and the window, every radius and delta
// the tiles and tools use and the ends of both, they give the portable rows' bytes.
TEST(SelectiveBlur, OpaqueRowsMatchThePortableRowsOnRandomPictures) {
  std::mt19937 random(83);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const double radii[] = {0.5, 1, 2.5, 3, 5, 9, 12};
  const int deltas[] = {-1, 0, 1, 15, 40, 254, 255, 300};
  for (int round = 0; round < 120; ++round) {
    const int w = round < 8 ? 1 + round * 9 : pick(1, 80), h = pick(1, 45);
    const double radius = radii[round % 7];
    const int delta = deltas[pick(0, 7)];
    // Flat areas with a little noise (most neighbours kept) or full-range noise (few kept).
    const int spread = round % 3 == 0 ? 255 : pick(2, 30);
    const int base = pick(0, 255 - spread);
    Pixels src(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<BYTE>(i % 4 == 3 ? 255 : base + pick(0, spread));
    Pixels portable(src.size()), portableSource = src;
    {
      const platform::ScopedVectorCeiling ceiling(platform::VectorUnit::kPortable);
      selective::Blur(portable.data(), portableSource.data(), w, h, radius, delta);
    }
    for (auto unit : {platform::VectorUnit::kAvx512, platform::VectorUnit::kAvx512Vbmi}) {
      const platform::ScopedVectorCeiling ceiling(unit);
      Pixels dst(src.size()), source = src;
      selective::Blur(dst.data(), source.data(), w, h, radius, delta);
      ASSERT_EQ(dst, portable) << w << "x" << h << " r" << radius << " delta " << delta << " spread " << spread
                               << " unit " << static_cast<int>(unit);
      ASSERT_EQ(source, portable) << "the source receives the result too, " << w << "x" << h;
    }
  }
}

TEST(SelectiveBlur, GenericLayoutsMatchTheDefinition) {
  // Three bytes per pixel without alpha: no alpha weights, no shifts.
  const int W = 11, H = 8, n = 4;
  const Pixels pic = MakePicture(W, H, 3, AlphaKind::Opaque);
  std::vector<BYTE> src(W * H * 3), dst(W * H * 3);
  for (int p = 0; p < W * H; ++p)
    for (int c = 0; c < 3; ++c) src[p * 3 + c] = pic[p * 4 + c];
  std::vector<double> w(n);
  BuildSelectiveKernel(3, w.data(), n);
  SelectiveBlurPass(src.data(), dst.data(), W, H, w.data(), n, 3, false, 20);
  const std::vector<unsigned> tap = selective::BuildTaps(w.data(), n);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 3; ++c) {
        const int s = src[(y * W + x) * 3 + c];
        unsigned sum = 0, fact = 0;
        for (int j = 1 - n; j < n; ++j) {
          if (y + j < 0 || y + j >= H) continue;
          unsigned rs = 0, rf = 0;
          for (int i = 1 - n; i < n; ++i) {
            if (x + i < 0 || x + i >= W) continue;
            const int q = src[((y + j) * W + x + i) * 3 + c];
            if (std::abs(s - q) > 20) continue;
            rs += tap[std::abs(i)] * q;
            rf += tap[std::abs(i)];
          }
          sum += tap[std::abs(j)] * rs;
          fact += tap[std::abs(j)] * rf;
        }
        ASSERT_EQ(dst[(y * W + x) * 3 + c], fact ? std::min(sum / fact, 255u) : s) << x << "," << y;
      }
  // One buffer passed as both source and destination reads the untouched source.
  Pixels a = MakePicture(9, 7, 4, AlphaKind::Random), b(a.size());
  std::vector<double> w5(6);
  BuildSelectiveKernel(5, w5.data(), 6);
  SelectiveBlurPass(a.data(), b.data(), 9, 7, w5.data(), 6, 4, true, 30);
  SelectiveBlurPass(a.data(), a.data(), 9, 7, w5.data(), 6, 4, true, 30);
  EXPECT_EQ(a, b);
}

TEST(SelectiveBlur, RadiusBelowOneIsTheIdentity) {
  Pixels src = MakePicture(17, 13, 5, AlphaKind::Random);
  const Pixels original = src;
  Pixels dst(src.size());
  selective::Blur(dst.data(), src.data(), 17, 13, 0.9, 15);
  EXPECT_EQ(dst, original);
}

TEST(SelectiveBlur, SharpEdgesSurviveAndFlatAreasStay) {
  // Two flat halves 100 apart, opaque: nothing crosses the edge.
  Pixels src = Flat(30, 20, 50, 60, 70, 255);
  for (int y = 0; y < 20; ++y)
    for (int x = 15; x < 30; ++x) {
      BYTE* p = At(src, 30, x, y);
      p[0] = 150, p[1] = 160, p[2] = 170;
    }
  const Pixels original = src;
  Pixels dst(src.size());
  selective::Blur(dst.data(), src.data(), 30, 20, 9, 15);
  EXPECT_EQ(dst, original);
  // A pixel unlike all its neighbours keeps its own value: it always counts itself.
  Pixels spot = Flat(21, 21, 100, 100, 100, 255);
  At(spot, 21, 10, 10)[1] = 200;
  selective::Blur(dst.data(), spot.data(), 21, 21, 5, 15);
  EXPECT_EQ(At(dst, 21, 10, 10)[1], 200);
  EXPECT_EQ(At(dst, 21, 10, 9)[1], 100);
}

TEST(SelectiveBlur, TransparentNeighboursAddNothing) {
  Pixels src = Flat(15, 15, 100, 100, 100, 255);
  for (int y = 0; y < 15; ++y) At(src, 15, 9, y)[0] = 110, At(src, 15, 9, y)[3] = 0;
  Pixels dst(src.size());
  selective::Blur(dst.data(), src.data(), 15, 15, 5, 15);
  EXPECT_EQ(At(dst, 15, 7, 7)[0], 100);
  EXPECT_EQ(At(dst, 15, 8, 3)[0], 100);
  // Nothing within reach with any alpha: the pixel keeps its value.
  Pixels clear = Flat(6, 6, 10, 20, 30, 0), out(clear.size());
  selective::Blur(out.data(), clear.data(), 6, 6, 3, 15);
  EXPECT_EQ(out, Flat(6, 6, 10, 20, 30, 0));
}

TEST(SelectiveBlur, LowAlphaQuotientsAreClamped) {
  // Alpha 1 in a one-pixel column: each row's weight 604 shifts down to 2 while its sum keeps
  // 604 x 250 >> 8 = 589, so the quotient is 294, which as a byte would wrap to 38.
  Pixels src = Flat(1, 7, 250, 250, 250, 1);
  const Pixels original = src;
  Pixels dst(src.size());
  selective::Blur(dst.data(), src.data(), 1, 7, 9, 15);
  EXPECT_EQ(dst, Reference(original, 1, 7, 9, 15));
  for (int y = 0; y < 7; ++y) {
    EXPECT_EQ(At(dst, 1, 0, y)[0], 255);
    EXPECT_EQ(At(dst, 1, 0, y)[3], 1);
  }
}

TEST(SelectiveBlur, Bitmaps) {
  using imaging_test::PixelsOf;
  using imaging_test::ToBitmap;
  const Pixels pic = MakePicture(26, 18, 8, AlphaKind::Opaque);
  auto src = ToBitmap(pic, 26, 18);
  auto dst = ToBitmap(Flat(26, 18, 0, 0, 0, 0), 26, 18);
  SelectiveGaussianBlur(dst.get(), src.get(), 5, 15);
  const Pixels expected = Reference(pic, 26, 18, 5, 15);
  EXPECT_EQ(PixelsOf(dst.get()), expected);
  EXPECT_EQ(PixelsOf(src.get()), expected);  // byte for byte the destination
  // A larger destination receives the result in its top-left part.
  auto srcAgain = ToBitmap(pic, 26, 18);
  auto wide = ToBitmap(Flat(30, 20, 1, 1, 1, 1), 30, 20);
  SelectiveGaussianBlur(wide.get(), srcAgain.get(), 5, 15);
  const Pixels w = PixelsOf(wide.get());
  EXPECT_EQ(0, std::memcmp(At(w, 30, 3, 4), At(expected, 26, 3, 4), 4));
  EXPECT_EQ(At(w, 30, 28, 4)[0], 1);
  EXPECT_EQ(PixelsOf(srcAgain.get()), expected);
}

}  // namespace
