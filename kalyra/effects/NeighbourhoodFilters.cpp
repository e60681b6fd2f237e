#include "kalyra/effects/NeighbourhoodFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ParallelRows.h"
#include "foundation/imaging/ToneFilters.h"
#include "kalyra/effects/PhotoEffectFilters.h"
#include "platform/core/Rand.h"

namespace photofx {
namespace {

constexpr int kUnsharpRadius = 5;

size_t Offset(int width, int x, int y) { return (static_cast<size_t>(y) * width + x) * 4; }

using UnsharpKernel = double[2 * kUnsharpRadius + 1][2 * kUnsharpRadius + 1];

// The blur value the mask stands by: the 121 products summed in the kernel's own order.
double ExactUnsharpSum(const BYTE* source, int width, int x, int y, int c, const UnsharpKernel& k) {
  constexpr int n = 2 * kUnsharpRadius + 1;
  double a = 0.0;
  for (int i = 0; i < n; ++i) {
    const BYTE* s = source + Offset(width, x - kUnsharpRadius, y + i - kUnsharpRadius) + c;
    for (int j = 0; j < n; ++j) a += k[i][j] * s[4 * j];
  }
  return a;
}

// A separable pass in floats gives each blur within 4e-4 of the ordered sum (11 products and
// sums of at most 1300 across, then 11 down); only a value that lands within kUnsure / 2^20
// (about 2e-3) of a rounding step is summed again in order, so the bytes are those of the
// ordered sum. Rounding t = blur + 0.5 in floats moves it by at most 2^-16 more.
constexpr int kFractionBits = 20;
constexpr int kFractionOne = 1 << kFractionBits;
constexpr float kFractionScale = kFractionOne;
constexpr int kUnsure = kFractionOne >> 9;

inline float* Slot(std::vector<float>& ring, int sourceRow, int inner) {
  return ring.data() + static_cast<size_t>(sourceRow % (2 * kUnsharpRadius + 1)) * inner;
}

// The blur's weights: the exact kernel that settles doubtful sums, and the separable factors the
// rows are blurred with, across and then down.
struct UnsharpWeights {
  UnsharpKernel exact;
  float across[2 * kUnsharpRadius + 1];
  float down[2 * kUnsharpRadius + 1];
};

// Rows [y0, y1), sharpened. Each source row is blurred across once into a ring of the 11 rows
// an output row needs; every loop runs over B, G, R and A alike, contiguously, on the vector
// unit (alpha's values are thrown away), and each byte then moves away from its blur.
IMAGING_CLONES
void UnsharpRows(BYTE* destination, const BYTE* source, int width, int y0, int y1, const UnsharpWeights& weights) {
  const UnsharpKernel& k = weights.exact;
  const float* across = weights.across;
  const float* down = weights.down;
  constexpr int n = 2 * kUnsharpRadius + 1;
  const int inner = (width - 2 * kUnsharpRadius) * 4;
  std::vector<float> row(static_cast<size_t>(width) * 4), ring(static_cast<size_t>(n) * inner), sums(inner);
  std::vector<int> blurs(inner), doubts(inner);
  auto blurAcross = [&](int sy) {
    const BYTE* __restrict s = source + Offset(width, 0, sy);
    float* __restrict r = row.data();
    for (int q = 0; q < width * 4; ++q) r[q] = s[q];
    float* __restrict h = Slot(ring, sy, inner);
    for (int q = 0; q < inner; ++q) {
      float a = across[0] * r[q];
#pragma GCC unroll 10
      for (int j = 1; j < n; ++j) a += across[j] * r[q + 4 * j];
      h[q] = a;
    }
  };
  for (int sy = y0 - kUnsharpRadius; sy < y0 + kUnsharpRadius; ++sy) blurAcross(sy);
  for (int y = y0; y < y1; ++y) {
    blurAcross(y + kUnsharpRadius);
    const float* __restrict h0 = Slot(ring, y - 5, inner);
    const float* __restrict h1 = Slot(ring, y - 4, inner);
    const float* __restrict h2 = Slot(ring, y - 3, inner);
    const float* __restrict h3 = Slot(ring, y - 2, inner);
    const float* __restrict h4 = Slot(ring, y - 1, inner);
    const float* __restrict h5 = Slot(ring, y, inner);
    const float* __restrict h6 = Slot(ring, y + 1, inner);
    const float* __restrict h7 = Slot(ring, y + 2, inner);
    const float* __restrict h8 = Slot(ring, y + 3, inner);
    const float* __restrict h9 = Slot(ring, y + 4, inner);
    const float* __restrict h10 = Slot(ring, y + 5, inner);
    float* __restrict v = sums.data();
    for (int q = 0; q < inner; ++q)
      v[q] = down[0] * h0[q] + down[1] * h1[q] + down[2] * h2[q] + down[3] * h3[q] + down[4] * h4[q] +
             down[5] * h5[q] + down[6] * h6[q] + down[7] * h7[q] + down[8] * h8[q] + down[9] * h9[q] +
             down[10] * h10[q];
    // t * 2^20 holds the rounded blur above bit 20 and the fraction below it (t < 2^11).
    int* __restrict blur = blurs.data();
    int* __restrict doubt = doubts.data();
    int anyDoubt = 0;
    for (int q = 0; q < inner; ++q) {
      const int fixed = static_cast<int>((v[q] + 0.5f) * kFractionScale);
      const int fraction = fixed & (kFractionOne - 1);
      blur[q] = fixed >> kFractionBits;
      doubt[q] = (fraction < kUnsure) | (fraction > kFractionOne - 1 - kUnsure);
      anyDoubt |= doubt[q];
    }
    if (anyDoubt)
      for (int q = 0; q < inner; ++q)
        if (doubt[q] && (q & 3) != 3)
          blur[q] = static_cast<int>(ExactUnsharpSum(source, width, q / 4 + kUnsharpRadius, y, q & 3, k) + 0.5);
    const BYTE* __restrict s = source + Offset(width, kUnsharpRadius, y);
    BYTE* __restrict d = destination + Offset(width, kUnsharpRadius, y);
    for (int q = 0; q < inner; ++q) {
      const int b = Clamped(blur[q]), p = s[q];
      const int sharp = std::abs(p - b) > 2 ? Clamped(p + (p - b)) : p;
      d[q] = static_cast<BYTE>((q & 3) == 3 ? p : sharp);
    }
  }
}

}  // namespace

// The border and alpha keep the source's bytes: their blur is the byte itself.
void UnsharpMask(BYTE* destination, const BYTE* source, int width, int height) {
  std::memcpy(destination, source, static_cast<size_t>(width) * height * 4);
  constexpr int n = 2 * kUnsharpRadius + 1;
  const double w = 1 / (2 * 2.0 * 2.0);
  UnsharpWeights weights;
  for (int i = -kUnsharpRadius; i <= kUnsharpRadius; ++i) {
    for (int j = -kUnsharpRadius; j <= kUnsharpRadius; ++j)
      weights.exact[i + kUnsharpRadius][j + kUnsharpRadius] =
          std::exp(-i * i * w) * std::exp(-j * j * w) * w / 3.1415926535;
    weights.across[i + kUnsharpRadius] = static_cast<float>(std::exp(-i * i * w));
    weights.down[i + kUnsharpRadius] = static_cast<float>(std::exp(-i * i * w) * w / 3.1415926535);
  }
  if (width > 2 * kUnsharpRadius && height > 2 * kUnsharpRadius)
    imaging::ParallelRows(height - 2 * kUnsharpRadius, (width - 2 * kUnsharpRadius) * 3.0 * 4 * n, [&](int b, int e) {
      UnsharpRows(destination, source, width, b + kUnsharpRadius, e + kUnsharpRadius, weights);
    });
}

namespace {

// Kernels are summed a row at a time with their weights written out (as the foundation's blur
// does), not pixel by pixel over a kernel array, so that each row loop runs on the vector unit.
// One interior row of 0 -1 0 / -1 5 -1 / 0 -1 0 over every byte from the second pixel to the one
// before the last; alpha bytes stay the source's.
IMAGING_CLONES
void SharpenRow(const BYTE* __restrict up, const BYTE* __restrict mid, const BYTE* __restrict down,
                BYTE* __restrict d, int bytes) {
  for (int i = 4; i < bytes - 4; ++i) {
    const int sum = 5 * mid[i] - mid[i - 4] - mid[i + 4] - up[i] - down[i];
    d[i] = (i & 3) == 3 ? mid[i] : static_cast<BYTE>(sum < 0 ? 0 : sum > 255 ? 255 : sum);
  }
}

}  // namespace

void Sharpen(BYTE* destination, const BYTE* source, int width, int height) {
  const size_t stride = static_cast<size_t>(width) * 4;
  std::memcpy(destination, source, stride * height);
  for (int y = 1; y < height - 1; ++y) {
    const BYTE* mid = source + y * stride;
    SharpenRow(mid - stride, mid, mid + stride, destination + y * stride, static_cast<int>(stride));
  }
}

namespace {

// Rows of the pencil sketch, each loop over a whole row on the vector unit.
IMAGING_CLONES
void GreyRow(const BYTE* __restrict s, std::int16_t* __restrict grey, int width) {
  for (int x = 0; x < width; ++x) grey[x] = static_cast<std::int16_t>((s[4 * x] + s[4 * x + 1] + s[4 * x + 2]) / 3);
}

// 255 minus the edge strength of interior columns: twice the Laplacian, 0 below 32, 255 at most,
// where either diagonal gradient reaches 25.
IMAGING_CLONES
void EdgeRow(const std::int16_t* __restrict up, const std::int16_t* __restrict mid, const std::int16_t* __restrict down,
             std::int16_t* __restrict out, int width) {
  for (int x = 1; x < width - 1; ++x) {
    const int ul = up[x - 1], u = up[x], ur = up[x + 1], l = mid[x - 1], c = mid[x], r = mid[x + 1];
    const int dl = down[x - 1], d = down[x], dr = down[x + 1];
    const int laplace = ul + u + ur + l - 8 * c + r + dl + d + dr;  // 1 1 1 / 1 -8 1 / 1 1 1
    const int e1 = std::abs(ul + u - ur + l - r + dl - d - dr);     // 1 1 -1 / 1 0 -1 / 1 -1 -1
    const int e2 = std::abs(ul + u + ur - l + r - dl - d - dr);     // 1 1 1 / -1 0 1 / -1 -1 -1
    int e = 2 * laplace;
    e = e > 255 ? 255 : e;
    e = e < 32 ? 0 : e;
    e = std::max(e1, e2) >= 25 ? e : 0;
    out[x] = static_cast<std::int16_t>(255 - e);
  }
}

IMAGING_CLONES
void SmoothRow(const std::int16_t* __restrict up, const std::int16_t* __restrict mid,
               const std::int16_t* __restrict down, BYTE* __restrict d, int width) {
  for (int x = 1; x < width - 1; ++x) {
    const int sum = up[x - 1] + up[x] + up[x + 1] + mid[x - 1] + 4 * mid[x] + mid[x + 1] + down[x - 1] + down[x] +
                    down[x + 1];  // 1 1 1 / 1 4 1 / 1 1 1
    const std::uint32_t v = static_cast<std::uint32_t>(sum / 12);
    const std::uint32_t pixel = v * 0x010101u | 0xFF000000u;
    std::memcpy(d + 4 * x, &pixel, 4);
  }
}

}  // namespace

void PencilSketch(BYTE* destination, const BYTE* source, int width, int height) {
  if (width <= 0 || height <= 0) return;
  // The kernels work on grey values only, so each picture's grey is taken once into a plane.
  // The working picture's border keeps the source's pixels, whose grey the smoothing picks up.
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<std::int16_t> grey(count), work(count);
  auto row = [&](std::vector<std::int16_t>& plane, int y) { return plane.data() + static_cast<size_t>(y) * width; };
  for (int y = 0; y < height; ++y) GreyRow(source + Offset(width, 0, y), row(grey, y), width);
  work = grey;
  for (int y = 1; y < height - 1; ++y) EdgeRow(row(grey, y - 1), row(grey, y), row(grey, y + 1), row(work, y), width);
  for (int y = 1; y < height - 1; ++y)
    SmoothRow(row(work, y - 1), row(work, y), row(work, y + 1), destination + Offset(width, 0, y), width);
  // The border turns white and keeps the destination's alpha.
  auto white = [&](int x, int y) {
    BYTE* p = destination + Offset(width, x, y);
    p[0] = p[1] = p[2] = 255;
  };
  for (int x = 0; x < width; ++x) {
    white(x, 0);
    white(x, height - 1);
  }
  for (int y = 1; y < height - 1; ++y) {
    white(0, y);
    white(width - 1, y);
  }
}

void Emboss(BYTE* destination, const BYTE* source, int width, int height) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* d = destination + Offset(width, x, y);
      if (y == height - 1 || x == width - 1) {
        d[0] = d[1] = d[2] = 128;
        continue;
      }
      const BYTE* s = source + Offset(width, x, y);
      const BYTE* t = source + Offset(width, x + 1, y + 1);
      for (int c = 0; c < 3; ++c) d[c] = static_cast<BYTE>(std::min(255, std::abs(s[c] - t[c] + 128)));
    }
}

void Diffuse(BYTE* destination, const BYTE* source, int width, int height) {
  std::memcpy(destination, source, static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int r = platform::CrtRand() % 3;
      const BYTE* s = source + Offset(width, std::min(x + r, width - 1), std::min(y + r, height - 1));
      std::memcpy(destination + Offset(width, x, y), s, 3);
    }
}

void Mirror(BYTE* destination, const BYTE* source, int width, int height) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      std::memcpy(destination + Offset(width, width - 1 - x, y), source + Offset(width, x, y), 3);
}

}  // namespace photofx

using namespace photofx;

void EffectUnsharpMask(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) { UnsharpMask(d, s, w, h); });
}

void EffectSharpen(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) { Sharpen(d, s, w, h); });
}

void EffectSmooth3x3(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) { Blur3x3(destination, source); }

void EffectPencilSketch(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) { PencilSketch(d, s, w, h); });
}

void EffectEmboss(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) { Emboss(d, s, w, h); });
}

void EffectDiffuse(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) { Diffuse(d, s, w, h); });
}

void EffectMirror(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  imaging::WithPixelPair(destination, source, [](BYTE* d, const BYTE* s, int w, int h) { Mirror(d, s, w, h); });
}
