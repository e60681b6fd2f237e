#include "kalyra/renderer/LayerBlending.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ColorModels.h"
#include "kalyra/renderer/BlendModes.h"
#include "platform/core/VectorUnits.h"
#include "platform/gdiplus/Gdiplus.h"

#if PLATFORM_X86_VECTORS
#if !defined(__clang__)
// GCC 12 warns inside its own AVX-512 headers (their undefined-register idiom).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wpsabi"
#include <immintrin.h>
#endif

namespace {

struct AxisClip {
  long long layerStart, baseStart, layerEnd, baseEnd;
};

// One direction of the clipping. Spans and ends are signed: a layer lying wholly before the
// origin has a negative end and so no block, instead of wrapping round to the bitmap's size.
AxisClip ClipAxis(long long layerSize, long long baseSize, long long l, long long b, long long span) {
  AxisClip c{std::max(l, 0LL), std::max(b, 0LL), 0, 0};
  const long long spanL = l < 0 ? span + l : span;
  const long long spanB = b < 0 ? span + b : span;
  c.layerEnd = std::min(layerSize, c.layerStart + spanL);
  c.baseEnd = std::min(baseSize, c.baseStart + spanB);
  if (l < 0 && b < 0) {
    if (l > b) c.layerStart += l - b;
    if (b > l) c.baseStart += b - l;
  } else if (l < 0) {
    c.baseStart += -l;
  } else if (b < 0) {
    c.layerStart += -b;
  }
  return c;
}

}  // namespace

std::optional<BlendArea> ClipBlendArea(int layerWidth, int layerHeight, int baseWidth, int baseHeight, int layerX,
                                       int layerY, int baseX, int baseY, int width, int height) {
  const AxisClip x = ClipAxis(layerWidth, baseWidth, layerX, baseX, width);
  const AxisClip y = ClipAxis(layerHeight, baseHeight, layerY, baseY, height);
  if (x.layerEnd - x.layerStart <= 0 || y.layerEnd - y.layerStart <= 0 || x.baseEnd - x.baseStart <= 0 ||
      y.baseEnd - y.baseStart <= 0)
    return std::nullopt;
  BlendArea area;
  area.layerX = static_cast<int>(x.layerStart);
  area.layerY = static_cast<int>(y.layerStart);
  area.baseX = static_cast<int>(x.baseStart);
  area.baseY = static_cast<int>(y.baseStart);
  area.width = static_cast<int>(std::min(x.layerEnd - x.layerStart, x.baseEnd - x.baseStart));
  area.height = static_cast<int>(std::min(y.layerEnd - y.layerStart, y.baseEnd - y.baseStart));
  return area;
}

namespace {

// Soft light depends on two bytes only: its 64 K results are made once from the pixel rule (and
// three bytes more, so that a four-byte read at any entry stays inside).
const BYTE* SoftLightTable() {
  static const std::vector<BYTE> table = [] {
    std::vector<BYTE> t(256 * 256 + 3);
    for (int layer = 0; layer < 256; ++layer)
      for (int base = 0; base < 256; ++base) t[layer * 256 + base] = blend::SoftLight(layer, base);
    return t;
  }();
  return table.data();
}

// alpha / 255 and 1 minus it, the doubles blend::Mix works with, for every alpha byte.
struct AlphaFactors {
  double a[256], rest[256];
  AlphaFactors() {
    for (int v = 0; v < 256; ++v) {
      a[v] = v / 255.0;
      rest[v] = 1.0 - a[v];
    }
  }
};
const AlphaFactors kFactors;

// Normal mode, one pixel: blend::Mix's doubles with its divisions looked up.
inline void BlendNormalPixel(const BYTE* p, BYTE* q) {
  const int pa = p[3], qa = q[3];
  if (pa == 0 || qa == 0) {
    q[3] = 0;
    return;
  }
  for (int c = 0; c < 3; ++c) q[c] = static_cast<BYTE>(q[c] * kFactors.rest[pa] + p[c] * kFactors.a[pa]);
}

#if PLATFORM_X86_VECTORS
#define BLEND_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw")))

// Two pixels as doubles, channel by channel.
BLEND_AVX512 inline __m512d TwoPixels(__m128i bytes) { return _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(bytes)); }

// Eight pixels per step: every lane does Mix's multiplications and addition in Mix's order, so
// the bytes are Mix's (1 - a is the same double as the table's); the alpha lanes are worked too
// and then replaced.
BLEND_AVX512 void BlendNormalRowAvx512(const BYTE* __restrict layer, BYTE* __restrict base, int count) {
  const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7,
                                          7, 11, 11, 11, 11, 15, 15, 15, 15);
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  const __m512d one = _mm512_set1_pd(1.0);
  // Lanes of pixel pairs (0, 1), (2, 3), ... from eight factors.
  const __m512i pair[4] = {_mm512_setr_epi64(0, 0, 0, 0, 1, 1, 1, 1), _mm512_setr_epi64(2, 2, 2, 2, 3, 3, 3, 3),
                           _mm512_setr_epi64(4, 4, 4, 4, 5, 5, 5, 5), _mm512_setr_epi64(6, 6, 6, 6, 7, 7, 7, 7)};
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const BYTE* p = layer + 4 * i;
    BYTE* q = base + 4 * i;
    const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i qb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m512d a8 = _mm512_i32gather_pd(_mm256_srli_epi32(pb, 24), kFactors.a, 8);
    const __m512d rest8 = _mm512_sub_pd(one, a8);
    __m128i mixed[4];
    for (int k = 0; k < 4; ++k) {
      const __m128i pk = k < 2 ? _mm256_castsi256_si128(pb) : _mm256_extracti128_si256(pb, 1);
      const __m128i qk = k < 2 ? _mm256_castsi256_si128(qb) : _mm256_extracti128_si256(qb, 1);
      const __m128i pp = k % 2 ? _mm_srli_si128(pk, 8) : pk, qq = k % 2 ? _mm_srli_si128(qk, 8) : qk;
      const __m512d m = _mm512_add_pd(_mm512_mul_pd(TwoPixels(qq), _mm512_permutexvar_pd(pair[k], rest8)),
                                      _mm512_mul_pd(TwoPixels(pp), _mm512_permutexvar_pd(pair[k], a8)));
      mixed[k] = _mm256_cvtepi32_epi8(_mm512_cvttpd_epi32(m));
    }
    const __m256i mix = _mm256_setr_m128i(_mm_unpacklo_epi64(mixed[0], mixed[1]), _mm_unpacklo_epi64(mixed[2], mixed[3]));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i clear = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(pb, alphas), zero),
                                          _mm256_cmpeq_epi8(_mm256_shuffle_epi8(qb, alphas), zero));
    // Colour: the mix, or the base where clear; alpha: the base's, or 0 where clear.
    const __m256i keepColour = _mm256_blendv_epi8(mix, qb, clear);
    const __m256i alpha = _mm256_andnot_si256(clear, qb);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_blendv_epi8(alpha, keepColour, colour));
  }
  for (; i < count; ++i) BlendNormalPixel(layer + 4 * i, base + 4 * i);
}

// 1 / d to a few units in the last place: the estimate refined twice.
BLEND_AVX512 inline __m512d Reciprocal(__m512d d) {
  const __m512d two = _mm512_set1_pd(2.0);
  __m512d r = _mm512_rcp14_pd(d);
  r = _mm512_mul_pd(r, _mm512_fnmadd_pd(d, r, two));
  r = _mm512_mul_pd(r, _mm512_fnmadd_pd(d, r, two));
  return r;
}

// Lanes of v (a value about to be truncated) that lie so near a whole number that the exact
// formula might fall on the other side of it. Away from whole numbers, a result a few units in
// the last place off truncates as the exact one does.
BLEND_AVX512 inline __mmask8 InDoubt(__m512d v) {
  const __m512d frac = _mm512_sub_pd(v, _mm512_roundscale_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
  return _mm512_cmp_pd_mask(frac, _mm512_set1_pd(1e-9), _CMP_LT_OQ) |
         _mm512_cmp_pd_mask(frac, _mm512_set1_pd(1.0 - 1e-9), _CMP_GT_OQ);
}

BLEND_AVX512 inline __m512d Pd8(__m256i v) { return _mm512_cvtepi32_pd(v); }

// a / b: exactly, or through the reciprocal.
template <bool kExact>
BLEND_AVX512 inline __m512d Div(__m512d a, __m512d b) {
  return kExact ? _mm512_div_pd(a, b) : _mm512_mul_pd(a, Reciprocal(b));
}
template <bool kExact>
BLEND_AVX512 inline __m512d DivBy(__m512d a, double b) {
  return kExact ? _mm512_div_pd(a, _mm512_set1_pd(b)) : _mm512_mul_pd(a, _mm512_set1_pd(1.0 / b));
}

// The hue and saturation of RgbToHslInt before truncation (plus 0.5), from the channels' max
// and min: the scalar rule's operations in its order when exact.
struct HueSaturation {
  __m512d hue, saturation;
};
template <bool kExact>
BLEND_AVX512 inline HueSaturation HueSaturationBeforeTruncation(__m256i r, __m256i g, __m256i b, __m256i max,
                                                                __m256i min) {
  const __m512d half = _mm512_set1_pd(0.5), full = _mm512_set1_pd(255.0);
  const __m256i one = _mm256_set1_epi32(1), sum = _mm256_add_epi32(max, min);
  const __mmask8 grey = _mm256_cmpeq_epi32_mask(max, min);
  const __m256i delta = _mm256_mask_blend_epi32(grey, _mm256_sub_epi32(max, min), one);
  // (max + min) / 2 < 128 exactly when max + min < 256.
  const __mmask8 dark = _mm256_cmplt_epi32_mask(sum, _mm256_set1_epi32(256));
  __m256i denom = _mm256_mask_blend_epi32(dark, _mm256_sub_epi32(_mm256_set1_epi32(511), sum), sum);
  denom = _mm256_mask_blend_epi32(grey, denom, one);
  const __m512d deltaD = Pd8(delta);
  const __m512d s = Div<kExact>(_mm512_mul_pd(full, deltaD), Pd8(denom));
  const __mmask8 rMax = _mm256_cmpeq_epi32_mask(r, max);
  const __mmask8 gMax = static_cast<__mmask8>(~rMax & _mm256_cmpeq_epi32_mask(g, max));
  __m256i num = _mm256_sub_epi32(r, g);
  num = _mm256_mask_blend_epi32(gMax, num, _mm256_sub_epi32(b, r));
  num = _mm256_mask_blend_epi32(rMax, num, _mm256_sub_epi32(g, b));
  // 0 + x is x for the red sector (num is a whole number, never -0).
  const __m512d sector = _mm512_mask_blend_pd(
      rMax, _mm512_mask_blend_pd(gMax, _mm512_set1_pd(4.0), _mm512_set1_pd(2.0)), _mm512_setzero_pd());
  __m512d h = _mm512_mul_pd(_mm512_add_pd(sector, Div<kExact>(Pd8(num), deltaD)), _mm512_set1_pd(42.5));
  h = _mm512_mask_add_pd(h, _mm512_cmp_pd_mask(h, _mm512_setzero_pd(), _CMP_LT_OQ), h, full);
  h = _mm512_mask_sub_pd(h, _mm512_cmp_pd_mask(h, full, _CMP_GT_OQ), h, full);
  return {_mm512_add_pd(h, half), _mm512_add_pd(s, half)};
}

// One channel of the HSL to RGB rule (HslValueInt) before truncation, as value * 255 + 0.5.
template <bool kExact>
BLEND_AVX512 inline __m512d ChannelBeforeTruncation(__m512d m1, __m512d m2, __m512d hue) {
  const __m512d full = _mm512_set1_pd(255.0);
  hue = _mm512_mask_sub_pd(hue, _mm512_cmp_pd_mask(hue, full, _CMP_GT_OQ), hue, full);
  hue = _mm512_mask_add_pd(hue, _mm512_cmp_pd_mask(hue, _mm512_setzero_pd(), _CMP_LT_OQ), hue, full);
  const __mmask8 rising = _mm512_cmp_pd_mask(hue, _mm512_set1_pd(42.5), _CMP_LT_OQ);
  const __mmask8 top = _mm512_cmp_pd_mask(hue, _mm512_set1_pd(127.5), _CMP_LT_OQ);
  const __mmask8 falling = _mm512_cmp_pd_mask(hue, _mm512_set1_pd(170.0), _CMP_LT_OQ);
  const __m512d x = _mm512_mask_blend_pd(rising, _mm512_sub_pd(_mm512_set1_pd(170.0), hue), hue);
  const __m512d ramp = _mm512_add_pd(m1, DivBy<kExact>(_mm512_mul_pd(_mm512_sub_pd(m2, m1), x), 42.5));
  const __m512d value =
      _mm512_mask_blend_pd(rising, _mm512_mask_blend_pd(top, _mm512_mask_blend_pd(falling, m1, ramp), m2), ramp);
  return _mm512_add_pd(_mm512_mul_pd(value, full), _mm512_set1_pd(0.5));
}

// HslToRgbInt's red, green and blue before truncation, for pixels with saturation.
struct Rgb {
  __m512d r, g, b;
};
template <bool kExact>
BLEND_AVX512 inline Rgb RgbBeforeTruncation(__m256i hue, __m256i light, __m256i sat) {
  const __m512d full = _mm512_set1_pd(255.0);
  const __m512d h = Pd8(hue), l = Pd8(light), s = Pd8(sat);
  const __m512d m2dark = DivBy<kExact>(_mm512_mul_pd(l, _mm512_add_pd(s, full)), 65025.0);
  const __m512d m2light =
      DivBy<kExact>(_mm512_sub_pd(_mm512_add_pd(l, s), DivBy<kExact>(_mm512_mul_pd(l, s), 255.0)), 255.0);
  const __m512d m2 = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(l, _mm512_set1_pd(128), _CMP_LT_OQ), m2light, m2dark);
  const __m512d m1 = _mm512_sub_pd(DivBy<kExact>(l, 127.5), m2);
  const __m512d third = _mm512_set1_pd(85.0);
  return {ChannelBeforeTruncation<kExact>(m1, m2, _mm512_add_pd(h, third)), ChannelBeforeTruncation<kExact>(m1, m2, h),
          ChannelBeforeTruncation<kExact>(m1, m2, _mm512_sub_pd(h, third))};
}

// blend::Mix of eight base and colour bytes, lane by lane in its order.
BLEND_AVX512 inline __m256i MixChannel(__m256i baseChannel, __m256i colour, __m512d a, __m512d rest) {
  return _mm512_cvttpd_epi32(_mm512_add_pd(_mm512_mul_pd(Pd8(baseChannel), rest), _mm512_mul_pd(Pd8(colour), a)));
}

// Colour modes, eight pixels per step: the layer's hue and saturation and the base's lightness
// by the integer HSL rules, back to RGB, then mixed or replaced. Divisions become multiplications
// by reciprocals; a step where any result lies too near a whole number to be sure of its
// truncation is worked again with the exact divisions.
BLEND_AVX512 void BlendColorRowAvx512(BlendMode mode, const BYTE* layer, BYTE* base, int count) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const bool replace = mode == BlendMode::ColorReplace;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const BYTE* p = layer + 4 * i;
    BYTE* q = base + 4 * i;
    const __m256i pp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i qq = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i pa = _mm256_srli_epi32(pp, 24), qa = _mm256_srli_epi32(qq, 24);
    const __mmask8 active = static_cast<__mmask8>(~(_mm256_cmpeq_epi32_mask(pa, _mm256_setzero_si256()) |
                                                    _mm256_cmpeq_epi32_mask(qa, _mm256_setzero_si256())));
    // The layer's hue and saturation (RgbToHslInt), through reciprocals and, where a result is
    // in doubt, again exactly.
    const __m256i b = _mm256_and_si256(pp, byte), g = _mm256_and_si256(_mm256_srli_epi32(pp, 8), byte);
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(pp, 16), byte);
    const __m256i max = _mm256_max_epi32(r, _mm256_max_epi32(g, b)), min = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
    const __mmask8 grey = _mm256_cmpeq_epi32_mask(max, min);
    const __mmask8 coloured = static_cast<__mmask8>(active & ~grey);
    HueSaturation hs = HueSaturationBeforeTruncation<false>(r, g, b, max, min);
    if (coloured & InDoubt(hs.hue)) hs = HueSaturationBeforeTruncation<true>(r, g, b, max, min);
    const __m256i hue = _mm256_maskz_mov_epi32(static_cast<__mmask8>(~grey), _mm512_cvttpd_epi32(hs.hue));
    // The saturation needs no second pass: 255 delta / denom is a fraction with a denominator
    // of at most 510, so it lies either at least 1/1020 from a half or exactly on one, where the
    // exact quotient is a half that doubles hold and s + 0.5 is whole. A nudge far below 1/1020
    // and far above the reciprocals' error truncates both cases as the exact rule does.
    const __m256i sat = _mm256_maskz_mov_epi32(
        static_cast<__mmask8>(~grey), _mm512_cvttpd_epi32(_mm512_add_pd(hs.saturation, _mm512_set1_pd(1e-7))));
    // The base's lightness: (max + min) / 2 rounded half up.
    const __m256i qb = _mm256_and_si256(qq, byte), qg = _mm256_and_si256(_mm256_srli_epi32(qq, 8), byte);
    const __m256i qr = _mm256_and_si256(_mm256_srli_epi32(qq, 16), byte);
    const __m256i light = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_max_epi32(qr, _mm256_max_epi32(qg, qb)),
                                          _mm256_min_epi32(qr, _mm256_min_epi32(qg, qb))),
                         _mm256_set1_epi32(1)),
        1);
    // Back to RGB (HslToRgbInt), the same way.
    const __mmask8 chroma = static_cast<__mmask8>(active & ~_mm256_cmpeq_epi32_mask(sat, _mm256_setzero_si256()));
    Rgb v = RgbBeforeTruncation<false>(hue, light, sat);
    if (chroma & (InDoubt(v.r) | InDoubt(v.g) | InDoubt(v.b))) v = RgbBeforeTruncation<true>(hue, light, sat);
    const __m512d rv = v.r, gv = v.g, bv = v.b;
    const __mmask8 flat = static_cast<__mmask8>(~chroma);
    __m256i nr = _mm256_mask_blend_epi32(flat, _mm512_cvttpd_epi32(rv), light);
    __m256i ng = _mm256_mask_blend_epi32(flat, _mm512_cvttpd_epi32(gv), light);
    __m256i nb = _mm256_mask_blend_epi32(flat, _mm512_cvttpd_epi32(bv), light);
    __m256i alpha = qa;
    if (replace) {
      alpha = _mm256_min_epi32(pa, qa);
    } else {
      // Mix(base, colour, alpha / 255).
      // a = alpha / 255 and 1 - a, the doubles Mix takes.
      const __m512d a = _mm512_div_pd(Pd8(pa), _mm512_set1_pd(255.0)), rest = _mm512_sub_pd(_mm512_set1_pd(1.0), a);
      nr = MixChannel(qr, nr, a, rest), ng = MixChannel(qg, ng, a, rest), nb = MixChannel(qb, nb, a, rest);
    }
    const __m256i blended = _mm256_or_si256(_mm256_or_si256(nb, _mm256_slli_epi32(ng, 8)),
                                            _mm256_or_si256(_mm256_slli_epi32(nr, 16), _mm256_slli_epi32(alpha, 24)));
    // Pixels where either alpha is 0 keep their colour and lose their alpha.
    const __m256i cleared = _mm256_and_si256(qq, _mm256_set1_epi32(0x00FFFFFF));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_mask_blend_epi32(active, cleared, blended));
  }
  for (; i < count; ++i) blend::BlendPixel(mode, layer + 4 * i, base + 4 * i);
}

// Soft light, sixteen pixels per step: the table read by gathering, the alpha rules by masks.
BLEND_AVX512 void BlendSoftLightRowAvx512(const BYTE* table, const BYTE* layer, BYTE* base, int count) {
  const __m512i byte = _mm512_set1_epi32(0xFF);
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m512i p = _mm512_loadu_si512(layer + 4 * i), q = _mm512_loadu_si512(base + 4 * i);
    const __m512i pa = _mm512_srli_epi32(p, 24), qa = _mm512_srli_epi32(q, 24);
    const __mmask16 active = static_cast<__mmask16>(
        ~(_mm512_cmpeq_epi32_mask(pa, _mm512_setzero_si512()) | _mm512_cmpeq_epi32_mask(qa, _mm512_setzero_si512())));
    __m512i blended = _mm512_slli_epi32(_mm512_min_epi32(pa, qa), 24);
    for (int c = 0; c < 3; ++c) {
      const __m512i index =
          _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(_mm512_srli_epi32(p, 8 * c), byte), 8),
                          _mm512_and_si512(_mm512_srli_epi32(q, 8 * c), byte));
      const __m512i v = _mm512_and_si512(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), active, index, table, 1), byte);
      blended = _mm512_or_si512(blended, _mm512_slli_epi32(v, 8 * c));
    }
    // Pixels where either alpha is 0 keep their colour and lose their alpha.
    const __m512i cleared = _mm512_and_si512(q, _mm512_set1_epi32(0x00FFFFFF));
    _mm512_storeu_si512(base + 4 * i, _mm512_mask_blend_epi32(active, cleared, blended));
  }
  for (; i < count; ++i) {
    const BYTE* p = layer + 4 * i;
    BYTE* q = base + 4 * i;
    if (p[3] == 0 || q[3] == 0) {
      q[3] = 0;
      continue;
    }
    for (int c = 0; c < 3; ++c) q[c] = table[p[c] * 256 + q[c]];
    if (p[3] < q[3]) q[3] = p[3];
  }
}

bool BlendAvx512() { return platform::VectorUnitAllowed(platform::VectorUnit::kAvx512); }
#endif

void BlendNormalRow(const BYTE* __restrict layer, BYTE* __restrict base, int count) {
#if PLATFORM_X86_VECTORS
  if (BlendAvx512()) return BlendNormalRowAvx512(layer, base, count);
#endif
  for (int i = 0; i < count; ++i) BlendNormalPixel(layer + 4 * i, base + 4 * i);
}

// Colour modes: the hue and saturation of the layer with the lightness of the base, through
// the row forms of the HSL conversions, a block of pixels at a time.
void BlendColorRow(BlendMode mode, const BYTE* layer, BYTE* base, int count) {
#if PLATFORM_X86_VECTORS
  if (BlendAvx512()) return BlendColorRowAvx512(mode, layer, base, count);
#endif
  constexpr int kBlock = 256;
  BYTE lh[kBlock], ll[kBlock], ls[kBlock], bh[kBlock], bl[kBlock], bs[kBlock], mixed[4 * kBlock];
  for (int start = 0; start < count; start += kBlock) {
    const int n = std::min(kBlock, count - start);
    const BYTE* p = layer + 4 * static_cast<size_t>(start);
    BYTE* q = base + 4 * static_cast<size_t>(start);
    RgbToHslRow(p, n, lh, ll, ls);
    RgbToHslRow(q, n, bh, bl, bs);
    HslToRgbRow(lh, bl, ls, n, mixed);
    for (int i = 0; i < n; ++i, p += 4, q += 4) {
      using namespace blend;
      if (p[kA] == 0 || q[kA] == 0) {
        q[kA] = 0;
        continue;
      }
      const int r = mixed[4 * i + kR], g = mixed[4 * i + kG], b = mixed[4 * i + kB];
      if (mode == BlendMode::Color) {
        const double a = p[kA] / 255.0;
        q[kR] = Mix(q[kR], r, a);
        q[kG] = Mix(q[kG], g, a);
        q[kB] = Mix(q[kB], b, a);
      } else {
        q[kR] = static_cast<BYTE>(r);
        q[kG] = static_cast<BYTE>(g);
        q[kB] = static_cast<BYTE>(b);
        if (p[kA] < q[kA]) q[kA] = p[kA];
      }
    }
  }
}

void BlendSoftLightRow(const BYTE* layer, BYTE* base, int count) {
  const BYTE* table = SoftLightTable();
#if PLATFORM_X86_VECTORS
  if (BlendAvx512()) return BlendSoftLightRowAvx512(table, layer, base, count);
#endif
  for (int i = 0; i < count; ++i, layer += 4, base += 4) {
    using namespace blend;
    if (layer[kA] == 0 || base[kA] == 0) {
      base[kA] = 0;
      continue;
    }
    for (int c = kB; c <= kR; ++c) base[c] = table[layer[c] * 256 + base[c]];
    if (layer[kA] < base[kA]) base[kA] = layer[kA];
  }
}

// Each pixel's alpha byte set back to the original's, four pixels a step.
void RestoreAlpha(BYTE* row, const BYTE* original, int count) {
  using v4u = uint32_t __attribute__((vector_size(16)));
  const v4u colour = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    v4u r, o;
    std::memcpy(&r, row + 4 * i, 16);
    std::memcpy(&o, original + 4 * i, 16);
    r = (r & colour) | (o & ~colour);
    std::memcpy(row + 4 * i, &r, 16);
  }
  for (; i < count; ++i) row[i * 4 + 3] = original[i * 4 + 3];
}

}  // namespace

void BlendRow(BlendMode mode, const BYTE* layer, BYTE* base, int count) {
  switch (mode) {
    case BlendMode::Normal:
      BlendNormalRow(layer, base, count);
      break;
    case BlendMode::Color:
    case BlendMode::ColorReplace:
      BlendColorRow(mode, layer, base, count);
      break;
    case BlendMode::SoftLight:
      BlendSoftLightRow(layer, base, count);
      break;
  }
}

Gdiplus::Bitmap* BlendLayer(Gdiplus::Bitmap* layer, int layerX, int layerY, Gdiplus::Bitmap* base, int baseX, int baseY,
                            int width, int height, BlendMode mode, bool blockOnly, RECT* outRect) {
  if (!layer || !base) return nullptr;
  const int baseW = static_cast<int>(base->GetWidth()), baseH = static_cast<int>(base->GetHeight());
  const std::optional<BlendArea> area =
      ClipBlendArea(static_cast<int>(layer->GetWidth()), static_cast<int>(layer->GetHeight()), baseW, baseH, layerX,
                    layerY, baseX, baseY, width, height);
  if (!area) return nullptr;
  const int w = area->width, h = area->height;

  // Both bitmaps are read in place (one lock when they are one bitmap); the result is written
  // once: the block alone, or the base with the block's colour where the base is opaque.
  imaging::BitmapLock baseLock(base);
  std::optional<imaging::BitmapLock> layerLock;
  if (layer != base) layerLock.emplace(layer);
  if (!baseLock.ok() || (layerLock && !layerLock->ok())) return nullptr;
  const BYTE* layerBits = layerLock ? layerLock->bits() : baseLock.bits();
  const size_t layerStride = static_cast<size_t>(layerLock ? layerLock->stride() : baseLock.stride());
  const size_t baseStride = static_cast<size_t>(baseLock.stride());
  auto layerRow = [&](int j) { return layerBits + (area->layerY + j) * layerStride + area->layerX * 4; };
  auto baseRow = [&](int j) { return baseLock.bits() + (area->baseY + j) * baseStride + area->baseX * 4; };

  const int outW = blockOnly ? w : baseW, outH = blockOnly ? h : baseH;
  std::unique_ptr<Gdiplus::Bitmap> out(new Gdiplus::Bitmap(outW, outH, PixelFormat32bppARGB));
  if (static_cast<int>(out->GetWidth()) != outW || static_cast<int>(out->GetHeight()) != outH) return nullptr;
  imaging::BitmapLock outLock(out.get());
  if (!outLock.ok()) return nullptr;
  const size_t outStride = static_cast<size_t>(outLock.stride());
  if (blockOnly) {
    for (int j = 0; j < h; ++j) {
      BYTE* row = outLock.bits() + j * outStride;
      std::memcpy(row, baseRow(j), static_cast<size_t>(w) * 4);
      BlendRow(mode, layerRow(j), row, w);
    }
  } else {
    // Blending in the copy and putting the base's alpha back writes the block's colour where
    // the base is opaque: where it is clear, a blend changes nothing but the alpha. Row by row,
    // so that each row is copied, blended and mended while it is in the cache.
    for (int y = 0; y < baseH; ++y) {
      BYTE* row = outLock.bits() + y * outStride;
      std::memcpy(row, baseLock.bits() + y * baseStride, static_cast<size_t>(baseW) * 4);
      const int j = y - area->baseY;
      if (j < 0 || j >= h) continue;
      BYTE* block = row + area->baseX * 4;
      BlendRow(mode, layerRow(j), block, w);
      RestoreAlpha(block, baseRow(j), w);
    }
  }
  if (outRect) *outRect = RECT{area->layerX, area->layerY, area->layerX + w, area->layerY + h};
  return out.release();
}
