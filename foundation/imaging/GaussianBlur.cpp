#include "foundation/imaging/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ParallelRows.h"

namespace gaussian {

namespace {

using v8d = double __attribute__((vector_size(64)));
using v8du = double __attribute__((vector_size(64), aligned(8)));
using v8i = int __attribute__((vector_size(32)));
using v8b = unsigned char __attribute__((vector_size(8)));
using v8bu = unsigned char __attribute__((vector_size(8), aligned(1)));

constexpr int kStrip = 32;  // elements per vector block: four v8d accumulators

inline v8d Load8(const double* p) { return *reinterpret_cast<const v8du*>(p); }

// Truncation toward zero; sums of byte values with weights summing to 1 stay below 256.
inline void Store8(v8d v, BYTE* out) {
  const v8b bytes = __builtin_convertvector(__builtin_convertvector(v, v8i), v8b);
  std::memcpy(out, &bytes, 8);
}

inline v8d Bytes8(const BYTE* p) {
  return __builtin_convertvector(__builtin_convertvector(*reinterpret_cast<const v8bu*>(p), v8i), v8d);
}

// Sum of the kernel weights of taps jlo..jhi, in ascending order like the pixel sums.
double WindowWeight(const double* K, int r, int jlo, int jhi) {
  double w = 0;
  for (int j = jlo; j <= jhi; ++j) w += K[j + r];
  return w;
}

// Rows are read through a copy in doubles with r zero pixels on each side: a product with a
// zero adds +0, which leaves a sum unchanged, so the padded sum of a clipped window is exactly
// the clipped sum. Clipped windows are then divided by their weight, whole ones by 1.
IMAGING_CLONES
void HorizontalRows(const BYTE* source, BYTE* work, int W, int C, const double* K, int r,
                    const double* weight, int y0, int y1) {
  const int len = W * C;
  const int chunks = (len + kStrip - 1) / kStrip;
  std::vector<double> row(static_cast<size_t>(chunks) * kStrip + 2 * static_cast<size_t>(r) * C + kStrip, 0.0);
  double* centre = row.data() + static_cast<size_t>(r) * C;
  BYTE tail[kStrip];
  for (int y = y0; y < y1; ++y) {
    const BYTE* s = source + static_cast<size_t>(y) * len;
    BYTE* o = work + static_cast<size_t>(y) * len;
    int e = 0;
    for (; e + 8 <= len; e += 8) *reinterpret_cast<v8du*>(centre + e) = Bytes8(s + e);
    for (; e < len; ++e) centre[e] = s[e];
    for (int e = 0; e < len; e += kStrip) {
      v8d a0 = {}, a1 = {}, a2 = {}, a3 = {};
      const double* base = row.data() + e;
      for (int t = 0; t <= 2 * r; ++t, base += C) {
        const double k = K[t];
        a0 = a0 + Load8(base) * k;
        a1 = a1 + Load8(base + 8) * k;
        a2 = a2 + Load8(base + 16) * k;
        a3 = a3 + Load8(base + 24) * k;
      }
      BYTE* out = e + kStrip <= len ? o + e : tail;
      Store8(a0 / Load8(weight + e), out);
      Store8(a1 / Load8(weight + e + 8), out + 8);
      Store8(a2 / Load8(weight + e + 16), out + 16);
      Store8(a3 / Load8(weight + e + 24), out + 24);
      if (out == tail) std::memcpy(o + e, tail, len - e);
    }
  }
}

IMAGING_CLONES
void VerticalStrips(const BYTE* work, BYTE* destination, int H, int len, const double* K, int r,
                    const double* rowWeight, int s0, int s1) {
  std::vector<double> strip(static_cast<size_t>(H) * kStrip);
  BYTE tail[kStrip];
  for (int s = s0; s < s1; ++s) {
    const int e0 = s * kStrip;
    const int width = std::min(kStrip, len - e0);
    for (int y = 0; y < H; ++y) {
      const BYTE* src = work + static_cast<size_t>(y) * len + e0;
      double* d = strip.data() + static_cast<size_t>(y) * kStrip;
      if (width == kStrip) {
        for (int m = 0; m < kStrip; m += 8) *reinterpret_cast<v8du*>(d + m) = Bytes8(src + m);
      } else {
        for (int m = 0; m < width; ++m) d[m] = src[m];
        for (int m = width; m < kStrip; ++m) d[m] = 0;
      }
    }
    for (int y = 0; y < H; ++y) {
      const int jlo = std::max(-r, -y), jhi = std::min(r, H - 1 - y);
      v8d a0 = {}, a1 = {}, a2 = {}, a3 = {};
      const double* base = strip.data() + static_cast<size_t>(y + jlo) * kStrip;
      for (int j = jlo; j <= jhi; ++j, base += kStrip) {
        const double k = K[j + r];
        a0 = a0 + Load8(base) * k;
        a1 = a1 + Load8(base + 8) * k;
        a2 = a2 + Load8(base + 16) * k;
        a3 = a3 + Load8(base + 24) * k;
      }
      const double w = rowWeight[y];  // exactly 1 for whole windows
      BYTE* o = destination + static_cast<size_t>(y) * len + e0;
      BYTE* out = width == kStrip ? o : tail;
      Store8(a0 / w, out);
      Store8(a1 / w, out + 8);
      Store8(a2 / w, out + 16);
      Store8(a3 / w, out + 24);
      if (out == tail) std::memcpy(o, tail, width);
    }
  }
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
  // Every byte of the work copy is written by the first pass: no need to clear it.
  const std::unique_ptr<BYTE[]> work(new BYTE[static_cast<size_t>(len) * height]);
  const double taps = 2.0 * r + 1;
  // Weights of each element's window: 1 where it is whole, else the sum over its clipped taps.
  std::vector<double> weight((len + kStrip - 1) / kStrip * kStrip, 1.0);
  for (int x = 0; x < width; ++x) {
    const int jlo = std::max(-r, -x), jhi = std::min(r, width - 1 - x);
    if (jlo == -r && jhi == r) continue;
    const double w = WindowWeight(kernel, r, jlo, jhi);
    for (int c = 0; c < channels; ++c) weight[x * channels + c] = w;
  }
  imaging::ParallelRows(height, len * taps, [&](int b, int e) {
    HorizontalRows(source, work.get(), width, channels, kernel, r, weight.data(), b, e);
  });
  std::vector<double> rowWeight(height, 1.0);
  for (int y = 0; y < height; ++y) {
    const int jlo = std::max(-r, -y), jhi = std::min(r, height - 1 - y);
    if (jlo != -r || jhi != r) rowWeight[y] = WindowWeight(kernel, r, jlo, jhi);
  }
  const int strips = (len + kStrip - 1) / kStrip;
  imaging::ParallelRows(strips, kStrip * height * taps, [&](int b, int e) {
    VerticalStrips(work.get(), destination, height, len, kernel, r, rowWeight.data(), b, e);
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

void BlurAlphaPixels(BYTE* destination, const BYTE* source, int width, int height, double sigma) {
  if (width <= 0 || height <= 0) return;
  // Taps beyond both ends are clipped anyway; the bound only keeps the kernel finite.
  const int r = std::min(KernelRadius(sigma), std::max(width, height));
  const std::vector<double> K = BuildKernel(sigma, r);
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<BYTE> alpha(count), blurred(count);
  for (size_t p = 0; p < count; ++p) alpha[p] = source[p * 4 + 3];
  BlurPlane(blurred.data(), alpha.data(), width, height, 1, K.data(), r);
  if (destination != source) std::memcpy(destination, source, count * 4);
  for (size_t p = 0; p < count; ++p) destination[p * 4 + 3] = blurred[p];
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
