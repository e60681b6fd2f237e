#include "foundation/imaging/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ParallelRows.h"

#if defined(__x86_64__) && !defined(__clang__)
// GCC 12 warns inside its own AVX-512 headers (their undefined-register idiom).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#endif

namespace gaussian {

bool g_portableOnly = false;

namespace {

using v8d = double __attribute__((vector_size(64)));
using v8du = double __attribute__((vector_size(64), aligned(8)));
using v8i = int __attribute__((vector_size(32)));
using v16i = int __attribute__((vector_size(64)));
using v16b = unsigned char __attribute__((vector_size(16)));

constexpr int kStrip = 64;  // elements per vector block: eight accumulators of eight doubles
constexpr int kAcc = kStrip / 8;

inline v8d Load8(const double* p) { return *reinterpret_cast<const v8du*>(p); }

// 32 sums to bytes, truncated toward zero; sums of byte values with weights summing to 1 stay
// below 256.
inline void Store32(v8d a0, v8d a1, v8d a2, v8d a3, BYTE* out) {
  const v8i i0 = __builtin_convertvector(a0, v8i), i1 = __builtin_convertvector(a1, v8i);
  const v8i i2 = __builtin_convertvector(a2, v8i), i3 = __builtin_convertvector(a3, v8i);
  const v16i lo = __builtin_shufflevector(i0, i1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const v16i hi = __builtin_shufflevector(i2, i3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const v16b b0 = __builtin_convertvector(lo, v16b), b1 = __builtin_convertvector(hi, v16b);
  std::memcpy(out, &b0, 16);
  std::memcpy(out + 16, &b1, 16);
}

// 16 bytes to doubles.
inline void Bytes16(const BYTE* p, double* out) {
  v16b b;
  std::memcpy(&b, p, 16);
  const v16i i = __builtin_convertvector(b, v16i);
  const v8d lo = __builtin_convertvector(__builtin_shufflevector(i, i, 0, 1, 2, 3, 4, 5, 6, 7), v8d);
  const v8d hi = __builtin_convertvector(__builtin_shufflevector(i, i, 8, 9, 10, 11, 12, 13, 14, 15), v8d);
  std::memcpy(out, &lo, sizeof lo);
  std::memcpy(out + 8, &hi, sizeof hi);
}

// A buffer of at least n doubles kept by each thread, so that repeated blurs do not fault in
// fresh pages for their row and column buffers.
std::vector<double>& Scratch(size_t n) {
  thread_local std::vector<double> buffer;
  if (buffer.size() < n) buffer.resize(n);
  return buffer;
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
  std::vector<double>& row = Scratch(static_cast<size_t>(chunks) * kStrip + 2 * static_cast<size_t>(r) * C + kStrip);
  std::fill(row.begin(), row.end(), 0.0);
  double* centre = row.data() + static_cast<size_t>(r) * C;
  BYTE tail[kStrip];
  const int interiorBegin = r * C, interiorEnd = (W - r) * C;
  for (int y = y0; y < y1; ++y) {
    const BYTE* s = source + static_cast<size_t>(y) * len;
    BYTE* o = work + static_cast<size_t>(y) * len;
    int e = 0;
    for (; e + 16 <= len; e += 16) Bytes16(s + e, centre + e);
    for (; e < len; ++e) centre[e] = s[e];
    for (int e = 0; e < len; e += kStrip) {
      v8d a[kAcc] = {};
      const double* base = row.data() + e;
      for (int t = 0; t <= 2 * r; ++t, base += C) {
        const double k = K[t];
        for (int m = 0; m < kAcc; ++m) a[m] = a[m] + Load8(base + 8 * m) * k;
      }
      BYTE* out = e + kStrip <= len ? o + e : tail;
      if (e < interiorBegin || e + kStrip > interiorEnd)  // whole windows are divided by nothing
        for (int m = 0; m < kAcc; ++m) a[m] = a[m] / Load8(weight + e + 8 * m);
      for (int m = 0; m < kAcc; m += 4) Store32(a[m], a[m + 1], a[m + 2], a[m + 3], out + 8 * m);
      if (out == tail) std::memcpy(o + e, tail, len - e);
    }
  }
}

IMAGING_CLONES
void VerticalStrips(const BYTE* work, BYTE* destination, int H, int len, const double* K, int r,
                    const double* rowWeight, int s0, int s1) {
  std::vector<double>& strip = Scratch(static_cast<size_t>(H) * kStrip);
  BYTE tail[kStrip];
  for (int s = s0; s < s1; ++s) {
    const int e0 = s * kStrip;
    const int width = std::min(kStrip, len - e0);
    for (int y = 0; y < H; ++y) {
      const BYTE* src = work + static_cast<size_t>(y) * len + e0;
      double* d = strip.data() + static_cast<size_t>(y) * kStrip;
      if (width == kStrip) {
        for (int m = 0; m < kStrip; m += 16) Bytes16(src + m, d + m);
      } else {
        for (int m = 0; m < width; ++m) d[m] = src[m];
        for (int m = width; m < kStrip; ++m) d[m] = 0;
      }
    }
    for (int y = 0; y < H; ++y) {
      const int jlo = std::max(-r, -y), jhi = std::min(r, H - 1 - y);
      v8d a[kAcc] = {};
      const double* base = strip.data() + static_cast<size_t>(y + jlo) * kStrip;
      for (int j = jlo; j <= jhi; ++j, base += kStrip) {
        const double k = K[j + r];
        for (int m = 0; m < kAcc; ++m) a[m] = a[m] + Load8(base + 8 * m) * k;
      }
      if (jlo != -r || jhi != r)
        for (int m = 0; m < kAcc; ++m) a[m] = a[m] / rowWeight[y];
      BYTE* o = destination + static_cast<size_t>(y) * len + e0;
      BYTE* out = width == kStrip ? o : tail;
      for (int m = 0; m < kAcc; m += 4) Store32(a[m], a[m + 1], a[m + 2], a[m + 3], out + 8 * m);
      if (out == tail) std::memcpy(o, tail, width);
    }
  }
}

#if defined(__x86_64__) && !defined(__clang__)
// The same two passes with AVX-512 instructions picked by hand for the byte conversions, which
// the portable vectors above turn into slow lane-by-lane code. The double arithmetic is the
// same multiply, then add, per tap in the same order, so the bytes are the same.
#define IMAGING_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq")))

IMAGING_AVX512 inline __m512d Bytes8Avx(const BYTE* p) {
  return _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

IMAGING_AVX512 inline void StoreAvx(__m512d a0, __m512d a1, __m512d a2, __m512d a3, BYTE* out) {
  const __m512i lo = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(a0)), _mm512_cvttpd_epi32(a1), 1);
  const __m512i hi = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(a2)), _mm512_cvttpd_epi32(a3), 1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm512_cvtepi32_epi8(lo));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm512_cvtepi32_epi8(hi));
}

IMAGING_AVX512 void HorizontalRowsAvx512(const BYTE* source, BYTE* work, int W, int C, const double* K,
                                         int r, const double* weight, int y0, int y1) {
  const int len = W * C;
  const int chunks = (len + kStrip - 1) / kStrip;
  std::vector<double>& row = Scratch(static_cast<size_t>(chunks) * kStrip + 2 * static_cast<size_t>(r) * C + kStrip);
  std::fill(row.begin(), row.end(), 0.0);
  double* centre = row.data() + static_cast<size_t>(r) * C;
  BYTE tail[kStrip];
  const int interiorBegin = r * C, interiorEnd = (W - r) * C;
  for (int y = y0; y < y1; ++y) {
    const BYTE* s = source + static_cast<size_t>(y) * len;
    BYTE* o = work + static_cast<size_t>(y) * len;
    int e = 0;
    for (; e + 8 <= len; e += 8) _mm512_storeu_pd(centre + e, Bytes8Avx(s + e));
    for (; e < len; ++e) centre[e] = s[e];
    for (int e = 0; e < len; e += kStrip) {
      __m512d a[kAcc];
      for (int m = 0; m < kAcc; ++m) a[m] = _mm512_setzero_pd();
      const double* base = row.data() + e;
      for (int t = 0; t <= 2 * r; ++t, base += C) {
        const __m512d k = _mm512_set1_pd(K[t]);
        for (int m = 0; m < kAcc; ++m) a[m] = _mm512_add_pd(a[m], _mm512_mul_pd(_mm512_loadu_pd(base + 8 * m), k));
      }
      if (e < interiorBegin || e + kStrip > interiorEnd)
        for (int m = 0; m < kAcc; ++m) a[m] = _mm512_div_pd(a[m], _mm512_loadu_pd(weight + e + 8 * m));
      BYTE* out = e + kStrip <= len ? o + e : tail;
      for (int m = 0; m < kAcc; m += 4) StoreAvx(a[m], a[m + 1], a[m + 2], a[m + 3], out + 8 * m);
      if (out == tail) std::memcpy(o + e, tail, len - e);
    }
  }
}

IMAGING_AVX512 void VerticalStripsAvx512(const BYTE* work, BYTE* destination, int H, int len,
                                         const double* K, int r, const double* rowWeight, int s0,
                                         int s1) {
  std::vector<double>& strip = Scratch(static_cast<size_t>(H) * kStrip);
  BYTE tail[kStrip];
  for (int s = s0; s < s1; ++s) {
    const int e0 = s * kStrip;
    const int width = std::min(kStrip, len - e0);
    for (int y = 0; y < H; ++y) {
      const BYTE* src = work + static_cast<size_t>(y) * len + e0;
      double* d = strip.data() + static_cast<size_t>(y) * kStrip;
      if (width == kStrip) {
        for (int m = 0; m < kStrip; m += 8) _mm512_storeu_pd(d + m, Bytes8Avx(src + m));
      } else {
        for (int m = 0; m < width; ++m) d[m] = src[m];
        for (int m = width; m < kStrip; ++m) d[m] = 0;
      }
    }
    for (int y = 0; y < H; ++y) {
      const int jlo = std::max(-r, -y), jhi = std::min(r, H - 1 - y);
      __m512d a[kAcc];
      for (int m = 0; m < kAcc; ++m) a[m] = _mm512_setzero_pd();
      const double* base = strip.data() + static_cast<size_t>(y + jlo) * kStrip;
      for (int j = jlo; j <= jhi; ++j, base += kStrip) {
        const __m512d k = _mm512_set1_pd(K[j + r]);
        for (int m = 0; m < kAcc; ++m) a[m] = _mm512_add_pd(a[m], _mm512_mul_pd(_mm512_loadu_pd(base + 8 * m), k));
      }
      if (jlo != -r || jhi != r) {
        const __m512d w = _mm512_set1_pd(rowWeight[y]);
        for (int m = 0; m < kAcc; ++m) a[m] = _mm512_div_pd(a[m], w);
      }
      BYTE* o = destination + static_cast<size_t>(y) * len + e0;
      BYTE* out = width == kStrip ? o : tail;
      for (int m = 0; m < kAcc; m += 4) StoreAvx(a[m], a[m + 1], a[m + 2], a[m + 3], out + 8 * m);
      if (out == tail) std::memcpy(o, tail, width);
    }
  }
}

bool UseAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  return has && !g_portableOnly;
}
#else
bool UseAvx512() { return false; }
#endif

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
  // Every byte of the work copy is written by the first pass: no need to clear it. It is kept
  // by the calling thread for the next blur.
  thread_local std::vector<BYTE> workBuffer;
  if (workBuffer.size() < static_cast<size_t>(len) * height) workBuffer.resize(static_cast<size_t>(len) * height);
  BYTE* const work = workBuffer.data();
  const double taps = 2.0 * r + 1;
  // Weights of each element's window: 1 where it is whole, else the sum over its clipped taps.
  std::vector<double> weight((len + kStrip - 1) / kStrip * kStrip, 1.0);
  for (int x = 0; x < width; ++x) {
    const int jlo = std::max(-r, -x), jhi = std::min(r, width - 1 - x);
    if (jlo == -r && jhi == r) continue;
    const double w = WindowWeight(kernel, r, jlo, jhi);
    for (int c = 0; c < channels; ++c) weight[x * channels + c] = w;
  }
  const bool avx512 = UseAvx512();
  imaging::ParallelRows(height, len * taps, [&](int b, int e) {
#if defined(__x86_64__) && !defined(__clang__)
    if (avx512) return HorizontalRowsAvx512(source, work, width, channels, kernel, r, weight.data(), b, e);
#endif
    HorizontalRows(source, work, width, channels, kernel, r, weight.data(), b, e);
  });
  std::vector<double> rowWeight(height, 1.0);
  for (int y = 0; y < height; ++y) {
    const int jlo = std::max(-r, -y), jhi = std::min(r, height - 1 - y);
    if (jlo != -r || jhi != r) rowWeight[y] = WindowWeight(kernel, r, jlo, jhi);
  }
  const int strips = (len + kStrip - 1) / kStrip;
  imaging::ParallelRows(strips, kStrip * height * taps, [&](int b, int e) {
#if defined(__x86_64__) && !defined(__clang__)
    if (avx512) return VerticalStripsAvx512(work, destination, height, len, kernel, r, rowWeight.data(), b, e);
#endif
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
  imaging::ParallelRows(height, width * 2.0, [&](int y0, int y1) {
    for (size_t p = y0 * row; p < y1 * row; ++p) a[p] = source[p * 4 + 3];
  });
  BlurPlane(b, a, width, height, 1, K.data(), r);
  imaging::ParallelRows(height, width * 4.0, [&](int y0, int y1) {
    for (size_t p = y0 * row; p < y1 * row; ++p) {
      if (destination != source) std::memcpy(destination + p * 4, source + p * 4, 3);
      destination[p * 4 + 3] = b[p];
    }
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
