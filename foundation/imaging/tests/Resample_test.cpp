/*
 * Checks resampling stage by stage: the means of two and four pixels, the number of halvings, the
 * halving of whole pictures, the final resize, and then the complete chain on buffers and GDI+
 * bitmaps. ReferenceFinal is a slow second implementation of the final pass, and the real one must
 * match it byte for byte. The tests of the chain repeat the expected halvings by hand and finish
 * with ReferenceFinal. A change to the arithmetic of the final pass therefore has to be made in
 * both places.
 */
#include "foundation/imaging/Resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "foundation/imaging/tests/ImagingFixtures.h"

namespace {

using imaging_test::AlphaKind;
using imaging_test::At;
using imaging_test::Flat;
using imaging_test::MakePicture;
using imaging_test::Pixels;

// The final pass written channel by channel, straight from its definition.
Pixels ReferenceFinal(const Pixels& src, int W, int H, int w, int h) {
  Pixels dst(static_cast<size_t>(w) * h * 4);
  const double sx = static_cast<double>(W) / w, sy = static_cast<double>(H) / h;
  // Catmull-Rom curve through p1 at t = 0 and p2 at t = 1, with p0 and p3 shaping the slopes. It
  // can overshoot its inputs, which is why results are clamped later. Reordering the terms may
  // change the last bits and so a truncated byte.
  auto cr = [](double t, double p0, double p1, double p2, double p3) {
    return (t * (t * (t * (3 * p1 - p0 - 3 * p2 + p3) + (2 * p0 - 5 * p1 + 4 * p2 - p3)) + (p2 - p0)) +
            2 * p1) / 2;
  };
  // Clamping comes first because converting an out-of-range double to a byte is undefined. The
  // cast then drops the fraction: 127.9 gives 127.
  auto clampByte = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); };
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      // Maps pixel centres onto each other. At a 2:1 reduction, output 0 samples at 2 x 0.5 - 0.5
      // = 0.5, midway between source pixels 0 and 1.
      const double X = sx * (j + 0.5) - 0.5, Y = sy * (i + 0.5) - 0.5;
      // The cast goes toward zero, not down. When doubling, output 0 samples at -0.25, giving
      // index 0 and fraction -0.25, so the first two pixels are weighted 1.25 and -0.25. Using
      // floor would read index -1.
      const int ix = static_cast<int>(X), iy = static_cast<int>(Y);
      const double fx = X - ix, fy = Y - iy;
      std::uint8_t* d = At(dst, w, j, i);
      // value(channel, x, y): alpha for channel 3, else colour x alpha.
      auto value = [&](int c, int x, int y) {
        const std::uint8_t* p = At(src, W, x, y);
        return c == 3 ? double(p[3]) : double(p[c]) * p[3];
      };
      double v[4];
      // This corner has no neighbour to the right or below, so it is copied. Testing it first lets
      // the next two branches read the one neighbour that does exist.
      if (ix >= W - 1 && iy >= H - 1) {
        std::memcpy(d, At(src, W, ix, iy), 4);
        continue;
      }
      for (int c = 0; c < 4; ++c) {
        if (ix >= W - 1) {
          v[c] = (1 - fy) * value(c, ix, iy) + fy * value(c, ix, iy + 1);
        } else if (iy >= H - 1) {
          v[c] = (1 - fx) * value(c, ix, iy) + fx * value(c, ix + 1, iy);
        } else if (ix == 0 || iy == 0 || ix == W - 2 || iy == H - 2) {
          v[c] = (1 - fy) * ((1 - fx) * value(c, ix, iy) + fx * value(c, ix + 1, iy)) +
                 fy * ((1 - fx) * value(c, ix, iy + 1) + fx * value(c, ix + 1, iy + 1));
        } else {
          // The bicubic case reads from one pixel before to two after in each direction, so it
          // needs ix from 1 to W - 3 and iy from 1 to H - 3; the branch above takes the rest. Four
          // rows are interpolated across, then their results downwards.
          double rows[4];
          for (int k = 0; k < 4; ++k) {
            const int y = iy - 1 + k;
            rows[k] = cr(fx, value(c, ix - 1, y), value(c, ix, y), value(c, ix + 1, y), value(c, ix + 2, y));
          }
          v[c] = cr(fy, rows[0], rows[1], rows[2], rows[3]);
        }
      }
      // Overshoot can bring the alpha to zero or below, where dividing by it would be meaningless;
      // the pixel becomes all zero.
      if (v[3] <= 0) {
        d[0] = d[1] = d[2] = d[3] = 0;
        continue;
      }
      // Colours were summed as colour x alpha, so dividing by the interpolated alpha restores
      // them. The divisor is the value before clamping, to stay in step with the sums.
      for (int c = 0; c < 3; ++c) d[c] = clampByte(v[c] / v[3]);
      d[3] = clampByte(v[3]);
    }
  return dst;
}

TEST(Resample, PairAndFourPixelMeans) {
  // Colours are weighted by alpha and the alphas averaged, both rounded to nearest. In the last
  // pair, 100 x 51 / 255 = 20 and 200 x 204 / 255 = 160, while the alpha (51 + 204) / 2 = 127.5
  // becomes 128.
  struct Pair {
    std::uint8_t p[4], q[4], out[4];
  } pairs[] = {
      {{10, 20, 30, 0}, {40, 50, 60, 0}, {0, 0, 0, 0}},            // both transparent
      {{0, 0, 0, 0}, {0, 0, 255, 255}, {0, 0, 255, 128}},           // transparent + red
      {{10, 20, 31, 255}, {20, 21, 40, 255}, {15, 21, 36, 255}},    // opaque: rounded halves
      {{100, 0, 0, 51}, {0, 200, 0, 204}, {20, 160, 0, 128}},       // alpha-weighted
  };
  for (const Pair& c : pairs) {
    std::uint8_t out[4];
    resampling::PairMean(c.p, c.q, out);
    EXPECT_EQ(0, std::memcmp(out, c.out, 4)) << int(out[0]) << "," << int(out[1]) << ","
                                             << int(out[2]) << "," << int(out[3]);
  }
  // The same rule over four pixels. In the last case the alphas sum to 256, giving 64, and the
  // nearly invisible white pixel adds 255 x 1 / 256, which rounds to 1.
  struct Quad {
    std::uint8_t p[4][4], out[4];
  } quads[] = {
      {{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {1, 1, 1, 0}}, {0, 0, 0, 0}},
      {{{0, 0, 0, 255}, {1, 1, 1, 255}, {1, 1, 1, 255}, {0, 0, 10, 255}}, {1, 1, 3, 255}},
      {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {200, 100, 50, 255}}, {200, 100, 50, 64}},
      {{{0, 0, 0, 255}, {255, 255, 255, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}}, {1, 1, 1, 64}},
  };
  for (const Quad& c : quads) {
    std::uint8_t out[4];
    resampling::QuadMean(c.p[0], c.p[1], c.p[2], c.p[3], out);
    EXPECT_EQ(0, std::memcmp(out, c.out, 4)) << int(out[0]) << "," << int(out[1]) << ","
                                             << int(out[2]) << "," << int(out[3]);
  }
}

TEST(Resample, HalvingCounts) {
  // Halving stops before the size would drop below the request: 3000 for 900 stops at 1500, as 750
  // is too small, while 675 allows 750 as well. One million for 10 reaches 15 after 16 halvings,
  // and a 17th would give 7. An enlargement needs none.
  struct Case {
    int requested, size, count;
  } cases[] = {
      {100, 1000, 3},  // 1000 -> 500 -> 250 -> 125, then 125 -> 100
      {100, 100, 0},   {1200, 4000, 1}, {900, 3000, 1}, {675, 3000, 2},
      {1, 9, 1},       // stops at 4 pixels
      {1, 4, 0},       {300, 200, 0},   {10, 1000000, 16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resampling::HalvingCount(c.requested, c.size), c.count) << c.requested << "/" << c.size;
}

TEST(Resample, HalvingsDropTheOddEdgeAndWeightByAlpha) {
  const int W = 7, H = 5;
  const Pixels src = MakePicture(W, H, 5, AlphaKind::Patchy);
  // Odd sizes round down, so 7 x 5 becomes 3 x 2 and source column 6 and row 4 contribute nothing.
  // HalveWidth keeps all 5 rows and HalveHeight all 7 columns.
  Pixels both(3 * 2 * 4), wide(3 * H * 4), high(W * 2 * 4);
  resampling::HalveBoth(src.data(), W, H, both.data());
  resampling::HalveWidth(src.data(), W, H, wide.data());
  resampling::HalveHeight(src.data(), W, H, high.data());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      std::uint8_t e[4];
      resampling::QuadMean(At(src, W, 2 * x, 2 * y), At(src, W, 2 * x + 1, 2 * y),
                           At(src, W, 2 * x, 2 * y + 1), At(src, W, 2 * x + 1, 2 * y + 1), e);
      EXPECT_EQ(0, std::memcmp(At(both, 3, x, y), e, 4));
    }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < 3; ++x) {
      std::uint8_t e[4];
      resampling::PairMean(At(src, W, 2 * x, y), At(src, W, 2 * x + 1, y), e);
      EXPECT_EQ(0, std::memcmp(At(wide, 3, x, y), e, 4));
    }
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < W; ++x) {
      std::uint8_t e[4];
      resampling::PairMean(At(src, W, x, 2 * y), At(src, W, x, 2 * y + 1), e);
      EXPECT_EQ(0, std::memcmp(At(high, W, x, y), e, 4));
    }
  // Wide rows take the vector path, translucent blocks the exact mean: both must agree with it.
  for (AlphaKind alpha : {AlphaKind::Opaque, AlphaKind::Patchy, AlphaKind::Random}) {
    const Pixels photo = MakePicture(130, 8, 6, alpha);
    // 130 columns give 65 results per row, an odd number, so at least one is left over after any
    // even-sized group.
    Pixels half(65 * 4 * 4);
    resampling::HalveBoth(photo.data(), 130, 8, half.data());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 65; ++x) {
        std::uint8_t e[4];
        resampling::QuadMean(At(photo, 130, 2 * x, 2 * y), At(photo, 130, 2 * x + 1, 2 * y),
                             At(photo, 130, 2 * x, 2 * y + 1), At(photo, 130, 2 * x + 1, 2 * y + 1), e);
        ASSERT_EQ(0, std::memcmp(At(half, 65, x, y), e, 4)) << x << "," << y;
      }
  }
}

TEST(Resample, FinalPassMatchesItsDefinition) {
  struct Case {
    int W, H, w, h;
    AlphaKind alpha;
  } cases[] = {
      {37, 23, 29, 17, AlphaKind::Patchy},  // reduction, every case of the pass
      {37, 23, 29, 17, AlphaKind::Opaque},
      {13, 11, 40, 33, AlphaKind::Random},  // enlargement: small extrapolation at the start
      {2, 9, 10, 20, AlphaKind::Patchy},    // two columns: never bicubic
      {1, 1, 10, 10, AlphaKind::Random},    // one pixel: copied everywhere
      {50, 3, 10, 10, AlphaKind::Random},
      {300, 200, 121, 97, AlphaKind::Patchy},  // large enough for the threaded path
      {5, 6, 4, 5, AlphaKind::Random},         // one bicubic column: no pair
      {64, 40, 37, 23, AlphaKind::Random},     // an odd number of bicubic columns
      {20, 20, 40, 40, AlphaKind::Opaque},
  };
  for (const Case& c : cases) {
    // The seed follows from the source size, so a failing case produces the same picture on every
    // run.
    const Pixels src = MakePicture(c.W, c.H, c.W * 31 + c.H, c.alpha);
    Pixels fast(static_cast<size_t>(c.w) * c.h * 4);
    resampling::FinalResize(src.data(), c.W, c.H, fast.data(), c.w, c.h);
    const Pixels ref = ReferenceFinal(src, c.W, c.H, c.w, c.h);
    // Exact equality with no tolerance: the fast path may not differ by even one step in any
    // channel.
    EXPECT_EQ(fast, ref) << c.W << "x" << c.H << " -> " << c.w << "x" << c.h;
  }
}

TEST(Resample, TransparentNeighbourhoodsStayTransparent) {
  // Colour under alpha 0 must never show, in any case of the final pass.
  Pixels src = Flat(16, 16, 90, 180, 250, 0);
  for (int y = 0; y < 16; ++y) At(src, 16, 15, y)[3] = 255;  // one opaque column far right
  Pixels dst(24 * 24 * 4);
  resampling::FinalResize(src.data(), 16, 16, dst.data(), 24, 24);
  // Column 17 samples at 17.5 x 16 / 24 - 0.5 = 11.17, so the bicubic case reads source columns 10
  // to 13 and the opaque column 15 is out of reach.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 18; ++x) EXPECT_EQ(At(dst, 24, x, y)[3], 0) << x << "," << y;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      // Nearer the opaque column, the curve's undershoot can also end in alpha 0. The source's
      // first byte is 90 throughout, so colour left behind would show here.
      if (At(dst, 24, x, y)[3] == 0) {
        EXPECT_EQ(At(dst, 24, x, y)[0], 0);
      }
    }
}

TEST(Resample, WholeResampling) {
  // Same size: a plain copy.
  const Pixels src = MakePicture(40, 30, 9, AlphaKind::Random);
  Pixels same(src.size());
  resampling::Resample(src.data(), 40, 30, same.data(), 40, 30);
  EXPECT_EQ(same, src);
  // 1000 x 100 -> 100 x 100: three width-only halvings, then the final pass.
  const Pixels wide = MakePicture(1000, 100, 10, AlphaKind::Patchy);
  Pixels out(100 * 100 * 4);
  resampling::Resample(wide.data(), 1000, 100, out.data(), 100, 100);
  Pixels a(500 * 100 * 4), b(250 * 100 * 4), c(125 * 100 * 4);
  resampling::HalveWidth(wide.data(), 1000, 100, a.data());
  resampling::HalveWidth(a.data(), 500, 100, b.data());
  resampling::HalveWidth(b.data(), 250, 100, c.data());
  // Height 100 already equals the request and is not halved; the final pass only narrows 125 to
  // 100.
  EXPECT_EQ(out, ReferenceFinal(c, 125, 100, 100, 100));
  // 1000 x 1000 -> 100 x 100 goes through 125 x 125.
  const Pixels big = MakePicture(1000, 1000, 12, AlphaKind::Opaque);
  resampling::Resample(big.data(), 1000, 1000, out.data(), 100, 100);
  Pixels h1(500 * 500 * 4), h2(250 * 250 * 4), h3(125 * 125 * 4);
  resampling::HalveBoth(big.data(), 1000, 1000, h1.data());
  resampling::HalveBoth(h1.data(), 500, 500, h2.data());
  resampling::HalveBoth(h2.data(), 250, 250, h3.data());
  EXPECT_EQ(out, ReferenceFinal(h3, 125, 125, 100, 100));
  // A source without pixels gives a transparent result.
  Pixels empty(10 * 12 * 4, 7);
  resampling::Resample(nullptr, 0, 0, empty.data(), 10, 12);
  EXPECT_EQ(empty, Pixels(10 * 12 * 4, 0));
}

TEST(Resample, Bitmaps) {
  using imaging_test::PixelsOf;
  using imaging_test::ToBitmap;
  const Pixels pic = MakePicture(30, 40, 21, AlphaKind::Patchy);
  auto src = ToBitmap(pic, 30, 40);
  // The 10-pixel floor holds for the last pass only: 5 x 50 from 30 x 40 halves the width twice
  // (30 -> 15 -> 7, as 5 asks, where 10 would halve once), then resizes 7 x 40 to 10 x 50.
  std::unique_ptr<Gdiplus::Bitmap> small(ResampleBitmap(5, 50, src.get()));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->GetWidth(), 10u);
  EXPECT_EQ(small->GetHeight(), 50u);
  Pixels half(15 * 40 * 4), quarter(7 * 40 * 4);
  resampling::HalveWidth(pic.data(), 30, 40, half.data());
  resampling::HalveWidth(half.data(), 15, 40, quarter.data());
  const Pixels expected = ReferenceFinal(quarter, 7, 40, 10, 50);
  EXPECT_EQ(PixelsOf(small.get()), expected);
  // The floor applies to raw buffers as well: the call asks for width 5 but writes rows of 10
  // pixels, so the buffer must be sized for the raised width.
  Pixels buffer(10 * 50 * 4);
  resampling::Resample(pic.data(), 30, 40, buffer.data(), 5, 50);
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(PixelsOf(src.get()), pic);  // the source is left as it was
  // Its own size: a clone with identical bytes, even below the floor.
  const Pixels thin = MakePicture(5, 50, 22, AlphaKind::Random);
  auto thinBitmap = ToBitmap(thin, 5, 50);
  std::unique_ptr<Gdiplus::Bitmap> same(ResampleBitmap(5, 50, thinBitmap.get()));
  ASSERT_TRUE(same);
  // Even with nothing to resize the result is a separate object, so source and result can each be
  // deleted by their own owner.
  EXPECT_NE(same.get(), thinBitmap.get());
  EXPECT_EQ(PixelsOf(same.get()), thin);
  // No source, and a source that failed to load (0 x 0).
  EXPECT_EQ(ResampleBitmap(10, 10, nullptr), nullptr);
  Gdiplus::Bitmap empty(0, 0, PixelFormat32bppARGB);
  // Unlike a null source, an empty bitmap yields a result of the requested size, fully
  // transparent.
  std::unique_ptr<Gdiplus::Bitmap> fromEmpty(ResampleBitmap(12, 11, &empty));
  ASSERT_TRUE(fromEmpty);
  EXPECT_EQ(PixelsOf(fromEmpty.get()), Pixels(12 * 11 * 4, 0));
}

}  // namespace
