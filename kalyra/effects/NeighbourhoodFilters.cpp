#include "kalyra/effects/NeighbourhoodFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// One destination row at a time: for each kernel tap the whole row's sums grow by that tap, so
// every sum adds its 121 products in the kernel's own order (the result is that of the pixel-by-
// pixel loop) while the loop over the row runs on the vector unit.
IMAGING_CLONES
void UnsharpRows(BYTE* destination, const BYTE* source, int width, int y0, int y1,
                 const double (*k)[2 * kUnsharpRadius + 1]) {
  constexpr int n = 2 * kUnsharpRadius + 1;
  const int inner = (width - 2 * kUnsharpRadius) * 4;  // B, G, R and A of the interior columns
  std::vector<double> sums(inner), row(static_cast<size_t>(width) * 4);
  for (int y = y0; y < y1; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0);
    for (int i = 0; i < n; ++i) {
      const BYTE* s = source + Offset(width, 0, y + i - kUnsharpRadius);
      for (int q = 0; q < width * 4; ++q) row[q] = s[q];
      const double* ki = k[i];
      const double* r = row.data();
      double* sum = sums.data();
      for (int q = 0; q < inner; ++q) {
        double a = sum[q];
#pragma GCC unroll 11
        for (int j = 0; j < n; ++j) a += ki[j] * r[q + 4 * j];
        sum[q] = a;
      }
    }
    BYTE* d = destination + Offset(width, kUnsharpRadius, y);
    for (int q = 0; q < inner; q += 4)
      for (int c = 0; c < 3; ++c) d[q + c] = static_cast<BYTE>(Clamped(Rounded(sums[q + c])));
  }
}

}  // namespace

void UnsharpMask(BYTE* destination, const BYTE* source, int width, int height) {
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  std::memcpy(destination, source, bytes);
  constexpr int n = 2 * kUnsharpRadius + 1;
  const double w = 1 / (2 * 2.0 * 2.0);
  double k[n][n];
  for (int i = -kUnsharpRadius; i <= kUnsharpRadius; ++i)
    for (int j = -kUnsharpRadius; j <= kUnsharpRadius; ++j)
      k[i + kUnsharpRadius][j + kUnsharpRadius] = std::exp(-i * i * w) * std::exp(-j * j * w) * w / 3.1415926535;
  if (width > 2 * kUnsharpRadius && height > 2 * kUnsharpRadius)
    imaging::ParallelRows(height - 2 * kUnsharpRadius, (width - 2 * kUnsharpRadius) * 4.0 * n * n, [&](int b, int e) {
      UnsharpRows(destination, source, width, b + kUnsharpRadius, e + kUnsharpRadius, k);
    });
  for (size_t i = 0; i < bytes; i += 4)
    for (int c = 0; c < 3; ++c) {
      const int s = source[i + c], b = destination[i + c];
      destination[i + c] = static_cast<BYTE>(std::abs(s - b) > 2 ? Clamped(s + (s - b)) : s);
    }
}

void Sharpen(BYTE* destination, const BYTE* source, int width, int height) {
  std::memcpy(destination, source, static_cast<size_t>(width) * height * 4);
  static const int kKernel[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
  for (int y = 1; y < height - 1; ++y)
    for (int x = 1; x < width - 1; ++x)
      for (int c = 0; c < 3; ++c)
        destination[Offset(width, x, y) + c] =
            static_cast<BYTE>(Clamped(ConvolveAt(source, kKernel, 3, width * 4, x, y, c)));
}

void PencilSketch(BYTE* destination, const BYTE* source, int width, int height) {
  // The kernels work on grey values only, so each picture's grey is taken once into a plane.
  // The working picture's border keeps the source's pixels, whose grey the smoothing picks up.
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<int> grey(count), work(count);
  for (size_t i = 0; i < count; ++i) grey[i] = (source[i * 4] + source[i * 4 + 1] + source[i * 4 + 2]) / 3;
  work = grey;
  for (int y = 1; y < height - 1; ++y) {
    const int* up = &grey[static_cast<size_t>(y - 1) * width];
    const int* mid = up + width;
    const int* down = mid + width;
    for (int x = 1; x < width - 1; ++x) {
      const int ul = up[x - 1], u = up[x], ur = up[x + 1], l = mid[x - 1], c = mid[x], r = mid[x + 1];
      const int dl = down[x - 1], d = down[x], dr = down[x + 1];
      const int laplace = ul + u + ur + l - 8 * c + r + dl + d + dr;           // 1 1 1 / 1 -8 1 / 1 1 1
      const int e1 = std::abs(ul + u - ur + l - r + dl - d - dr);              // 1 1 -1 / 1 0 -1 / 1 -1 -1
      const int e2 = std::abs(ul + u + ur - l + r - dl - d - dr);              // 1 1 1 / -1 0 1 / -1 -1 -1
      int e = 0;
      if (std::max(e1, e2) >= 25) {
        e = static_cast<int>(laplace * 2.0);
        if (e > 255) e = 255;
        else if (e < 32) e = 0;
      }
      work[static_cast<size_t>(y) * width + x] = 255 - e;
    }
  }
  for (int y = 1; y < height - 1; ++y) {
    const int* up = &work[static_cast<size_t>(y - 1) * width];
    const int* mid = up + width;
    const int* down = mid + width;
    for (int x = 1; x < width - 1; ++x) {
      const int sum = up[x - 1] + up[x] + up[x + 1] + mid[x - 1] + 4 * mid[x] + mid[x + 1] + down[x - 1] + down[x] +
                      down[x + 1];  // 1 1 1 / 1 4 1 / 1 1 1
      BYTE* p = destination + Offset(width, x, y);
      p[0] = p[1] = p[2] = static_cast<BYTE>(sum / 12);
      p[3] = 255;
    }
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (y == 0 || y == height - 1 || x == 0 || x == width - 1) {
        BYTE* p = destination + Offset(width, x, y);
        p[0] = p[1] = p[2] = 255;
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
