/*
 * Makes each output pixel from source pixels around it or at another place, in buffers of 4-byte
 * pixels without row padding. The Effect functions pass two bitmaps to imaging::WithPixelPair,
 * which hands their pixels and size to the matching buffer routine; the 3x3 smoothing goes to
 * Blur3x3 instead. The routines read `source` while filling `destination`, so the two must not
 * overlap. Where a window would reach past the picture, each routine has its own rule for the
 * edge.
 */
#include "kalyra/tools/NeighbourhoodFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ToneFilters.h"
#include "kalyra/tools/PhotoEffectFilters.h"
#include "platform/core/Rand.h"

namespace photofx {
namespace {

constexpr int kUnsharpRadius = 5;

// Widening before the multiplication keeps large pictures from overflowing int.
size_t Offset(int width, int x, int y) { return (static_cast<size_t>(y) * width + x) * 4; }

}  // namespace

// The first pass leaves a Gaussian blur in `destination`; the second replaces it with the source
// plus its difference from that blur. The five-pixel border is never blurred, so its difference is
// 0 and it keeps the source's values.
void UnsharpMask(BYTE* destination, const BYTE* source, int width, int height) {
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  std::memcpy(destination, source, bytes);
  constexpr int n = 2 * kUnsharpRadius + 1;
  // This is 1 / (2 * sigma * sigma) for sigma 2, or 0.125. Dividing it by pi as well scales the
  // weights to add up to just under 1, as the window cuts off the tails.
  const double w = 1 / (2 * 2.0 * 2.0);
  double k[n][n];
  for (int i = -kUnsharpRadius; i <= kUnsharpRadius; ++i)
    for (int j = -kUnsharpRadius; j <= kUnsharpRadius; ++j)
      k[i + kUnsharpRadius][j + kUnsharpRadius] = std::exp(-i * i * w) * std::exp(-j * j * w) * w / 3.1415926535;
  for (int y = kUnsharpRadius; y < height - kUnsharpRadius; ++y)
    for (int x = kUnsharpRadius; x < width - kUnsharpRadius; ++x)
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int i = 0; i < n; ++i) {
          // `s` starts at the window's left end in row i, already moved to channel c, so steps of
          // 4 stay in that channel.
          const BYTE* s = source + Offset(width, x - kUnsharpRadius, y + i - kUnsharpRadius) + c;
          for (int j = 0; j < n; ++j) sum += k[i][j] * s[j * 4];
        }
        destination[Offset(width, x, y) + c] = static_cast<BYTE>(Clamped(Rounded(sum)));
      }
  for (size_t i = 0; i < bytes; i += 4)
    for (int c = 0; c < 3; ++c) {
      const int s = source[i + c], b = destination[i + c];
      // Differences of 2 or less are left alone, so faint noise is not amplified: source 100 over
      // blur 90 gives 110, but 100 over 98 stays 100.
      destination[i + c] = static_cast<BYTE>(std::abs(s - b) > 2 ? Clamped(s + (s - b)) : s);
    }
}

// The kernel adds up to 1, so flat areas keep their value, while a 100 among four neighbours of 90
// becomes 500 - 360 = 140. The outermost pixels keep the copied source.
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
  // The first three kernels add up to 0 and so give nothing on flat areas. The Laplacian is
  // positive where the centre is darker than its surroundings; the other two respond to slopes
  // along the two diagonals.
  static const int kLaplace[9] = {1, 1, 1, 1, -8, 1, 1, 1, 1};
  static const int kEdgeA[9] = {1, 1, -1, 1, 0, -1, 1, -1, -1};
  static const int kEdgeB[9] = {1, 1, 1, -1, 0, 1, -1, -1, -1};
  static const int kSmooth[9] = {1, 1, 1, 1, 4, 1, 1, 1, 1};
  const int stride = width * 4;
  // The working picture's border keeps the source's pixels, whose grey the smoothing picks up.
  std::vector<BYTE> work(source, source + static_cast<size_t>(stride) * height);
  for (int y = 1; y < height - 1; ++y)
    for (int x = 1; x < width - 1; ++x) {
      const int l = ConvolveGrayAt(source, kLaplace, 3, stride, y, x);
      const int e1 = std::abs(ConvolveGrayAt(source, kEdgeA, 3, stride, y, x));
      const int e2 = std::abs(ConvolveGrayAt(source, kEdgeB, 3, stride, y, x));
      int e = 0;
      // A slope of 25 is needed before a line is drawn. Then l = 40 gives e = 80 and a grey of
      // 175, l = 200 is capped to black, and l = 10 or a negative l falls below 32 and stays
      // white, so lines appear on the darker side of an edge.
      if (std::max(e1, e2) >= 25) {
        e = static_cast<int>(l * 2.0);
        if (e > 255) e = 255;
        else if (e < 32) e = 0;
      }
      BYTE* p = &work[Offset(width, x, y)];
      p[0] = p[1] = p[2] = static_cast<BYTE>(255 - e);
      p[3] = 255;
    }
  for (int y = 1; y < height - 1; ++y)
    for (int x = 1; x < width - 1; ++x) {
      BYTE* d = destination + Offset(width, x, y);
      // The smoothing weights add up to 12, so the division brings the result back to 0..255.
      d[0] = d[1] = d[2] = static_cast<BYTE>(ConvolveGrayAt(work.data(), kSmooth, 3, stride, y, x) / 12);
      d[3] = 255;
    }
  // The smoothing skipped the outer frame, so it is painted white here; only its colour bytes are
  // set.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (y == 0 || y == height - 1 || x == 0 || x == width - 1) {
        BYTE* d = destination + Offset(width, x, y);
        d[0] = d[1] = d[2] = 255;
      }
}

void Emboss(BYTE* destination, const BYTE* source, int width, int height) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* d = destination + Offset(width, x, y);
      // The last row and column have no neighbour below right, so they get 128, the grey that two
      // equal pixels give.
      if (y == height - 1 || x == width - 1) {
        d[0] = d[1] = d[2] = 128;
        continue;
      }
      const BYTE* s = source + Offset(width, x, y);
      const BYTE* t = source + Offset(width, x + 1, y + 1);
      // A pixel of 200 beside 90 gives 238, and 200 beside 50 would give 278 and is capped at 255.
      // The absolute value folds results below zero back up: 0 beside 200 gives 72.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<BYTE>(std::min(255, std::abs(s[c] - t[c] + 128)));
    }
}

void Diffuse(BYTE* destination, const BYTE* source, int width, int height) {
  std::memcpy(destination, source, static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // One draw serves both axes, so a pixel is taken from 0, 1 or 2 steps down the diagonal,
      // held at the last column and row.
      const int r = platform::CrtRand() % 3;
      const BYTE* s = source + Offset(width, std::min(x + r, width - 1), std::min(y + r, height - 1));
      std::memcpy(destination + Offset(width, x, y), s, 3);
    }
}

void Mirror(BYTE* destination, const BYTE* source, int width, int height) {
  // Column 0 lands in column width - 1. Three bytes are copied, so the destination keeps its own
  // alpha.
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
