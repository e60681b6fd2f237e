// The blur's definition and the choice of its passes; the passes are in GaussianBlur*.cpp.
#include "foundation/imaging/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/GaussianBlurPasses.h"
#include "foundation/imaging/ParallelRows.h"
#include "platform/core/VectorUnits.h"

namespace gaussian {

using namespace passes;

namespace {

// Sum of the kernel weights of taps jlo..jhi, in ascending order like the pixel sums.
double WindowWeight(const double* K, int r, int jlo, int jhi) {
  double w = 0;
  for (int j = jlo; j <= jhi; ++j) w += K[j + r];
  return w;
}

// Per position along a side of `count`: 1 where the window is whole, else its clipped weight.
std::vector<double> ClippedWeights(const double* K, int r, int count) {
  std::vector<double> w(count, 1.0);
  for (int p = 0; p < count; ++p) {
    const int jlo = std::max(-r, -p), jhi = std::min(r, count - 1 - p);
    if (jlo != -r || jhi != r) w[p] = WindowWeight(K, r, jlo, jhi);
  }
  return w;
}

}  // namespace

int KernelRadius(double sigma) {
  if (!(sigma > 0)) return 0;
  const double r = std::ceil(3 * sigma);
  return r > 1e8 ? 100000000 : static_cast<int>(r);
}

std::vector<double> BuildKernel(double sigma, int r) {
  std::vector<double> K(2 * static_cast<size_t>(r) + 1);
  K[r] = 1.0;
  if (r == 0) return K;
  const double k = 0.5 / (sigma * sigma);
  for (int i = 0; i < r; ++i) {
    const double d = i - r;
    K[i] = K[2 * r - i] = std::exp(-(d * d) * k);
  }
  double left = 0;
  for (int i = 0; i < r; ++i) left += K[i];
  const double sum = 1 + 2 * left;
  for (double& v : K) v /= sum;
  return K;
}

void BlurPlane(BYTE* destination, const BYTE* source, int width, int height, int channels,
               const double* kernel, int r) {
  if (width <= 0 || height <= 0) return;
  const int len = width * channels;
  if (r == 0 && kernel[0] == 1.0) {  // the single weight 1 keeps every byte
    if (destination != source) std::memmove(destination, source, static_cast<size_t>(len) * height);
    return;
  }
  const double taps = 2.0 * r + 1;
  // Weights of each element's window: 1 where it is whole, else the sum over its clipped taps.
  std::vector<double> weight((len + kStrip - 1) / kStrip * kStrip, 1.0);
  for (int x = 0; x < width; ++x) {
    const int jlo = std::max(-r, -x), jhi = std::min(r, width - 1 - x);
    if (jlo == -r && jhi == r) continue;
    const double w = WindowWeight(kernel, r, jlo, jhi);
    for (int c = 0; c < channels; ++c) weight[x * channels + c] = w;
  }
#if PLATFORM_X86_VECTORS
  // The fast loops fold the kernel around its centre.
  bool symmetric = true;
  for (int d = 1; d <= r; ++d) symmetric = symmetric && kernel[r - d] == kernel[r + d];
  const bool fast = platform::VectorUnitAllowed(platform::VectorUnit::kAvx512Vbmi) && 2 * r + 1 <= kMaxFastTaps && symmetric;
  FastKernel fastKernel;
  if (fast) MakeFastKernel(fastKernel, kernel, r);
  const size_t bytes = static_cast<size_t>(len) * height;
  const bool apart = destination + bytes <= source || source + bytes <= destination;
  // Writing rows while later source rows are still to be read needs separate buffers.
  const FusedFn fused = fast && apart ? FusedFor(r, channels) : nullptr;
  if (fused) {
    const std::vector<double> rowWeight = ClippedWeights(kernel, r, height);
    // Bands of rows per thread; each band computes r rows above and below it twice. Wide rows
    // are taken in bands of columns so that the ring of horizontal rows stays in the cache.
    const int bandRows = std::max(64, 8 * r);
    const int bands = (height + bandRows - 1) / bandRows;
    const int bandWidth = FusedBandWidth(r, len);
    imaging::ParallelRows(bands, bandRows * (len * taps), [&](int b, int e) {
      for (int x0 = 0; x0 < len; x0 += bandWidth)
        fused(source, destination, height, len, fastKernel, weight.data(), rowWeight.data(), b * bandRows,
              std::min(height, e * bandRows), x0, std::min(len, x0 + bandWidth));
    });
    return;
  }
#else
  const bool fast = false;
#endif
  // Every byte of the work copy is written by the first pass: no need to clear it. It is kept
  // by the calling thread for the next blur.
  thread_local std::vector<BYTE> workBuffer;
  if (workBuffer.size() < static_cast<size_t>(len) * height) workBuffer.resize(static_cast<size_t>(len) * height);
  BYTE* const work = workBuffer.data();
  imaging::ParallelRows(height, len * taps, [&](int b, int e) {
#if PLATFORM_X86_VECTORS
    if (fast) return HorizontalRowsFast(source, work, width, channels, fastKernel, weight.data(), b, e);
#endif
    HorizontalRows(source, work, width, channels, kernel, r, weight.data(), b, e);
  });
  const std::vector<double> rowWeight = ClippedWeights(kernel, r, height);
#if PLATFORM_X86_VECTORS
  if (fast) {
    const int blocks = (len + kBlock - 1) / kBlock;
    imaging::ParallelRows(blocks, kBlock * height * taps, [&](int b, int e) {
      VerticalStripsFast(work, destination, height, len, fastKernel, rowWeight.data(), b, e);
    });
    return;
  }
#endif
  const int strips = (len + kStrip - 1) / kStrip;
  imaging::ParallelRows(strips, kStrip * height * taps, [&](int b, int e) {
    VerticalStrips(work, destination, height, len, kernel, r, rowWeight.data(), b, e);
  });
}

void BlurPixels(BYTE* destination, const BYTE* source, int width, int height, double sigma) {
  if (width <= 0 || height <= 0) return;
  int r = KernelRadius(sigma);
  // Shrinking by one tap a side until 2r + 1 fits both sides ends here.
  r = std::min(r, (std::min(width, height) - 1) / 2);
  const std::vector<double> K = BuildKernel(sigma, r);
  BlurPlane(destination, source, width, height, 4, K.data(), r);
}

namespace {
// Whole pixels as 32-bit words (alpha in the top byte) through local pointers, which the
// compiler turns into vector loops.
IMAGING_CLONES
void TakeAlpha(const BYTE* source, BYTE* __restrict alpha, size_t p0, size_t p1) {
  for (size_t p = p0; p < p1; ++p) {
    std::uint32_t px;
    std::memcpy(&px, source + p * 4, 4);
    alpha[p] = static_cast<BYTE>(px >> 24);
  }
}

// The destination may be the source itself.
IMAGING_CLONES
void PutAlpha(BYTE* destination, const BYTE* source, const BYTE* __restrict alpha, size_t p0, size_t p1) {
  for (size_t p = p0; p < p1; ++p) {
    std::uint32_t px;
    std::memcpy(&px, source + p * 4, 4);
    px = (px & 0x00FFFFFFu) | static_cast<std::uint32_t>(alpha[p]) << 24;
    std::memcpy(destination + p * 4, &px, 4);
  }
}
}  // namespace

void BlurAlphaPixels(BYTE* destination, const BYTE* source, int width, int height, double sigma) {
  if (width <= 0 || height <= 0) return;
  // Taps beyond both ends are clipped anyway; the bound only keeps the kernel finite.
  const int r = std::min(KernelRadius(sigma), std::max(width, height));
  const std::vector<double> K = BuildKernel(sigma, r);
  const size_t count = static_cast<size_t>(width) * height;
  thread_local std::vector<BYTE> alpha, blurred;
  if (alpha.size() < count) alpha.resize(count), blurred.resize(count);
  BYTE* const a = alpha.data();
  BYTE* const b = blurred.data();
  const size_t row = static_cast<size_t>(width);
  imaging::ParallelRows(height, width * 2.0, [&](int y0, int y1) { TakeAlpha(source, a, y0 * row, y1 * row); });
  BlurPlane(b, a, width, height, 1, K.data(), r);
  imaging::ParallelRows(height, width * 4.0, [&](int y0, int y1) {
    PutAlpha(destination, source, b, y0 * row, y1 * row);
  });
}

}  // namespace gaussian

namespace {
template <class Blur>
Gdiplus::Bitmap* BlurredCopy(Gdiplus::Bitmap* source, Blur&& blur) {
  if (!source) return nullptr;
  const int w = static_cast<int>(source->GetWidth()), h = static_cast<int>(source->GetHeight());
  Gdiplus::Bitmap* result = source->Clone(0, 0, w, h, 0);
  if (!result) return nullptr;
  imaging::WithPixelPair(result, source, [&](BYTE* d, const BYTE* s, int width, int height) {
    blur(d, s, width, height);
  });
  return result;
}
}  // namespace

Gdiplus::Bitmap* GaussianBlur(Gdiplus::Bitmap* source, double sigma) {
  return BlurredCopy(source, [sigma](BYTE* d, const BYTE* s, int w, int h) {
    gaussian::BlurPixels(d, s, w, h, sigma);
  });
}

Gdiplus::Bitmap* GaussianBlurAlpha(Gdiplus::Bitmap* source, double sigma) {
  return BlurredCopy(source, [sigma](BYTE* d, const BYTE* s, int w, int h) {
    gaussian::BlurAlphaPixels(d, s, w, h, sigma);
  });
}

