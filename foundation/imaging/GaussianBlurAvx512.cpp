// The AVX-512 passes, and the choice of fused passes for small radii.
#include "foundation/imaging/GaussianBlurAvx512.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if PLATFORM_X86_VECTORS
#include <unistd.h>

namespace gaussian::passes {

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
IMAGING_AVX512 __attribute__((noinline)) __m512i ExactGroup(const float* base, ptrdiff_t stride, const FastKernel& f,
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

// Sixteen windows down the rows given per tap, as ExactGroup.
IMAGING_AVX512 __attribute__((noinline)) __m512i ExactGroupRows(const float* const* taps, int offset, const FastKernel& f, __m512d w,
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

FusedBuffers& ThreadFusedBuffers() {
  thread_local FusedBuffers buffers;
  return buffers;
}

namespace {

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
        SettleRowGroups(g, row, eb, len, 0, len, C, f, weight, unsure);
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

}  // namespace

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

namespace {

// Bytes of the ring of horizontal rows the fused passes keep for bands of `count` elements.
size_t FusedRingBytes(int r, int count) {
  const size_t S = (static_cast<size_t>(count) + kBlock - 1) / kBlock * kBlock;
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

}  // namespace

// The fused passes for radius 1..30 and one or four channels; null for others. The ranges are
// those of the GaussianBlurFused*.cpp files.
FusedFn FusedFor(int r, int C) {
#if GAUSSIAN_FUSED
  if (r < 1) return nullptr;
  if (r <= 5) return FusedRadii<1, 5>(r, C);
  if (r <= 10) return FusedRadii<6, 10>(r, C);
  if (r <= 15) return FusedRadii<11, 15>(r, C);
  if (r <= 20) return FusedRadii<16, 20>(r, C);
  if (r <= 25) return FusedRadii<21, 25>(r, C);
  if (r <= 30) return FusedRadii<26, 30>(r, C);
#endif
  (void)r, (void)C;
  return nullptr;
}

namespace {
int bandWidthForTests = 0;
}  // namespace

ScopedFusedBandWidth::ScopedFusedBandWidth(int width) : previous_(bandWidthForTests) { bandWidthForTests = width; }
ScopedFusedBandWidth::~ScopedFusedBandWidth() { bandWidthForTests = previous_; }

int FusedBandWidth(int r, int len) {
  if (bandWidthForTests > 0) return std::min(len, bandWidthForTests);
  // Half the cache for the ring leaves room for the rows read and written around it.
  const size_t budget = SecondLevelCache() / 2;
  const size_t whole = FusedRingBytes(r, len);
  if (whole <= budget) return len;
  // Equal bands, each a whole number of blocks.
  const int bands = static_cast<int>((whole + budget - 1) / budget);
  const int width = ((len + bands - 1) / bands + kBlock - 1) / kBlock * kBlock;
  return std::min(len, std::max(width, kBlock));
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

}  // namespace gaussian::passes
#endif
