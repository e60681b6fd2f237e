#include "foundation/imaging/SelectiveBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ParallelRows.h"
#include "platform/core/VectorUnits.h"

#if PLATFORM_X86_VECTORS
#if !defined(__clang__)
// GCC 12 warns inside its own AVX-512 headers (their undefined-register idiom).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace selective {

std::vector<unsigned> BuildTaps(const double* weights, int n) {
  double fsum = 0;
  for (int i = 1 - n; i <= n - 1; ++i) fsum += weights[std::abs(i)];
  std::vector<unsigned> taps(n);
  for (int i = 0; i < n; ++i) taps[i] = static_cast<WORD>(weights[i] * (4096 / fsum));
  return taps;
}

int TapCount(double radius) {
  // Bounded so that the weights stay a small array; every tap is 0 long before this.
  if (!(radius + 1.0 >= 1.0)) return 1;
  return static_cast<int>(std::min(radius + 1.0, 100000.0));
}

}  // namespace selective

void BuildSelectiveKernel(double radius, double* weights, int n) {
  const double sd = radius / 3.329042969;
  const double c1 = 1 / std::sqrt(6.28314 * sd);
  const double c2 = -2 * sd * sd;
  for (int i = 0; i < n; ++i) weights[i] = c1 * std::exp(i * i / c2);
}

namespace {

using v16i = int __attribute__((vector_size(64)));
using v16u = unsigned __attribute__((vector_size(64)));
using v16b = unsigned char __attribute__((vector_size(16)));
using v16w = unsigned short __attribute__((vector_size(32)));

// Sixteen lanes from any address: planes hold them on no particular boundary.
template <class V, class T>
IMAGING_INLINE V LoadLanes(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Reach of the taps: offsets beyond the last non-zero tap add nothing to any sum.
int Reach(const std::vector<unsigned>& taps) {
  int reach = static_cast<int>(taps.size()) - 1;
  while (reach > 0 && taps[reach] == 0) --reach;
  return reach;
}

IMAGING_INLINE BYTE Quotient(unsigned sum, unsigned fact, int self) {
  // Low-alpha rows can make the quotient exceed 255; the clamp keeps it a colour.
  return fact ? static_cast<BYTE>(std::min(sum / fact, 255u)) : static_cast<BYTE>(self);
}

// Any layout, written as the filter is defined.
void GenericPass(const BYTE* source, BYTE* destination, int width, int height,
                 const std::vector<unsigned>& taps, int bpp, bool hasAlpha, int maximumDelta) {
  const int reach = Reach(taps);
  const int colours = hasAlpha ? bpp - 1 : bpp;
  const size_t stride = static_cast<size_t>(width) * bpp;
  auto tap = [&](int i) { return taps[std::abs(i)]; };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const BYTE* s = source + y * stride + static_cast<size_t>(x) * bpp;
      BYTE* d = destination + y * stride + static_cast<size_t>(x) * bpp;
      const BYTE alpha = hasAlpha ? s[bpp - 1] : 0;
      for (int c = 0; c < colours; ++c) {
        const int self = s[c];
        unsigned sum = 0, fact = 0;
        for (int j = -reach; j <= reach; ++j) {
          if (y + j < 0 || y + j >= height) continue;
          unsigned rowsum = 0, rowfact = 0;
          for (int i = -reach; i <= reach; ++i) {
            if (x + i < 0 || x + i >= width) continue;
            const BYTE* q = source + (y + j) * stride + static_cast<size_t>(x + i) * bpp;
            const int diff = self - q[c];
            if (diff < -maximumDelta || diff > maximumDelta) continue;
            const unsigned g = hasAlpha ? tap(i) * q[bpp - 1] : tap(i);
            rowsum += g * q[c];
            rowfact += g;
          }
          if (hasAlpha) {
            rowsum >>= 8;
            rowfact >>= 8;
          }
          sum += tap(j) * rowsum;
          fact += tap(j) * rowfact;
        }
        d[c] = Quotient(sum, fact, self);
      }
      if (hasAlpha) d[bpp - 1] = alpha;
    }
  }
}

// 4 bytes per pixel with alpha: planes padded with transparent pixels (which add nothing, as
// pixels outside the image add nothing), sixteen neighbouring pixels per vector.
struct Planes {
  int padded = 0;  // rows and columns of padding on every side
  int pw = 0;      // padded width, a multiple of 16 plus both paddings
  std::vector<BYTE> value[3];
  std::vector<WORD> weighted[3];  // alpha x value
  std::vector<BYTE> alpha;
};

IMAGING_CLONES
void FastRows(const Planes& pl, const std::vector<unsigned>& taps, int reach, int width,
              int maximumDelta, const BYTE* source, BYTE* destination, int y0, int y1) {
  const int P = pl.padded, pw = pl.pw;
  const v16i lo = v16i{} - maximumDelta, hi = v16i{} + maximumDelta;
  for (int y = y0; y < y1; ++y) {
    for (int x = 0; x < width; x += 16) {
      const size_t centre = static_cast<size_t>(y + P) * pw + x + P;
      v16i self[3];
      v16u sum[3] = {}, fact[3] = {};
      for (int c = 0; c < 3; ++c)
        self[c] = __builtin_convertvector(LoadLanes<v16b>(&pl.value[c][centre]), v16i);
      for (int j = -reach; j <= reach; ++j) {
        v16u rowsum[3] = {}, rowfact[3] = {};
        const size_t rowBase = centre + static_cast<std::ptrdiff_t>(j) * pw;
        for (int i = -reach; i <= reach; ++i) {
          const size_t at = rowBase + i;
          const unsigned t = taps[std::abs(i)];
          const v16u g = __builtin_convertvector(LoadLanes<v16b>(&pl.alpha[at]), v16u) * t;
          for (int c = 0; c < 3; ++c) {
            const v16i q = __builtin_convertvector(LoadLanes<v16b>(&pl.value[c][at]), v16i);
            const v16i diff = self[c] - q;
            const v16u keep = (v16u)((diff >= lo) & (diff <= hi));
            const v16u aq = __builtin_convertvector(LoadLanes<v16w>(&pl.weighted[c][at]), v16u);
            rowsum[c] += (aq * t) & keep;
            rowfact[c] += g & keep;
          }
        }
        const unsigned tj = taps[std::abs(j)];
        for (int c = 0; c < 3; ++c) {
          sum[c] += (rowsum[c] >> 8) * tj;
          fact[c] += (rowfact[c] >> 8) * tj;
        }
      }
      const int lanes = std::min(16, width - x);
      for (int l = 0; l < lanes; ++l) {
        const size_t p = (static_cast<size_t>(y) * width + x + l) * 4;
        for (int c = 0; c < 3; ++c) destination[p + c] = Quotient(sum[c][l], fact[c][l], self[c][l]);
        destination[p + 3] = source[p + 3];
      }
    }
  }
}

#if PLATFORM_X86_VECTORS
// The same rows with AVX-512 instructions picked by hand: sixteen pixels per register, the
// neighbour test as a mask. Integer arithmetic, so the result is the same as FastRows'.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void Avx512Rows(
    const Planes& pl, const std::vector<unsigned>& taps, int reach, int width, int maximumDelta,
    const BYTE* source, BYTE* destination, int y0, int y1) {
  const int P = pl.padded, pw = pl.pw;
  const __m512i delta = _mm512_set1_epi32(maximumDelta);
  for (int y = y0; y < y1; ++y) {
    for (int x = 0; x < width; x += 16) {
      const size_t centre = static_cast<size_t>(y + P) * pw + x + P;
      __m512i self[3], sum[3], fact[3];
      for (int c = 0; c < 3; ++c) {
        self[c] = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&pl.value[c][centre])));
        sum[c] = fact[c] = _mm512_setzero_si512();
      }
      for (int j = -reach; j <= reach; ++j) {
        __m512i rowsum[3], rowfact[3];
        for (int c = 0; c < 3; ++c) rowsum[c] = rowfact[c] = _mm512_setzero_si512();
        const size_t rowBase = centre + static_cast<std::ptrdiff_t>(j) * pw;
        for (int i = -reach; i <= reach; ++i) {
          const size_t at = rowBase + i;
          const __m512i t = _mm512_set1_epi32(static_cast<int>(taps[std::abs(i)]));
          const __m512i a = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&pl.alpha[at])));
          const __m512i g = _mm512_mullo_epi32(a, t);
          for (int c = 0; c < 3; ++c) {
            const __m512i q = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&pl.value[c][at])));
            const __mmask16 keep = _mm512_cmple_epi32_mask(_mm512_abs_epi32(_mm512_sub_epi32(self[c], q)), delta);
            const __m512i aq = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&pl.weighted[c][at])));
            rowsum[c] = _mm512_mask_add_epi32(rowsum[c], keep, rowsum[c], _mm512_mullo_epi32(aq, t));
            rowfact[c] = _mm512_mask_add_epi32(rowfact[c], keep, rowfact[c], g);
          }
        }
        const __m512i tj = _mm512_set1_epi32(static_cast<int>(taps[std::abs(j)]));
        for (int c = 0; c < 3; ++c) {
          sum[c] = _mm512_add_epi32(sum[c], _mm512_mullo_epi32(_mm512_srli_epi32(rowsum[c], 8), tj));
          fact[c] = _mm512_add_epi32(fact[c], _mm512_mullo_epi32(_mm512_srli_epi32(rowfact[c], 8), tj));
        }
      }
      // sum / fact through doubles: both below 2^32, so the truncated quotient is exact.
      alignas(64) int quotient[3][16];
      for (int c = 0; c < 3; ++c) {
        const __m256i lo = _mm512_cvttpd_epu32(_mm512_div_pd(
            _mm512_cvtepu32_pd(_mm512_castsi512_si256(sum[c])), _mm512_cvtepu32_pd(_mm512_castsi512_si256(fact[c]))));
        const __m256i hi = _mm512_cvttpd_epu32(_mm512_div_pd(
            _mm512_cvtepu32_pd(_mm512_extracti64x4_epi64(sum[c], 1)),
            _mm512_cvtepu32_pd(_mm512_extracti64x4_epi64(fact[c], 1))));
        __m512i q = _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
        q = _mm512_min_epu32(q, _mm512_set1_epi32(255));  // low-alpha rows can overshoot
        q = _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(fact[c], _mm512_setzero_si512()), q, self[c]);
        _mm512_store_si512(quotient[c], q);
      }
      const int lanes = std::min(16, width - x);
      for (int l = 0; l < lanes; ++l) {
        const size_t p = (static_cast<size_t>(y) * width + x + l) * 4;
        for (int c = 0; c < 3; ++c) destination[p + c] = static_cast<BYTE>(quotient[c][l]);
        destination[p + 3] = source[p + 3];
      }
    }
  }
}

// Opaque pictures (the photos the wizard smooths): every alpha is 255, so a neighbour's weight
// is its tap alone and the alpha products are 255 times the plain sums. Values as 16-bit words,
// thirty-two pixels per register; the padding holds a word no test keeps. The weighted sums go
// through multiply-add pairs of (value, 0) and (0, value), even and odd pixels apart.
struct OpaquePlanes {
  int padded = 0;
  int pw = 0;  // a multiple of 32 plus both paddings
  WORD* value[3] = {};  // every word written once: the padding, then the picture
};

// The planes' words, kept by each thread from one picture to the next: a new buffer of this size
// each time would come as fresh pages from the system, each one faulted in and cleared.
WORD* PlaneWords(size_t count) {
  thread_local std::unique_ptr<WORD[]> words;
  thread_local size_t capacity = 0;
  if (count > capacity) {
    words.reset();
    words.reset(new WORD[count]);
    capacity = count;
  }
  return words.get();
}

constexpr WORD kNeverKept = 0x8000;

#define OPAQUE_TARGET __attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline
OPAQUE_TARGET __m512i LoadWords(const WORD* p) { return _mm512_loadu_si512(p); }
// (255 s) >> 8, as the alpha-weighted sums give it.
OPAQUE_TARGET __m512i Scaled255(__m512i s) { return _mm512_srli_epi32(_mm512_sub_epi32(_mm512_slli_epi32(s, 8), s), 8); }
// The same on words, for the kept taps' sums (at most 4096): (255 f) >> 8 = f - ceil(f / 256).
OPAQUE_TARGET __m512i Scaled255Words(__m512i f) {
  return _mm512_sub_epi16(f, _mm512_srli_epi16(_mm512_add_epi16(f, _mm512_set1_epi16(255)), 8));
}

OPAQUE_TARGET __m512i MulAddPlain(__m512i acc, __m512i a, __m512i b) { return _mm512_add_epi32(acc, _mm512_madd_epi16(a, b)); }
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vnni"), always_inline)) inline __m512i MulAddFused(__m512i acc, __m512i a,
                                                                                                          __m512i b) {
  return _mm512_dpwssd_epi32(acc, a, b);
}

// The rows twice: with AVX-512's multiply-adds, and with VNNI's fused ones (one instruction less
// per tap, the same sums).
#define OPAQUE_ROWS_NAME Avx512OpaqueRows
#define OPAQUE_ROWS_TARGET "avx512f,avx512bw,avx512vl"
#define OPAQUE_MUL_ADD MulAddPlain
#include "foundation/imaging/SelectiveBlurOpaqueRows.inc"
#undef OPAQUE_ROWS_NAME
#undef OPAQUE_ROWS_TARGET
#undef OPAQUE_MUL_ADD
#define OPAQUE_ROWS_NAME VnniOpaqueRows
#define OPAQUE_ROWS_TARGET "avx512f,avx512bw,avx512vl,avx512vnni"
#define OPAQUE_MUL_ADD MulAddFused
#include "foundation/imaging/SelectiveBlurOpaqueRows.inc"
#undef OPAQUE_ROWS_NAME
#undef OPAQUE_ROWS_TARGET
#undef OPAQUE_MUL_ADD

// Whether every alpha byte is 255: the pixels ANDed sixteen at a time, without early exit.
__attribute__((target("avx512f,avx512bw,avx512vl"))) bool AllOpaque(const BYTE* pixels, size_t count) {
  __m512i all = _mm512_set1_epi32(-1);
  size_t p = 0;
  for (; p + 16 <= count; p += 16) all = _mm512_and_si512(all, _mm512_loadu_si512(pixels + 4 * p));
  BYTE opaque = 255;
  for (; p < count; ++p) opaque &= pixels[4 * p + 3];
  const __mmask16 clear = _mm512_cmplt_epu32_mask(all, _mm512_set1_epi32(static_cast<int>(0xFF000000u)));
  return opaque == 255 && clear == 0;
}

// One row's blue, green and red bytes as words in three planes, sixteen pixels a step.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void SplitChannels(const BYTE* __restrict pixels, int width,
                                                                        WORD* __restrict b, WORD* __restrict g,
                                                                        WORD* __restrict r) {
  const __m512i byte = _mm512_set1_epi32(0xFF);
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m512i p = _mm512_loadu_si512(pixels + 4 * x);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(b + x), _mm512_cvtepi32_epi16(_mm512_and_si512(p, byte)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(g + x),
                        _mm512_cvtepi32_epi16(_mm512_and_si512(_mm512_srli_epi32(p, 8), byte)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r + x),
                        _mm512_cvtepi32_epi16(_mm512_and_si512(_mm512_srli_epi32(p, 16), byte)));
  }
  for (; x < width; ++x) {
    b[x] = pixels[x * 4];
    g[x] = pixels[x * 4 + 1];
    r[x] = pixels[x * 4 + 2];
  }
}

// Whether the opaque rows apply: a processor with AVX-512, every alpha 255, and a delta inside
// the range the word test covers. They write the result into alsoInto too when it is given.
bool OpaquePass(const BYTE* source, BYTE* destination, int width, int height,
                const std::vector<unsigned>& taps, int maximumDelta, BYTE* alsoInto) {
  if (!platform::VectorUnitAllowed(platform::VectorUnit::kAvx512) || maximumDelta < 0) return false;
  if (!AllOpaque(source, static_cast<size_t>(width) * height)) return false;
  maximumDelta = std::min(maximumDelta, 255);  // every difference of two bytes is within 255
  const int reach = Reach(taps);
  OpaquePlanes pl;
  pl.padded = reach;
  pl.pw = (width + 31) / 32 * 32 + 2 * reach;
  const size_t ph = static_cast<size_t>(height) + 2 * reach;
  const size_t pw = static_cast<size_t>(pl.pw), padding = static_cast<size_t>(reach);
  WORD* words = PlaneWords(3 * ph * pw);
  for (int c = 0; c < 3; ++c) {
    pl.value[c] = words + c * ph * pw;
    WORD* plane = pl.value[c];
    std::fill_n(plane, padding * pw + padding, kNeverKept);
    for (int y = 0; y < height; ++y) {
      // This row's right padding and the next row's left one.
      WORD* end = plane + (y + padding) * pw + padding + width;
      std::fill_n(end, pw - width, kNeverKept);
    }
    std::fill_n(plane + (height + padding) * pw, padding * pw, kNeverKept);
  }
  for (int y = 0; y < height; ++y) {
    const size_t at = (y + padding) * pw + padding;
    SplitChannels(source + static_cast<size_t>(y) * width * 4, width, pl.value[0] + at, pl.value[1] + at,
                  pl.value[2] + at);
  }
  const double side = 2.0 * reach + 1;
  // The fused rows only under the widest ceiling, so that a lower one still runs the plain rows.
  const bool fused = platform::VectorUnitAllowed(platform::VectorUnit::kAvx512Vbmi) && __builtin_cpu_supports("avx512vnni");
  imaging::ParallelRows(height, width * side * side, [&](int b, int e) {
    if (fused) return VnniOpaqueRows(pl, taps, reach, width, maximumDelta, destination, alsoInto, b, e);
    Avx512OpaqueRows(pl, taps, reach, width, maximumDelta, destination, alsoInto, b, e);
  });
  return true;
}

#endif

// Whether alsoInto received the result as well (only the opaque rows write it).
bool FastPass(const BYTE* source, BYTE* destination, int width, int height,
              const std::vector<unsigned>& taps, int maximumDelta, BYTE* alsoInto) {
#if PLATFORM_X86_VECTORS
  if (OpaquePass(source, destination, width, height, taps, maximumDelta, alsoInto)) return true;
#else
  (void)alsoInto;
#endif
  const int reach = Reach(taps);
  Planes pl;
  pl.padded = reach;
  pl.pw = (width + 15) / 16 * 16 + 2 * reach;
  const size_t ph = static_cast<size_t>(height) + 2 * reach;
  const size_t size = ph * pl.pw;
  for (int c = 0; c < 3; ++c) {
    pl.value[c].assign(size, 0);
    pl.weighted[c].assign(size, 0);
  }
  pl.alpha.assign(size, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const BYTE* s = source + (static_cast<size_t>(y) * width + x) * 4;
      const size_t at = static_cast<size_t>(y + reach) * pl.pw + x + reach;
      pl.alpha[at] = s[3];
      for (int c = 0; c < 3; ++c) {
        pl.value[c][at] = s[c];
        pl.weighted[c][at] = static_cast<WORD>(s[c] * s[3]);
      }
    }
  }
  const double side = 2.0 * reach + 1;
  const bool avx512 = platform::VectorUnitAllowed(platform::VectorUnit::kAvx512);
  imaging::ParallelRows(height, width * side * side * 3, [&](int b, int e) {
#if PLATFORM_X86_VECTORS
    if (avx512) return Avx512Rows(pl, taps, reach, width, maximumDelta, source, destination, b, e);
#endif
    FastRows(pl, taps, reach, width, maximumDelta, source, destination, b, e);
  });
  return false;
}

// The pass, saying whether alsoInto received the result as well.
bool Pass(const BYTE* source, BYTE* destination, int width, int height, const double* weights, int n,
          int bytesPerPixel, bool hasAlpha, int maximumDelta, BYTE* alsoInto) {
  if (width <= 0 || height <= 0 || n < 1 || bytesPerPixel < 1) return false;
  const std::vector<unsigned> taps = selective::BuildTaps(weights, n);
  // The filter reads only the source; a caller passing one buffer twice gets the same result.
  std::vector<BYTE> copy;
  if (source == destination) {
    copy.assign(source, source + static_cast<size_t>(width) * height * bytesPerPixel);
    source = copy.data();
  }
  if (bytesPerPixel == 4 && hasAlpha) return FastPass(source, destination, width, height, taps, maximumDelta, alsoInto);
  GenericPass(source, destination, width, height, taps, bytesPerPixel, hasAlpha, maximumDelta);
  return false;
}

}  // namespace

void SelectiveBlurPass(const BYTE* source, BYTE* destination, int width, int height,
                       const double* weights, int n, int bytesPerPixel, bool hasAlpha,
                       int maximumDelta) {
  Pass(source, destination, width, height, weights, n, bytesPerPixel, hasAlpha, maximumDelta, nullptr);
}

namespace selective {
void Blur(BYTE* destination, BYTE* source, int width, int height, double radius,
          int maximumDelta) {
  if (width <= 0 || height <= 0) return;
  const int n = TapCount(radius);
  std::vector<double> weights(n);
  BuildSelectiveKernel(radius, weights.data(), n);
  // The opaque rows write the source as they go (it is read only before them), saving a pass.
  if (!Pass(source, destination, width, height, weights.data(), n, 4, true, maximumDelta, source))
    std::memcpy(source, destination, static_cast<size_t>(width) * height * 4);
}
}  // namespace selective

void SelectiveGaussianBlur(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source, double radius,
                           int maximumDelta) {
  // The pair hands over the source's own locked pixels (a copy only when both are one bitmap),
  // which the filter overwrites with its result.
  imaging::WithPixelPair(destination, source, [&](BYTE* d, const BYTE* s, int w, int h) {
    selective::Blur(d, const_cast<BYTE*>(s), w, h, radius, maximumDelta);
  });
}
