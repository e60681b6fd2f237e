#include "foundation/imaging/GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ParallelRows.h"

#if defined(__x86_64__) && !defined(__clang__)
// GCC 12 warns inside its own AVX-512 headers (their undefined-register idiom).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#include <unistd.h>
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

// Per position along a side of `count`: 1 where the window is whole, else its clipped weight.
std::vector<double> ClippedWeights(const double* K, int r, int count) {
  std::vector<double> w(count, 1.0);
  for (int p = 0; p < count; ++p) {
    const int jlo = std::max(-r, -p), jhi = std::min(r, count - 1 - p);
    if (jlo != -r || jhi != r) w[p] = WindowWeight(K, r, jlo, jhi);
  }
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
// The two passes on AVX-512 in single precision, proven equal to the double definition lane by
// lane. Inputs of both passes are whole bytes, and the double result d of a window lies within E
// of the single-precision sum a: the float weights are off by at most 2^-24 relatively, each
// fused step rounds by at most 2^-17 (partial sums stay below 256), the double sum by at most
// 2^-43 a step. Long kernels are summed folded, w0 x0 + sum over k of wk (x-k + xk) with exact
// pair sums: r + 1 rounding steps. Short ones (the fused passes) are summed tap by tap: n steps,
// each tap vector loaded once for every window it serves. When no integer lies within E of a,
// d truncates to the same byte as a. The other lanes are settled exactly: windows of one value
// c from a table of the double sums of c x kernel, the rest (and every clipped window) by the
// double sum itself, taken tap by tap in order.
#define IMAGING_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi")))

constexpr int kBlock = 128;       // elements per block: eight accumulators of sixteen floats
constexpr int kMaxFastTaps = 4096;  // keeps every partial sum below 256 in the bound above

struct FastKernel {
  const double* K;  // the double weights
  std::vector<float> Kf;
  int r = 0, n = 0;
  float E = 0;            // the bound above, rounded up
  float Eu = 0;           // the same for sums taken tap by tap, unfolded: n fused steps
  alignas(64) BYTE flat[256];  // byte of a whole window of equal values c
};

void MakeFastKernel(FastKernel& f, const double* K, int r) {
  f.K = K;
  f.r = r;
  f.n = 2 * r + 1;
  f.Kf.assign(K, K + f.n);
  const double E = (r + 1) * std::ldexp(1.0, -17) + std::ldexp(1.0, -16) + f.n * std::ldexp(1.0, -43) +
                   std::ldexp(1.0, -22);
  f.E = std::nextafter(static_cast<float>(E), 1.0f);
  const double Eu = f.n * std::ldexp(1.0, -17) + std::ldexp(1.0, -16) + f.n * std::ldexp(1.0, -43) +
                    std::ldexp(1.0, -22);
  f.Eu = std::nextafter(static_cast<float>(Eu), 1.0f);
  for (int c = 0; c < 256; ++c) {
    double v = 0;
    for (int t = 0; t < f.n; ++t) v = v + c * K[t];
    f.flat[c] = static_cast<BYTE>(v);
  }
}

// Sixteen windows in double, tap by tap as defined; taps run over `stride` floats holding
// bytes (zeros beyond the image add +0 and change no sum), divided by their window weights
// where given.
__attribute__((noinline)) IMAGING_AVX512 __m512i ExactGroup(const float* base, ptrdiff_t stride, const FastKernel& f,
                                  __m512d w0, __m512d w1, bool divide) {
  __m512d lo = _mm512_setzero_pd(), hi = _mm512_setzero_pd();
  for (int t = 0; t < f.n; ++t, base += stride) {
    const __m512d k = _mm512_set1_pd(f.K[t]);
    lo = _mm512_add_pd(lo, _mm512_mul_pd(_mm512_cvtps_pd(_mm256_loadu_ps(base)), k));
    hi = _mm512_add_pd(hi, _mm512_mul_pd(_mm512_cvtps_pd(_mm256_loadu_ps(base + 8)), k));
  }
  if (divide) lo = _mm512_div_pd(lo, w0), hi = _mm512_div_pd(hi, w1);
  return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(lo)), _mm512_cvttpd_epi32(hi), 1);
}

// The groups of sixteen among elements eb..eb+63 of a row that take their double sums: those
// with clipped windows at either end of the row, divided by their weights, and those with
// unsure lanes. `row` holds rC zero floats before the row.
IMAGING_AVX512 inline void SettleRowGroups(__m512i* g, const float* row, int eb, int len, int C, const FastKernel& f,
                                           const double* weight, std::uint64_t unsure) {
  const int rc = f.r * C;
  for (int q = 0; q < 4; ++q) {
    const int eg = eb + 16 * q;
    if (eg >= len) break;
    if (eg < rc || eg + 16 > len - rc)
      g[q] = ExactGroup(row + eg, C, f, _mm512_loadu_pd(weight + eg), _mm512_loadu_pd(weight + eg + 8), true);
    else if (static_cast<__mmask16>(unsure >> (16 * q)))
      g[q] = ExactGroup(row + eg, C, f, _mm512_setzero_pd(), _mm512_setzero_pd(), false);
  }
}

// Lanes whose window sum may truncate differently from its double definition.
IMAGING_AVX512 inline __mmask16 Unsure(__m512 a, __m512 E) {
  const __m512 off = _mm512_abs_ps(_mm512_reduce_ps(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
  return _mm512_cmp_ps_mask(off, E, _CMP_LE_OQ);
}

// The same for a sum a started at Eu instead of 0: its double definition lies in [a - 2Eu, a],
// so it truncates like a unless a's fraction is below 2Eu.
IMAGING_AVX512 inline __mmask16 UnsureRaised(__m512 a, __m512 twoE) {
  return _mm512_cmp_ps_mask(_mm512_reduce_ps(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), twoE, _CMP_LT_OQ);
}

// Four groups of sixteen ints 0..255 to 64 bytes in order.
IMAGING_AVX512 inline __m512i Pack64(const __m512i* g) {
  const __m512i b = _mm512_packus_epi16(_mm512_packus_epi32(g[0], g[1]), _mm512_packus_epi32(g[2], g[3]));
  return _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15), b);
}

IMAGING_AVX512 inline __m512i FlatBytes(const FastKernel& f, __m512i centre) {
  const __m512i* t = reinterpret_cast<const __m512i*>(f.flat);
  const __m512i lo = _mm512_permutex2var_epi8(_mm512_load_si512(t), centre, _mm512_load_si512(t + 1));
  const __m512i hi = _mm512_permutex2var_epi8(_mm512_load_si512(t + 2), centre, _mm512_load_si512(t + 3));
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(centre), lo, hi);
}

inline __mmask64 TailMask(int count) {
  if (count <= 0) return 0;
  return count >= 64 ? ~__mmask64{0} : (__mmask64{1} << count) - 1;
}

// flat[e] = 0xFF where the whole window of element e (stride C, radius r) holds one value, for
// e in [rC, len - rC); 0 elsewhere. eq[e] = (s[e] == s[e + C]) is ANDed with itself shifted by
// doubling spans until it covers the 2r neighbouring pairs.
IMAGING_AVX512 void FlatWindows(const BYTE* s, int len, int C, int r, BYTE* eq, BYTE* flat) {
  const int pad = 2 * r * C + kBlock;
  std::memset(flat, 0, len + kBlock);
  const int m = len - C;
  if (r == 0 || len - r * C <= r * C || m <= 0) return;
  int e = 0;
  for (; e + 64 <= m; e += 64) {
    const __mmask64 q = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(s + e), _mm512_loadu_si512(s + e + C));
    _mm512_storeu_si512(eq + e, _mm512_movm_epi8(q));
  }
  for (; e < m; ++e) eq[e] = s[e] == s[e + C] ? 0xFF : 0;
  std::memset(eq + m, 0, pad + 64);
  int span = 1;
  for (; 2 * span <= 2 * r; span *= 2)
    for (int i = 0; i < m; i += 64)
      _mm512_storeu_si512(eq + i, _mm512_and_si512(_mm512_loadu_si512(eq + i),
                                                   _mm512_loadu_si512(eq + i + span * C)));
  const int rest = (2 * r - span) * C;
  for (int i = r * C; i < len - r * C; i += 64) {
    const __mmask64 k = TailMask(len - r * C - i);
    const __m512i v = _mm512_and_si512(_mm512_loadu_si512(eq + i - r * C), _mm512_loadu_si512(eq + i - r * C + rest));
    _mm512_mask_storeu_epi8(flat + i, k, v);
  }
}

// Whole cache lines per vector load: a load across two lines costs two.
template <class T>
struct LineAligned {
  using value_type = T;
  LineAligned() = default;
  template <class U>
  LineAligned(const LineAligned<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
  void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(64)); }
  bool operator==(const LineAligned&) const { return true; }
};
template <class T>
using LineVector = std::vector<T, LineAligned<T>>;

// Thread-kept buffers of the fast passes.
struct FastBuffers {
  LineVector<float> floats;
  LineVector<BYTE> eq, flat;
  LineVector<std::uint16_t> runs;
  LineVector<BYTE> bytes;
};
FastBuffers& Buffers() {
  thread_local FastBuffers b;
  return b;
}

// Floats of a row buffer: the row, rC zeros on each side, a block to spare.
inline size_t PaddedRow(int len, int rc) {
  return (static_cast<size_t>(len) + 2 * static_cast<size_t>(rc) + 2 * kBlock + 15) / 16 * 16;
}

// One row of the horizontal pass into bytes `o` and, when given, the same values as floats in
// `of` (zeros past the row up to the next block). `row` holds rC zero floats before the row's
// place and zeros after it.
IMAGING_AVX512 void HorizontalRowFast(const BYTE* s, BYTE* o, float* of, int len, int C, const FastKernel& f,
                                      const double* weight, float* row, BYTE* eqBuf, BYTE* flatBuf) {
  const int rc = f.r * C;
  const __m512 E = _mm512_set1_ps(f.E);
  float* centre = row + rc;
  int e0 = 0;
  for (; e0 + 16 <= len; e0 += 16)
    _mm512_storeu_ps(centre + e0, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + e0)))));
  if (e0 < len) {
    const __m128i v = _mm_maskz_loadu_epi8(static_cast<__mmask16>(TailMask(len - e0)), s + e0);
    _mm512_storeu_ps(centre + e0, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(v)));
  }
  FlatWindows(s, len, C, f.r, eqBuf, flatBuf);
  for (int e = 0; e < len; e += kBlock) {
    __m512 a[8];
    const float* mid = row + e + rc;
    const __m512 kc = _mm512_set1_ps(f.Kf[f.r]);
    for (int m = 0; m < 8; ++m) a[m] = _mm512_mul_ps(_mm512_loadu_ps(mid + 16 * m), kc);
    for (int d = 1; d <= f.r; ++d) {
      const __m512 k = _mm512_set1_ps(f.Kf[f.r + d]);
      const float* lo = mid - d * C;
      const float* hi = mid + d * C;
      for (int m = 0; m < 8; ++m)
        a[m] = _mm512_fmadd_ps(_mm512_add_ps(_mm512_loadu_ps(lo + 16 * m), _mm512_loadu_ps(hi + 16 * m)), k, a[m]);
    }
    for (int half = 0; half < 2; ++half) {
      const int eb = e + 64 * half;
      if (eb >= len) {
        if (of) std::memset(of + eb, 0, 64 * sizeof(float));
        continue;
      }
      const __m512i fl = _mm512_loadu_si512(flatBuf + eb);
      const __mmask64 flat = _mm512_test_epi8_mask(fl, fl);
      __m512i g[4];
      std::uint64_t unsure = 0;
      for (int q = 0; q < 4; ++q) {
        g[q] = _mm512_cvttps_epi32(a[4 * half + q]);
        unsure |= static_cast<std::uint64_t>(Unsure(a[4 * half + q], E)) << (16 * q);
      }
      unsure &= ~flat;
      // Rare: windows near a whole number, and the clipped ones at both ends of the row.
      if (__builtin_expect(unsure != 0 || eb < rc || eb + 64 > len - rc, 0))
        SettleRowGroups(g, row, eb, len, C, f, weight, unsure);
      const __mmask64 tail = TailMask(len - eb);
      __m512i bytes = Pack64(g);
      if (flat) bytes = _mm512_mask_blend_epi8(flat, bytes, FlatBytes(f, _mm512_maskz_loadu_epi8(tail, s + eb)));
      _mm512_mask_storeu_epi8(o + eb, tail, bytes);
      if (of) {
        bytes = _mm512_maskz_mov_epi8(tail, bytes);
        _mm512_storeu_ps(of + eb, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 0))));
        _mm512_storeu_ps(of + eb + 16, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 1))));
        _mm512_storeu_ps(of + eb + 32, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 2))));
        _mm512_storeu_ps(of + eb + 48, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 3))));
      }
    }
  }
}

IMAGING_AVX512 void HorizontalRowsFast(const BYTE* source, BYTE* work, int W, int C, const FastKernel& f,
                                       const double* weight, int y0, int y1) {
  const int len = W * C, rc = f.r * C;
  FastBuffers& b = Buffers();
  const size_t padded = PaddedRow(len, rc);
  if (b.floats.size() < padded) b.floats.resize(padded);
  if (b.eq.size() < padded) b.eq.resize(padded), b.flat.resize(padded);
  std::fill(b.floats.begin(), b.floats.begin() + padded, 0.0f);
  for (int y = y0; y < y1; ++y)
    HorizontalRowFast(source + static_cast<size_t>(y) * len, work + static_cast<size_t>(y) * len, nullptr, len, C,
                      f, weight, b.floats.data(), b.eq.data(), b.flat.data());
}

// Sixteen windows down the rows given per tap, as ExactGroup.
__attribute__((noinline)) IMAGING_AVX512 __m512i ExactGroupRows(const float* const* taps, int offset, const FastKernel& f, __m512d w,
                                      bool divide) {
  __m512d lo = _mm512_setzero_pd(), hi = _mm512_setzero_pd();
  for (int t = 0; t < f.n; ++t) {
    const __m512d k = _mm512_set1_pd(f.K[t]);
    const float* p = taps[t] + offset;
    lo = _mm512_add_pd(lo, _mm512_mul_pd(_mm512_cvtps_pd(_mm256_loadu_ps(p)), k));
    hi = _mm512_add_pd(hi, _mm512_mul_pd(_mm512_cvtps_pd(_mm256_loadu_ps(p + 8)), k));
  }
  if (divide) lo = _mm512_div_pd(lo, w), hi = _mm512_div_pd(hi, w);
  return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(lo)), _mm512_cvttpd_epi32(hi), 1);
}

constexpr int kBatch = 8;  // output rows per block sweep

// Kept by each thread for its next blur, whatever the radius.
struct FusedBuffers {
  LineVector<float> row;   // the source row in floats between zeros, its first element on a line
  LineVector<float> ring;  // 2r + kBatch rows of horizontal results, then a row of zeros
  LineVector<BYTE> bytes;  // the same rows as bytes
  LineVector<BYTE> runs;   // per element, the count of equal rows just above (saturating)
};
FusedBuffers& ThreadFusedBuffers() {
  thread_local FusedBuffers buffers;
  return buffers;
}

// Loads once into a register a value several steps use: the compiler would otherwise fold the
// load into each step and repeat it.
IMAGING_AVX512 inline void KeepInRegister(__m512& v) { asm("" : "+v"(v)); }

// Eight groups of sixteen window sums starting at mid, each started at Eu and taken tap by tap
// (groups lie sixteen elements apart, taps C elements apart). A tap vector shared by several
// groups, as with four channels, is loaded once for all of them.
template <int r, int C>
IMAGING_AVX512 inline void BlockSums(const float* mid, const __m512* k, __m512 start, __m512* a) {
  constexpr int step = 16 / C;
#pragma GCC unroll 8
  for (int q = 0; q < 8; ++q) a[q] = start;
#pragma GCC unroll 256
  for (int j = -r; j <= 7 * step + r; ++j) {
    bool used = false;
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) used = used || (j - step * q >= -r && j - step * q <= r);
    if (!used) continue;
    __m512 v = _mm512_loadu_ps(mid + j * C);
    KeepInRegister(v);
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) {
      const int d = j - step * q;
      if (d >= -r && d <= r) a[q] = _mm512_fmadd_ps(v, k[d < 0 ? -d : d], a[q]);
    }
  }
}

// Lanes e of eb..eb+63 whose whole window (taps C bytes apart) lies in the row and holds one
// value. Taps reaching outside the row are not read.
template <int r, int C>
IMAGING_AVX512 inline __mmask64 FlatLanes(const BYTE* s, int eb, int len) {
  constexpr int rc = r * C;
  const bool inside = eb >= rc && eb + 64 <= len - rc;
  const auto in = [len, eb](int shift) { return TailMask(len - eb - shift) & ~TailMask(-eb - shift); };
  const __m512i c = _mm512_maskz_loadu_epi8(TailMask(len - eb), s + eb);
  // OR of (tap XOR centre) over the taps on each side: zero where every tap equals the centre.
  __m512i lo = _mm512_setzero_si512(), hi = _mm512_setzero_si512();
#pragma GCC unroll 16
  for (int d = 1; d <= r; ++d) {
    const __m512i a = inside ? _mm512_loadu_si512(s + eb - d * C) : _mm512_maskz_loadu_epi8(in(-d * C), s + eb - d * C);
    const __m512i b = inside ? _mm512_loadu_si512(s + eb + d * C) : _mm512_maskz_loadu_epi8(in(d * C), s + eb + d * C);
    lo = _mm512_ternarylogic_epi32(lo, a, c, 0xF6);
    hi = _mm512_ternarylogic_epi32(hi, b, c, 0xF6);
  }
  __mmask64 flat = _mm512_testn_epi8_mask(_mm512_or_si512(lo, hi), _mm512_or_si512(lo, hi));
  if (!inside) flat &= in(0) & TailMask(len - rc - eb) & ~TailMask(rc - eb);
  return flat;
}

// One horizontal row of the fused passes into a ring row: bytes, floats and the run counts
// against the row above (none for the first row). `centre` holds the row's floats on whole
// lines with zeros around them.
template <int r, int C>
IMAGING_AVX512 inline void FusedHorizontal(const BYTE* s, int len, const FastKernel& f, const double* weight,
                                           float* centre, float* outF, BYTE* outB,
                                           BYTE* outRuns, const BYTE* aboveB, const BYTE* aboveRuns) {
  constexpr int rc = r * C;
  const __m512 E = _mm512_set1_ps(f.Eu), twoE = _mm512_set1_ps(2 * f.Eu);
  int e0 = 0;
  for (; e0 + 16 <= len; e0 += 16)
    _mm512_store_ps(centre + e0, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + e0)))));
  if (e0 < len) {
    const __m128i v = _mm_maskz_loadu_epi8(static_cast<__mmask16>(TailMask(len - e0)), s + e0);
    _mm512_store_ps(centre + e0, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(v)));
  }
  __m512 k[r + 1];
  for (int d = 0; d <= r; ++d) k[d] = _mm512_set1_ps(f.Kf[r + d]);
  const __m512i one = _mm512_set1_epi8(1);
  for (int e = 0; e < len; e += kBlock) {
    __m512 a[8];
    BlockSums<r, C>(centre + e, k, E, a);
#pragma GCC unroll 2
    for (int half = 0; half < 2; ++half) {
      const int eb = e + 64 * half;
      if (eb >= len) break;
      __m512i g[4];
      __mmask16 u[4];
#pragma GCC unroll 4
      for (int q = 0; q < 4; ++q) g[q] = _mm512_cvttps_epi32(a[4 * half + q]), u[q] = UnsureRaised(a[4 * half + q], twoE);
      __mmask64 unsure = _mm512_kunpackd(_mm512_kunpackw(u[3], u[2]), _mm512_kunpackw(u[1], u[0]));
      // Whole windows of one value are settled from the table; only unsure lanes need to know.
      const __mmask64 flat = unsure ? unsure & FlatLanes<r, C>(s, eb, len) : 0;
      unsure &= ~flat;
      // Rare: windows near a whole number, and the clipped ones at both ends of the row.
      if (__builtin_expect(unsure != 0 || eb < rc || eb + 64 > len - rc, 0))
        SettleRowGroups(g, centre - rc, eb, len, C, f, weight, unsure);
      const __mmask64 tail = TailMask(len - eb);
      __m512i bytes = Pack64(g);
      if (flat) bytes = _mm512_mask_blend_epi8(flat, bytes, FlatBytes(f, _mm512_maskz_loadu_epi8(tail, s + eb)));
      bytes = _mm512_maskz_mov_epi8(tail, bytes);
      _mm512_store_si512(outB + eb, bytes);
      __m512i runs = _mm512_setzero_si512();
      if (aboveB)
        runs = _mm512_maskz_adds_epu8(_mm512_cmpeq_epi8_mask(bytes, _mm512_load_si512(aboveB + eb)),
                                      _mm512_load_si512(aboveRuns + eb), one);
      _mm512_store_si512(outRuns + eb, runs);
#pragma GCC unroll 4
      for (int q = 0; q < 4; ++q)
        _mm512_store_ps(outF + eb + 16 * q,
                        _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(outB + eb + 16 * q)))));
    }
  }
}

// Both passes over output rows y0..y1 at once: horizontal rows go into a ring kept in cache and
// the vertical pass reads them there, kBatch output rows per sweep so that each tap row is loaded
// once for all of them. The radius and the channel count are constants here, so that the tap
// loops unroll and the sums stay in registers.
template <int r, int C>
IMAGING_AVX512 void FusedBand(const BYTE* source, BYTE* destination, int H, int len, const FastKernel& f,
                              const double* weight, const double* rowWeight, int y0, int y1) {
  constexpr int rc = r * C;
  constexpr int P = (rc + 15) / 16 * 16;  // zeros before the row's first float, on whole lines
  constexpr int R = 2 * r + kBatch;
  const size_t S = (static_cast<size_t>(len) + kBlock - 1) / kBlock * kBlock;
  FusedBuffers& fb = ThreadFusedBuffers();
  const size_t rowSize = P + S + rc + 64;
  if (fb.row.size() < rowSize) fb.row.resize(rowSize);
  if (fb.ring.size() < (R + 1) * S) fb.ring.resize((R + 1) * S);
  if (fb.bytes.size() < R * S) fb.bytes.resize(R * S), fb.runs.resize(R * S);
  float* const centre = fb.row.data() + P;
  std::fill(fb.row.begin(), fb.row.begin() + rowSize, 0.0f);
  float* const ring = fb.ring.data();
  BYTE* const ringBytes = fb.bytes.data();
  BYTE* const ringRuns = fb.runs.data();
  float* const zero = ring + R * S;
  std::fill(zero, zero + S, 0.0f);
  // Past the row's end every ring row stays zero.
  for (int j = 0; j < R; ++j) {
    std::fill(ring + j * S + len / 64 * 64, ring + (j + 1) * S, 0.0f);
    std::memset(ringBytes + j * S + len / 64 * 64, 0, S - len / 64 * 64);
    std::memset(ringRuns + j * S + len / 64 * 64, 0, S - len / 64 * 64);
  }
  const __m512 E = _mm512_set1_ps(f.Eu), twoE = _mm512_set1_ps(2 * f.Eu);
  const __m512i span = _mm512_set1_epi8(static_cast<char>(2 * r));
  __m512 k[r + 1];
  for (int d = 0; d <= r; ++d) k[d] = _mm512_set1_ps(f.Kf[r + d]);
  const int first = std::max(0, y0 - r);
  const auto slot = [&](int y) { return static_cast<size_t>((y - first) % R) * S; };
  int next = first;
  const float* rows[kBatch + 2 * r];  // the tap rows of the sweep, from yb - r down
  alignas(64) float stage[kBatch][64];
  for (int yb = y0; yb < y1; yb += kBatch) {
    const int ye = std::min(y1, yb + kBatch);
    for (; next <= std::min(H - 1, ye - 1 + r); ++next) {
      const size_t at = slot(next), above = next == first ? 0 : slot(next - 1);
      FusedHorizontal<r, C>(source + static_cast<size_t>(next) * len, len, f, weight, centre,
                            ring + at, ringBytes + at, ringRuns + at, next == first ? nullptr : ringBytes + above,
                            ringRuns + above);
    }
    // Rows outside the picture read as zeros; so do rows only the sweep's unused outputs need.
    for (int t = 0; t < kBatch + 2 * r; ++t) {
      const int yy = yb - r + t;
      rows[t] = yy < 0 || yy >= H || yy > ye - 1 + r ? zero : ring + slot(yy);
    }
    for (int e = 0; e < len; e += 64) {
#pragma GCC unroll 4
      for (int col = 0; col < 4; ++col) {
        __m512 acc[kBatch];
#pragma GCC unroll 8
        for (int b = 0; b < kBatch; ++b) acc[b] = E;
#pragma GCC unroll 128
        for (int t = 0; t < kBatch + 2 * r; ++t) {
          __m512 v = _mm512_load_ps(rows[t] + e + 16 * col);
          KeepInRegister(v);
#pragma GCC unroll 8
          for (int b = 0; b < kBatch; ++b) {
            const int d = t - b - r;
            if (d >= -r && d <= r) acc[b] = _mm512_fmadd_ps(v, k[d < 0 ? -d : d], acc[b]);
          }
        }
#pragma GCC unroll 8
        for (int b = 0; b < kBatch; ++b) _mm512_store_ps(stage[b] + 16 * col, acc[b]);
      }
      for (int y = yb; y < ye; ++y) {
        const float* a = stage[y - yb];
        const bool clipped = y < r || y >= H - r;
        const __mmask64 flat =
            clipped ? 0 : _mm512_cmpge_epu8_mask(_mm512_load_si512(ringRuns + slot(y + r) + e), span);
        __m512i g[4];
        __mmask16 u[4];
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
          const __m512 v = _mm512_load_ps(a + 16 * q);
          g[q] = _mm512_cvttps_epi32(v), u[q] = UnsureRaised(v, twoE);
        }
        const __mmask64 unsure =
            _kandn_mask64(flat, _mm512_kunpackd(_mm512_kunpackw(u[3], u[2]), _mm512_kunpackw(u[1], u[0])));
        if (__builtin_expect(unsure != 0 || clipped, 0)) {
          const __m512d w = _mm512_set1_pd(rowWeight[y]);
          for (int q = 0; q < 4; ++q) {
            const int off = e + 16 * q;
            if (off >= len) break;
            if (clipped)
              g[q] = ExactGroupRows(rows + (y - yb), off, f, w, true);
            else if (static_cast<__mmask16>(unsure >> (16 * q)))
              g[q] = ExactGroupRows(rows + (y - yb), off, f, w, false);
          }
        }
        __m512i bytes = Pack64(g);
        if (flat) bytes = _mm512_mask_blend_epi8(flat, bytes, FlatBytes(f, _mm512_load_si512(ringBytes + slot(y) + e)));
        _mm512_mask_storeu_epi8(destination + static_cast<size_t>(y) * len + e, TailMask(len - e), bytes);
      }
    }
  }
}

using FusedFn = void (*)(const BYTE*, BYTE*, int, int, const FastKernel&, const double*, const double*, int, int);

template <int C, int... rs>
constexpr std::array<FusedFn, sizeof...(rs)> FusedTable(std::integer_sequence<int, rs...>) {
  return {&FusedBand<rs + 1, C>...};
}

constexpr int kMaxFusedRadius = 30;
constexpr int kAlwaysFusedRadius = 15;  // up to here fusing wins even with the ring out of cache

// Bytes of the ring of horizontal rows the fused passes keep for rows of `len` elements.
size_t FusedRingBytes(int r, int len) {
  const size_t S = (static_cast<size_t>(len) + kBlock - 1) / kBlock * kBlock;
  return (2 * static_cast<size_t>(r) + kBatch + 1) * S * (sizeof(float) + 2);
}

// The processor's second-level cache per core, 1 MiB where the system does not say.
size_t SecondLevelCache() {
  static const size_t bytes = [] {
    const long reported = sysconf(_SC_LEVEL2_CACHE_SIZE);
    return reported > 0 ? static_cast<size_t>(reported) : size_t{1} << 20;
  }();
  return bytes;
}

// The fused passes for radius 1..30 and one or four channels; null for others. Beyond
// kAlwaysFusedRadius they pay only while their ring stays in the second-level cache: the two
// passes apart keep their working sets small whatever the width.
FusedFn FusedFor(int r, int C, int len) {
  if (r > kAlwaysFusedRadius && FusedRingBytes(r, len) > SecondLevelCache() / 4 * 3) return nullptr;
  static constexpr auto four = FusedTable<4>(std::make_integer_sequence<int, kMaxFusedRadius>());
  static constexpr auto one = FusedTable<1>(std::make_integer_sequence<int, kMaxFusedRadius>());
  if (r < 1 || r > kMaxFusedRadius) return nullptr;
  if (C == 4) return four[r - 1];
  if (C == 1) return one[r - 1];
  return nullptr;
}

IMAGING_AVX512 void VerticalStripsFast(const BYTE* work, BYTE* destination, int H, int len, const FastKernel& f,
                                       const double* rowWeight, int s0, int s1) {
  const int r = f.r;
  FastBuffers& b = Buffers();
  const size_t rows = static_cast<size_t>(H) + 2 * static_cast<size_t>(r) + 1;
  if (b.floats.size() < rows * kBlock) b.floats.resize(rows * kBlock);
  if (b.runs.size() < static_cast<size_t>(H) * kBlock)
    b.runs.resize(static_cast<size_t>(H) * kBlock), b.bytes.resize(static_cast<size_t>(H) * kBlock);
  float* strip = b.floats.data();
  BYTE* stripBytes = b.bytes.data();  // the strip's bytes, row after row
  std::uint16_t* runs = b.runs.data();
  // r rows of zeros above and below the picture's rows.
  std::fill(strip, strip + static_cast<size_t>(r) * kBlock, 0.0f);
  std::fill(strip + static_cast<size_t>(H + r) * kBlock, strip + rows * kBlock, 0.0f);
  const __m512 E = _mm512_set1_ps(f.E);
  const __m512i span = _mm512_set1_epi16(static_cast<short>(2 * r));
  const __m512i one = _mm512_set1_epi16(1);
  for (int s = s0; s < s1; ++s) {
    const int e0 = s * kBlock;
    const int width = std::min(kBlock, len - e0);
    const __mmask64 tail0 = TailMask(width), tail1 = TailMask(width - 64);
    // The strip in floats, and per element the count of equal rows just above each row.
    __m512i prev0 = _mm512_setzero_si512(), prev1 = _mm512_setzero_si512();
    __m512i run[4];
    for (int m = 0; m < 4; ++m) run[m] = _mm512_setzero_si512();
    for (int y = 0; y < H; ++y) {
      const BYTE* src = work + static_cast<size_t>(y) * len + e0;
      // Rows a screen apart do not stream through the prefetcher: ask for them ahead.
      _mm_prefetch(reinterpret_cast<const char*>(src + 8 * static_cast<size_t>(len)), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(src + 8 * static_cast<size_t>(len) + 64), _MM_HINT_T0);
      const __m512i b0 = _mm512_maskz_loadu_epi8(tail0, src), b1 = _mm512_maskz_loadu_epi8(tail1, src + 64);
      _mm512_storeu_si512(stripBytes + static_cast<size_t>(y) * kBlock, b0);
      _mm512_storeu_si512(stripBytes + static_cast<size_t>(y) * kBlock + 64, b1);
      float* d = strip + static_cast<size_t>(y + r) * kBlock;
      const __m128i parts[8] = {_mm512_extracti32x4_epi32(b0, 0), _mm512_extracti32x4_epi32(b0, 1),
                                _mm512_extracti32x4_epi32(b0, 2), _mm512_extracti32x4_epi32(b0, 3),
                                _mm512_extracti32x4_epi32(b1, 0), _mm512_extracti32x4_epi32(b1, 1),
                                _mm512_extracti32x4_epi32(b1, 2), _mm512_extracti32x4_epi32(b1, 3)};
      for (int m = 0; m < 8; ++m) _mm512_storeu_ps(d + 16 * m, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(parts[m])));
      const __mmask64 eq0 = y ? _mm512_cmpeq_epi8_mask(b0, prev0) : 0, eq1 = y ? _mm512_cmpeq_epi8_mask(b1, prev1) : 0;
      const __mmask32 eqs[4] = {static_cast<__mmask32>(eq0), static_cast<__mmask32>(eq0 >> 32),
                                static_cast<__mmask32>(eq1), static_cast<__mmask32>(eq1 >> 32)};
      std::uint16_t* runRow = runs + static_cast<size_t>(y) * kBlock;
      for (int m = 0; m < 4; ++m) {
        run[m] = _mm512_maskz_adds_epu16(eqs[m], run[m], one);
        _mm512_storeu_si512(runRow + 32 * m, run[m]);
      }
      prev0 = b0, prev1 = b1;
    }
    for (int y = 0; y < H; ++y) {
      __m512 a[8];
      const float* mid = strip + static_cast<size_t>(y + r) * kBlock;
      const __m512 kc = _mm512_set1_ps(f.Kf[r]);
      for (int m = 0; m < 8; ++m) a[m] = _mm512_mul_ps(_mm512_loadu_ps(mid + 16 * m), kc);
      for (int d = 1; d <= r; ++d) {
        const __m512 k = _mm512_set1_ps(f.Kf[r + d]);
        const float* lo = mid - static_cast<size_t>(d) * kBlock;
        const float* hi = mid + static_cast<size_t>(d) * kBlock;
        for (int m = 0; m < 8; ++m)
          a[m] = _mm512_fmadd_ps(_mm512_add_ps(_mm512_loadu_ps(lo + 16 * m), _mm512_loadu_ps(hi + 16 * m)), k, a[m]);
      }
      const bool clipped = y < r || y >= H - r;
      __mmask64 flat[2] = {0, 0};
      if (!clipped) {
        const std::uint16_t* runRow = runs + static_cast<size_t>(y + r) * kBlock;
        for (int m = 0; m < 4; ++m) {
          const __mmask64 k = _mm512_cmpge_epu16_mask(_mm512_loadu_si512(runRow + 32 * m), span);
          flat[m / 2] |= k << (32 * (m % 2));
        }
      }
      const __m512d w = _mm512_set1_pd(rowWeight[y]);
      const BYTE* centre = stripBytes + static_cast<size_t>(y) * kBlock;
      BYTE* o = destination + static_cast<size_t>(y) * len + e0;
      if (y + 8 < H) {
        _mm_prefetch(reinterpret_cast<const char*>(o + 8 * static_cast<size_t>(len)), _MM_HINT_ET0);
        _mm_prefetch(reinterpret_cast<const char*>(o + 8 * static_cast<size_t>(len) + 64), _MM_HINT_ET0);
      }
      for (int half = 0; half < 2; ++half) {
        const int eb = 64 * half;
        if (eb >= width) break;
        __m512i g[4];
        for (int q = 0; q < 4; ++q) {
          const __m512 acc = a[4 * half + q];
          g[q] = _mm512_cvttps_epi32(acc);
          if (eb + 16 * q >= width) continue;
          const float* at = strip + static_cast<size_t>(y) * kBlock + eb + 16 * q;
          if (clipped)
            g[q] = ExactGroup(at, kBlock, f, w, w, true);
          else if (Unsure(acc, E) & ~static_cast<__mmask16>(flat[half] >> (16 * q)))
            g[q] = ExactGroup(at, kBlock, f, w, w, false);
        }
        __m512i bytes = Pack64(g);
        const __mmask64 tail = half ? tail1 : tail0;
        if (flat[half])
          bytes = _mm512_mask_blend_epi8(flat[half], bytes, FlatBytes(f, _mm512_loadu_si512(centre + eb)));
        _mm512_mask_storeu_epi8(o + eb, tail, bytes);
      }
    }
  }
}

bool UseAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                          __builtin_cpu_supports("avx512vbmi");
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
#if defined(__x86_64__) && !defined(__clang__)
  // The fast loops fold the kernel around its centre.
  bool symmetric = true;
  for (int d = 1; d <= r; ++d) symmetric = symmetric && kernel[r - d] == kernel[r + d];
  const bool fast = UseAvx512() && 2 * r + 1 <= kMaxFastTaps && symmetric;
  FastKernel fastKernel;
  if (fast) MakeFastKernel(fastKernel, kernel, r);
  const size_t bytes = static_cast<size_t>(len) * height;
  const bool apart = destination + bytes <= source || source + bytes <= destination;
  // Writing rows while later source rows are still to be read needs separate buffers.
  const FusedFn fused = fast && apart ? FusedFor(r, channels, len) : nullptr;
  if (fused) {
    const std::vector<double> rowWeight = ClippedWeights(kernel, r, height);
    // Bands of rows per thread; each band computes r rows above and below it twice.
    const int bandRows = std::max(64, 8 * r);
    const int bands = (height + bandRows - 1) / bandRows;
    imaging::ParallelRows(bands, bandRows * (len * taps), [&](int b, int e) {
      fused(source, destination, height, len, fastKernel, weight.data(), rowWeight.data(), b * bandRows,
            std::min(height, e * bandRows));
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
#if defined(__x86_64__) && !defined(__clang__)
    if (fast) return HorizontalRowsFast(source, work, width, channels, fastKernel, weight.data(), b, e);
#endif
    HorizontalRows(source, work, width, channels, kernel, r, weight.data(), b, e);
  });
  const std::vector<double> rowWeight = ClippedWeights(kernel, r, height);
#if defined(__x86_64__) && !defined(__clang__)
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
