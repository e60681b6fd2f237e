#include "foundation/imaging/GaussianBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/imaging/GaussianBlurPasses.h"
#include "foundation/imaging/tests/ImagingFixtures.h"
#include "platform/core/VectorUnits.h"

namespace {

using imaging_test::AlphaKind;
using imaging_test::At;
using imaging_test::Flat;
using imaging_test::MakePicture;
using imaging_test::Pixels;

// The two passes channel by channel as the blur is defined: interior windows take the plain
// sum, clipped windows the sum divided by their weight, every result truncated.
Pixels ReferenceBlur(const Pixels& src, int W, int H, double sigma, bool alphaOnly) {
  int r = static_cast<int>(std::ceil(3 * sigma));
  if (!alphaOnly) {
    int n = 2 * r + 1;
    while (n > W || n > H) n -= 2, --r;
  }
  const double k = 0.5 / (sigma * sigma);
  std::vector<double> K(2 * r + 1);
  K[r] = 1;
  for (int i = 0; i < r; ++i) K[i] = K[2 * r - i] = std::exp(-((i - r) * (i - r)) * k);
  double left = 0;
  for (int i = 0; i < r; ++i) left += K[i];
  const double sum = 1 + 2 * left;
  for (double& v : K) v /= sum;
  auto blur = [&](auto get, int n, int p) {
    const int jlo = std::max(-r, -p), jhi = std::min(r, n - 1 - p);
    double v = 0, w = 0;
    for (int j = jlo; j <= jhi; ++j) v += get(p + j) * K[j + r];
    if (jlo == -r && jhi == r) return v;
    for (int j = jlo; j <= jhi; ++j) w += K[j + r];
    return v / w;
  };
  Pixels work = src, out = src;
  for (int c = alphaOnly ? 3 : 0; c < 4; ++c) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        At(work, W, x, y)[c] = static_cast<std::uint8_t>(
            blur([&](int i) { return At(src, W, i, y)[c]; }, W, x));
    for (int x = 0; x < W; ++x)
      for (int y = 0; y < H; ++y)
        At(out, W, x, y)[c] = static_cast<std::uint8_t>(
            blur([&](int i) { return At(work, W, x, i)[c]; }, H, y));
  }
  return out;
}

TEST(GaussianBlur, KernelRadiusAndWeights) {
  EXPECT_EQ(gaussian::KernelRadius(0), 0);
  EXPECT_EQ(gaussian::KernelRadius(-2), 0);
  EXPECT_EQ(gaussian::KernelRadius(NAN), 0);
  EXPECT_EQ(gaussian::KernelRadius(1), 3);
  EXPECT_EQ(gaussian::KernelRadius(8), 24);
  EXPECT_EQ(gaussian::KernelRadius(2.1), 7);
  const std::vector<double> K = gaussian::BuildKernel(1.0, 3);
  ASSERT_EQ(K.size(), 7u);
  double total = 0;
  for (double v : K) total += v;
  EXPECT_NEAR(total, 1.0, 1e-15);
  EXPECT_EQ(K[0], K[6]);
  EXPECT_NEAR(K[2] / K[3], std::exp(-0.5), 1e-15);
}

TEST(GaussianBlur, MatchesTheDefinition) {
  struct Case {
    int w, h;
    double sigma;
    AlphaKind alpha;
  } cases[] = {
      {40, 30, 1.0, AlphaKind::Random}, {40, 30, 2.5, AlphaKind::Patchy},
      {20, 100, 8.0, AlphaKind::Opaque},  // shrinks r from 24 to 9
      {97, 45, 5.0, AlphaKind::Random},   {5, 3, 0.7, AlphaKind::Random},
      {1, 1, 3.0, AlphaKind::Random},     {150, 120, 10.0, AlphaKind::Patchy},
      {300, 40, 1.5, AlphaKind::Random},  // several vector blocks a row, threads
  };
  // Both the processor's own loops and the portable ones.
  for (bool portable : {false, true}) {
    const platform::ScopedVectorCeiling ceiling(portable ? platform::VectorUnit::kPortable : platform::VectorUnit::kAvx512Vbmi);
    for (const Case& c : cases) {
      const Pixels src = MakePicture(c.w, c.h, c.w * 7 + c.h, c.alpha);
      Pixels fast(src.size());
      gaussian::BlurPixels(fast.data(), src.data(), c.w, c.h, c.sigma);
      EXPECT_EQ(fast, ReferenceBlur(src, c.w, c.h, c.sigma, false))
          << c.w << "x" << c.h << " s" << c.sigma << " portable " << portable;
      gaussian::BlurAlphaPixels(fast.data(), src.data(), c.w, c.h, c.sigma);
      EXPECT_EQ(fast, ReferenceBlur(src, c.w, c.h, c.sigma, true))
          << c.w << "x" << c.h << " s" << c.sigma << " portable " << portable;
    }
  }
}

// Pictures where window sums land on or next to whole numbers: flat areas, exact ramps (a
// symmetric kernel returns their centre value), steps, and noise, for the single-precision
// vector loops that settle such windows apart.
Pixels Structured(int w, int h, int kind, std::uint32_t seed) {
  imaging_test::Noise noise(seed);
  Pixels p(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        int v = 0;
        switch ((kind + c) % 6) {
          case 0: v = 255; break;
          case 1: v = (x * (c + 1) + y) % 256; break;                     // ramps along x
          case 2: v = (3 * y + 2 * x + c * 40) % 256; break;              // ramps in both
          case 3: v = ((x / 5 + y / 3) % 2) ? 200 : noise.Below(3); break;  // steps, near-flat
          case 4: v = noise.Below(256); break;
          default: v = 128 + ((x + y) % 2 ? 1 : -1) * ((x % 3) - 1); break;  // point symmetric
        }
        p[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<std::uint8_t>(v);
      }
  return p;
}

TEST(GaussianBlur, VectorLoopsMatchTheDefinitionOnManyPictures) {
  const double sigmas[] = {0.3, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 5.0, 8.0, 10.0};
  int kind = 0;
  for (double sigma : sigmas)
    for (int size : {0, 1}) {
      const int w = size ? 173 : 67, h = size ? 61 : 70;
      for (int k = 0; k < 6; ++k, ++kind) {
        const Pixels src = Structured(w, h, kind, 1000 + kind);
        Pixels fast(src.size());
        gaussian::BlurPixels(fast.data(), src.data(), w, h, sigma);
        ASSERT_EQ(fast, ReferenceBlur(src, w, h, sigma, false)) << w << "x" << h << " s" << sigma << " kind " << kind;
        gaussian::BlurAlphaPixels(fast.data(), src.data(), w, h, sigma);
        ASSERT_EQ(fast, ReferenceBlur(src, w, h, sigma, true)) << w << "x" << h << " s" << sigma << " kind " << kind;
      }
    }
  // The benchmark's radius 90 once, on a picture just larger than the kernel.
  const Pixels src = Structured(190, 185, 2, 5);
  Pixels fast(src.size());
  gaussian::BlurPixels(fast.data(), src.data(), 190, 185, 30.0);
  EXPECT_EQ(fast, ReferenceBlur(src, 190, 185, 30.0, false));
  // Tall enough for several bands of rows on several threads, and in place.
  for (double sigma : {1.0, 2.0, 5.0}) {
    const Pixels tall = Structured(300, 330, 4, 9);
    const Pixels expected = ReferenceBlur(tall, 300, 330, sigma, false);
    Pixels out(tall.size());
    gaussian::BlurPixels(out.data(), tall.data(), 300, 330, sigma);
    EXPECT_EQ(out, expected) << sigma;
    out = tall;
    gaussian::BlurPixels(out.data(), out.data(), 300, 330, sigma);
    EXPECT_EQ(out, expected) << sigma << " in place";
  }
}

// Wide rows are blurred in bands of columns that read r taps of their neighbours' columns in
// place: every band width gives the whole rows' bytes, at band edges, at the photo's edges and
// at widths that are no whole number of bands.
TEST(GaussianBlur, ColumnBandsGiveTheWholeRowsBytes) {
#if PLATFORM_X86_VECTORS
  using gaussian::passes::ScopedFusedBandWidth;
  struct Case {
    int w;
    double sigma;
  } cases[] = {{900, 10.0}, {901, 10.0}, {1203, 10.0}, {2400, 10.0}, {637, 2.0}, {1201, 5.0}};
  const int h = 70;
  int kind = 0;
  for (const Case& c : cases) {
    const Pixels src = Structured(c.w, h, kind++, 77 + c.w);
    Pixels whole(src.size()), wholeAlpha(src.size()), banded(src.size());
    {
      const ScopedFusedBandWidth unbanded(1 << 30);
      gaussian::BlurPixels(whole.data(), src.data(), c.w, h, c.sigma);
      gaussian::BlurAlphaPixels(wholeAlpha.data(), src.data(), c.w, h, c.sigma);
    }
    for (int band : {128, 256, 640, 1792}) {
      const ScopedFusedBandWidth banding(band);
      gaussian::BlurPixels(banded.data(), src.data(), c.w, h, c.sigma);
      ASSERT_EQ(banded, whole) << c.w << " s" << c.sigma << " band " << band;
      gaussian::BlurAlphaPixels(banded.data(), src.data(), c.w, h, c.sigma);
      ASSERT_EQ(banded, wholeAlpha) << c.w << " s" << c.sigma << " alpha band " << band;
    }
  }
  // And bands as narrow as the kernel's reach against the definition itself.
  const Pixels src = Structured(301, h, 3, 12);
  const ScopedFusedBandWidth banding(128);
  Pixels out(src.size());
  gaussian::BlurPixels(out.data(), src.data(), 301, h, 10.0);
  EXPECT_EQ(out, ReferenceBlur(src, 301, h, 10.0, false));
#else
  GTEST_SKIP() << "no vector passes on this processor family";
#endif
}

// Layers are one value around a shape: the blur near the shape alone, with the rest filled in
// by kind of clipping, must give the whole picture's bytes wherever the shape lies (touching
// edges and corners, within the kernel's reach of them, two shapes apart, none at all).
TEST(GaussianBlur, AShapeOnOneValueGivesTheWholeBlursBytes) {
  struct Case {
    int w, h;
    double sigma;
    int x0, y0, x1, y1;  // the shape's box, right and bottom exclusive
  } cases[] = {
      {120, 90, 2.0, 50, 40, 60, 48},   {120, 90, 2.0, 0, 30, 5, 40},     {120, 90, 2.0, 112, 10, 116, 20},
      {120, 90, 2.0, 117, 85, 120, 90}, {120, 90, 2.0, 61, 0, 62, 1},     {120, 90, 2.0, 60, 44, 61, 45},
      {120, 90, 2.0, 0, 0, 0, 0},       {120, 90, 2.0, 0, 0, 4, 4},       {200, 20, 5.0, 90, 5, 100, 12},
      {300, 200, 10.0, 140, 90, 160, 110}, {97, 131, 3.0, 3, 120, 20, 131}, {64, 64, 0.8, 30, 2, 33, 62},
  };
  const std::uint8_t backgrounds[][4] = {{0, 0, 0, 0}, {200, 120, 30, 0}, {90, 90, 90, 255}};
  int seed = 1;
  for (bool portable : {false, true}) {
    const platform::ScopedVectorCeiling ceiling(portable ? platform::VectorUnit::kPortable
                                                         : platform::VectorUnit::kAvx512Vbmi);
    for (const Case& c : cases)
      for (const auto& bg : backgrounds) {
        Pixels src = Flat(c.w, c.h, bg[0], bg[1], bg[2], bg[3]);
        const Pixels noise = MakePicture(c.w, c.h, ++seed, AlphaKind::Patchy);
        for (int y = c.y0; y < c.y1; ++y)
          for (int x = c.x0; x < c.x1; ++x)
            // A second shape, far from the first, on every other picture.
            std::memcpy(At(src, c.w, x, y), At(noise, c.w, x, y), 4);
        if (seed % 2 == 0 && c.x1 > c.x0) std::memcpy(At(src, c.w, c.w / 8, c.h - 1), At(noise, c.w, 0, 0), 4);
        const Pixels expected = ReferenceBlur(src, c.w, c.h, c.sigma, false);
        Pixels out(src.size());
        gaussian::BlurPixels(out.data(), src.data(), c.w, c.h, c.sigma);
        ASSERT_EQ(out, expected) << c.w << "x" << c.h << " s" << c.sigma << " shape " << c.x0 << "," << c.y0
                                 << " background alpha " << int(bg[3]) << " portable " << portable;
        gaussian::BlurPixels(src.data(), src.data(), c.w, c.h, c.sigma);
        ASSERT_EQ(src, expected) << c.w << "x" << c.h << " s" << c.sigma << " in place";
      }
  }
}

// A layer of one colour at many alphas has its alpha plane blurred alone and its colour bytes
// filled in by kind of clipping: every alpha pattern (a small shape, alphas everywhere, none),
// kernels shrunk to the picture, and the plane handed in by itself must give the whole blur's bytes.
TEST(GaussianBlur, OneColourLayersGiveTheWholeBlursBytes) {
  struct Case {
    int w, h;
    double sigma;
    AlphaKind alpha;
    int x0, y0, x1, y1;  // the alphas' box; the whole picture when empty
  } cases[] = {
      {120, 90, 3.0, AlphaKind::Patchy, 0, 0, 0, 0},    {97, 45, 5.0, AlphaKind::Random, 0, 0, 0, 0},
      {20, 100, 8.0, AlphaKind::Random, 0, 0, 0, 0},    {120, 90, 2.0, AlphaKind::Patchy, 50, 40, 60, 48},
      {120, 90, 2.0, AlphaKind::Patchy, 112, 82, 120, 90}, {5, 3, 0.7, AlphaKind::Random, 0, 0, 0, 0},
      {1, 1, 3.0, AlphaKind::Random, 0, 0, 0, 0},       {300, 40, 1.5, AlphaKind::Opaque, 0, 0, 0, 0},
      {64, 64, 0.8, AlphaKind::Patchy, 30, 30, 30, 30},
  };
  const std::uint8_t colours[][3] = {{0, 0, 0}, {200, 120, 30}, {255, 255, 255}};
  int seed = 3;
  for (bool portable : {false, true}) {
    const platform::ScopedVectorCeiling ceiling(portable ? platform::VectorUnit::kPortable
                                                         : platform::VectorUnit::kAvx512Vbmi);
    for (const Case& c : cases)
      for (const auto& colour : colours) {
        Pixels src = Flat(c.w, c.h, colour[0], colour[1], colour[2], 0);
        const Pixels alphas = MakePicture(c.w, c.h, ++seed, c.alpha);
        const bool whole = c.x1 == c.x0 && c.x0 == 0;
        std::vector<BYTE> plane(static_cast<size_t>(c.w) * c.h);
        for (int y = 0; y < c.h; ++y)
          for (int x = 0; x < c.w; ++x)
            if (whole || (x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1))
              plane[static_cast<size_t>(y) * c.w + x] = At(src, c.w, x, y)[3] = At(alphas, c.w, x, y)[3];
        const Pixels expected = ReferenceBlur(src, c.w, c.h, c.sigma, false);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " s" + std::to_string(c.sigma) +
                                 " colour " + std::to_string(colour[0]) + " portable " + std::to_string(portable);
        Pixels out(src.size());
        gaussian::BlurPixels(out.data(), src.data(), c.w, c.h, c.sigma);
        ASSERT_EQ(out, expected) << what;
        out = src;
        gaussian::BlurPixels(out.data(), out.data(), c.w, c.h, c.sigma);
        ASSERT_EQ(out, expected) << what << " in place";
        std::vector<BYTE> blurred(plane.size());
        const std::uint32_t word = colour[0] | colour[1] << 8 | colour[2] << 16 | 0x5A000000u;
        const gaussian::OneColourBlur rows =
            gaussian::BlurOneColourLayer(blurred.data(), plane.data(), word, c.w, c.h, c.sigma);
        for (int y = 0; y < c.h; ++y)
          for (int x = 0; x < c.w; ++x) {
            const BYTE* e = At(expected, c.w, x, y);
            ASSERT_EQ(blurred[static_cast<size_t>(y) * c.w + x], e[3]) << what << " plane at " << x << "," << y;
            ASSERT_EQ(0, std::memcmp(rows.Row(y) + 4 * x, e, 3)) << what << " colour at " << x << "," << y;
          }
      }
  }
}

TEST(GaussianBlur, ShrunkKernelIsTheMiddleOfTheFullOne) {
  const Pixels src = MakePicture(20, 100, 3, AlphaKind::Random);
  Pixels a(src.size()), b(src.size());
  gaussian::BlurPixels(a.data(), src.data(), 20, 100, 8.0);
  const std::vector<double> K = gaussian::BuildKernel(8.0, 9);
  gaussian::BlurPlane(b.data(), src.data(), 20, 100, 4, K.data(), 9);
  EXPECT_EQ(a, b);
}

// The vector loops fold a kernel around its centre; an uneven one must not be folded.
TEST(GaussianBlur, UnevenKernelIsNotFolded) {
  const Pixels src = MakePicture(40, 30, 4, AlphaKind::Random);
  const std::vector<double> K = {0.05, 0.1, 0.4, 0.3, 0.15};
  Pixels vector(src.size()), portable(src.size());
  gaussian::BlurPlane(vector.data(), src.data(), 40, 30, 4, K.data(), 2);
  {
    const platform::ScopedVectorCeiling ceiling(platform::VectorUnit::kPortable);
    gaussian::BlurPlane(portable.data(), src.data(), 40, 30, 4, K.data(), 2);
  }
  EXPECT_EQ(vector, portable);
}

TEST(GaussianBlur, SigmaZeroIsTheIdentity) {
  const Pixels src = MakePicture(33, 17, 4, AlphaKind::Random);
  Pixels out(src.size());
  gaussian::BlurPixels(out.data(), src.data(), 33, 17, 0.0);
  EXPECT_EQ(out, src);
  gaussian::BlurAlphaPixels(out.data(), src.data(), 33, 17, 0.0);
  EXPECT_EQ(out, src);
}

TEST(GaussianBlur, FlatAreas) {
  for (double sigma : {0.5, 1.0, 3.0, 7.5}) {
    const Pixels zero = Flat(30, 20, 0, 0, 0, 0);
    Pixels out(zero.size(), 1);
    gaussian::BlurPixels(out.data(), zero.data(), 30, 20, sigma);
    EXPECT_EQ(out, zero) << sigma;  // 0 always stays 0
    const Pixels grey = Flat(30, 20, 100, 150, 200, 255);
    gaussian::BlurPixels(out.data(), grey.data(), 30, 20, sigma);
    for (size_t i = 0; i < out.size(); ++i) {
      // Both passes truncate: at most two below, never above, including at the border.
      EXPECT_LE(out[i], grey[i]);
      EXPECT_GE(out[i] + 2, grey[i]) << sigma << " at " << i;
    }
  }
}

TEST(GaussianBlur, AlphaBlurKeepsColourBytes) {
  const Pixels src = MakePicture(60, 50, 8, AlphaKind::Patchy);
  Pixels out(src.size());
  gaussian::BlurAlphaPixels(out.data(), src.data(), 60, 50, 8.0);
  bool alphaChanged = false;
  for (size_t i = 0; i < src.size(); i += 4) {
    for (int c = 0; c < 3; ++c) ASSERT_EQ(out[i + c], src[i + c]);
    alphaChanged |= out[i + 3] != src[i + 3];
  }
  EXPECT_TRUE(alphaChanged);
}

TEST(GaussianBlur, AlphaBlurOfASmallLayerClipsInsteadOfReadingOutside) {
  // sigma 8 wants 49 taps; the layer is far smaller in both directions.
  const Pixels src = MakePicture(12, 7, 9, AlphaKind::Patchy);
  Pixels out(src.size());
  gaussian::BlurAlphaPixels(out.data(), src.data(), 12, 7, 8.0);
  EXPECT_EQ(out, ReferenceBlur(src, 12, 7, 8.0, true));
  // A flat alpha stays (nearly) flat: every window is renormalised.
  const Pixels flat = Flat(12, 7, 1, 2, 3, 200);
  gaussian::BlurAlphaPixels(out.data(), flat.data(), 12, 7, 8.0);
  for (size_t i = 3; i < out.size(); i += 4) EXPECT_GE(out[i], 198);
}

TEST(GaussianBlur, EmptyAndHugeSigmaDoNotFail) {
  gaussian::BlurPixels(nullptr, nullptr, 0, 0, 3.0);
  gaussian::BlurAlphaPixels(nullptr, nullptr, 0, 5, 3.0);
  const Pixels src = MakePicture(9, 6, 2, AlphaKind::Random);
  Pixels out(src.size());
  gaussian::BlurAlphaPixels(out.data(), src.data(), 9, 6, 1e12);
  gaussian::BlurPixels(out.data(), src.data(), 9, 6, 1e12);
  // The kernel shrinks to 5 taps, nearly flat.
  Pixels expected(src.size());
  const std::vector<double> K = gaussian::BuildKernel(1e12, 2);
  gaussian::BlurPlane(expected.data(), src.data(), 9, 6, 4, K.data(), 2);
  EXPECT_EQ(out, expected);
}

TEST(GaussianBlur, Bitmaps) {
  using imaging_test::PixelsOf;
  using imaging_test::ToBitmap;
  const Pixels pic = MakePicture(41, 29, 31, AlphaKind::Patchy);
  auto src = ToBitmap(pic, 41, 29);
  Pixels expected(pic.size());
  std::unique_ptr<Gdiplus::Bitmap> all(GaussianBlur(src.get(), 3.0));
  ASSERT_TRUE(all);
  gaussian::BlurPixels(expected.data(), pic.data(), 41, 29, 3.0);
  EXPECT_EQ(PixelsOf(all.get()), expected);
  std::unique_ptr<Gdiplus::Bitmap> alpha(GaussianBlurAlpha(src.get(), 8.0));
  ASSERT_TRUE(alpha);
  gaussian::BlurAlphaPixels(expected.data(), pic.data(), 41, 29, 8.0);
  EXPECT_EQ(PixelsOf(alpha.get()), expected);
  EXPECT_EQ(PixelsOf(src.get()), pic);
  EXPECT_EQ(GaussianBlur(nullptr, 2.0), nullptr);
  Gdiplus::Bitmap empty(0, 0, PixelFormat32bppARGB);
  EXPECT_EQ(GaussianBlurAlpha(&empty, 2.0), nullptr);
}

}  // namespace
