// What the AVX-512 passes and their fused form share: exact settling of unsure lanes, packing,
// buffers. Included only by the files of those passes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "foundation/imaging/GaussianBlurPasses.h"

#if PLATFORM_X86_VECTORS
#if !defined(__clang__)
// GCC 12 warns inside its own AVX-512 headers (their undefined-register idiom).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#pragma GCC diagnostic ignored "-Wpsabi"
#include <immintrin.h>

namespace gaussian::passes {

// Sixteen windows in double, tap by tap as defined; taps run over `stride` floats holding
// bytes (zeros beyond the image add +0 and change no sum), divided by their window weights
// where given.
IMAGING_AVX512 __m512i ExactGroup(const float* base, ptrdiff_t stride, const FastKernel& f, __m512d w0, __m512d w1,
                                  bool divide);
// Sixteen windows down the rows given per tap, as ExactGroup.
IMAGING_AVX512 __m512i ExactGroupRows(const float* const* taps, int offset, const FastKernel& f, __m512d w,
                                      bool divide);

// The groups of sixteen among elements eb..eb+63 of a stretch of `count` elements starting at
// element `origin` of a row of len that take their double sums: those with clipped windows at
// either end of the row, divided by their weights, and those with unsure lanes. `row` holds the
// stretch's floats from rC before it, zeros outside the row.
IMAGING_AVX512 inline void SettleRowGroups(__m512i* g, const float* row, int eb, int count, int origin, int len, int C,
                                           const FastKernel& f, const double* weight, std::uint64_t unsure) {
  const int rc = f.r * C;
  for (int q = 0; q < 4; ++q) {
    const int eg = eb + 16 * q, at = origin + eg;
    if (eg >= count) break;
    if (at < rc || at + 16 > len - rc)
      g[q] = ExactGroup(row + eg, C, f, _mm512_loadu_pd(weight + at), _mm512_loadu_pd(weight + at + 8), true);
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

constexpr int kBatch = 8;  // output rows per block sweep

// Kept by each thread for its next blur, whatever the radius.
struct FusedBuffers {
  LineVector<float> row;   // the source row in floats between zeros, its first element on a line
  LineVector<float> ring;  // 2r + kBatch rows of horizontal results, then a row of zeros
  LineVector<BYTE> bytes;  // the same rows as bytes
  LineVector<BYTE> runs;   // per element, the count of equal rows just above (saturating)
};
FusedBuffers& ThreadFusedBuffers();

// The fused passes of radius r in [first, last] for C channels (1 or 4); each range is
// instantiated in a file of its own.
template <int first, int last>
FusedFn FusedRadii(int r, int C);

}  // namespace gaussian::passes
#endif
