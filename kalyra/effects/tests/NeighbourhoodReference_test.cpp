// The unsharp mask and the pencil sketch against slow references written pixel by pixel, over
// pictures of several shapes: the fast loops must give the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kalyra/effects/NeighbourhoodFilters.h"
#include "kalyra/effects/tests/EffectTestSupport.h"

namespace {

using fx_test::Pixels;

int At(const Pixels& p, int width, int x, int y, int c) { return p[(static_cast<size_t>(y) * width + x) * 4 + c]; }
int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

Pixels ReferenceUnsharp(const Pixels& src, int width, int height) {
  Pixels dst = src;
  // With a deviation of 2, w is 1 / 8, used in the exponent and, divided by pi, as the scale. The
  // 11 x 11 window cuts off the tails, so the weights sum to about 0.989 and a flat area blurs
  // slightly darker.
  const double w = 1 / (2 * 2.0 * 2.0);
  for (int y = 5; y <= height - 6; ++y)
    for (int x = 5; x <= width - 6; ++x)
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        // The order of the additions is part of the definition: doubles round at each step, so a
        // sum next to .5 can fall on either side of it.
        for (int i = -5; i <= 5; ++i)
          for (int j = -5; j <= 5; ++j)
            sum += std::exp(-i * i * w) * std::exp(-j * j * w) * w / 3.1415926535 * At(src, width, x + j, y + i, c);
        dst[(static_cast<size_t>(y) * width + x) * 4 + c] =
            static_cast<std::uint8_t>(Clamp(static_cast<int>(sum + 0.5)));
      }
  // Pixels outside the blurred area still equal the source, so their difference is 0 and they pass
  // through. Inside it, 230 with a blur of 227 becomes 230 + 3 = 233.
  for (size_t k = 0; k < dst.size(); k += 4)
    for (int c = 0; c < 3; ++c) {
      const int s = src[k + c], b = dst[k + c];
      dst[k + c] = static_cast<std::uint8_t>(std::abs(s - b) > 2 ? Clamp(s + (s - b)) : s);
    }
  return dst;
}

int Grey(const Pixels& p, int width, int x, int y) {
  return (At(p, width, x, y, 0) + At(p, width, x, y, 1) + At(p, width, x, y, 2)) / 3;
}

int Convolve(const Pixels& p, int width, const int (&k)[3][3], int x, int y) {
  int sum = 0;
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j) sum += k[i + 1][j + 1] * Grey(p, width, x + j, y + i);
  return sum;
}

Pixels ReferencePencil(const Pixels& src, const Pixels& start, int width, int height) {
  static const int kL[3][3] = {{1, 1, 1}, {1, -8, 1}, {1, 1, 1}};
  static const int kA[3][3] = {{1, 1, -1}, {1, 0, -1}, {1, -1, -1}};
  static const int kB[3][3] = {{1, 1, 1}, {-1, 0, 1}, {-1, -1, -1}};
  static const int kS[3][3] = {{1, 1, 1}, {1, 4, 1}, {1, 1, 1}};
  // The border of work keeps the source colours, and the smoothing pass reads them for the pixels
  // next to it.
  Pixels work = src, dst = start;
  for (int y = 1; y <= height - 2; ++y)
    for (int x = 1; x <= width - 2; ++x) {
      const int l = Convolve(src, width, kL, x, y);
      const int e1 = std::abs(Convolve(src, width, kA, x, y)), e2 = std::abs(Convolve(src, width, kB, x, y));
      int e = 0;
      // Only the darker side of an edge is drawn: l is positive where the neighbours are brighter,
      // while a negative l ends below 32 and becomes 0. An l of 20 gives 40 and a pixel of 215; 15
      // gives 30 and stays white.
      if (std::max(e1, e2) >= 25) {
        e = static_cast<int>(l * 2.0);
        if (e > 255) e = 255;
        else if (e < 32) e = 0;
      }
      std::uint8_t* q = &work[(static_cast<size_t>(y) * width + x) * 4];
      q[0] = q[1] = q[2] = static_cast<std::uint8_t>(255 - e);
      q[3] = 255;
    }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* d = &dst[(static_cast<size_t>(y) * width + x) * 4];
      // Border alpha stays as the destination had it, which is why the function needs start.
      if (y == 0 || y == height - 1 || x == 0 || x == width - 1) {
        d[0] = d[1] = d[2] = 255;
      } else {
        d[0] = d[1] = d[2] = static_cast<std::uint8_t>(Convolve(work, width, kS, x, y) / 12);
        d[3] = 255;
      }
    }
  return dst;
}

struct Shape {
  int width, height;
  unsigned seed;
};
// 11 x 11 has exactly one pixel to blur; 3 x 3 has none to blur but one to sketch; 2 x 9 and 1 x 1
// have neither.
const Shape kShapes[] = {{11, 11, 1}, {12, 40, 2}, {37, 13, 3}, {64, 48, 4}, {3, 3, 5},
                         {2, 9, 6},   {1, 1, 7},   {203, 150, 8}};

TEST(NeighbourhoodReference, UnsharpMaskMatchesThePixelByPixelDefinition) {
  for (const Shape& s : kShapes) {
    const Pixels src = imaging_test::MakePicture(s.width, s.height, s.seed, imaging_test::AlphaKind::Random);
    const Pixels start = imaging_test::MakePicture(s.width, s.height, s.seed + 50, imaging_test::AlphaKind::Random);
    EXPECT_EQ(fx_test::Run(EffectUnsharpMask, src, start, s.width, s.height), ReferenceUnsharp(src, s.width, s.height))
        << s.width << " x " << s.height;
  }
}

// Blurs that land on or next to a rounding step: flat pictures of every grey, and a picture whose
// centre blur is 14.50000008, which the fast pass must hand to the ordered sum.
TEST(NeighbourhoodReference, UnsharpMaskRoundsBlursNextToAStepAsTheOrderedSum) {
  constexpr int kSide = 13;
  std::vector<Pixels> pictures;
  for (int grey = 0; grey < 256; ++grey) pictures.emplace_back(kSide * kSide * 4, static_cast<std::uint8_t>(grey));
  Pixels step(kSide * kSide * 4, 11);
  auto set = [&](int x, int y, std::uint8_t v) { std::memset(&step[(static_cast<size_t>(y) * kSide + x) * 4], v, 3); };
  set(6, 6, 62);
  set(8, 3, 214);
  // The centre's blur rounds to 15 and gives 62 + 47 = 109; a sum just under the step would give
  // 14 and 110.
  pictures.push_back(step);
  for (const Pixels& src : pictures) {
    const Pixels start(src.size(), 0);
    // The step picture also starts with 11, so a failure shown as grey 11 can mean either picture.
    ASSERT_EQ(fx_test::Run(EffectUnsharpMask, src, start, kSide, kSide), ReferenceUnsharp(src, kSide, kSide))
        << "grey " << static_cast<int>(src[0]);
  }
}

TEST(NeighbourhoodReference, PencilSketchMatchesThePixelByPixelDefinition) {
  for (const Shape& s : kShapes) {
    const Pixels src = imaging_test::MakePicture(s.width, s.height, s.seed, imaging_test::AlphaKind::Random);
    const Pixels start = imaging_test::MakePicture(s.width, s.height, s.seed + 50, imaging_test::AlphaKind::Random);
    EXPECT_EQ(fx_test::Run(EffectPencilSketch, src, start, s.width, s.height),
              ReferencePencil(src, start, s.width, s.height))
        << s.width << " x " << s.height;
  }
}

}  // namespace
