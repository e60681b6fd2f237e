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

std::optional<BlendArea> ClipBlendArea(SIZE layerSize, SIZE baseSize, const BlendArea& wanted) {
  const AxisClip x = ClipAxis(layerSize.cx, baseSize.cx, wanted.layerX, wanted.baseX, wanted.width);
  const AxisClip y = ClipAxis(layerSize.cy, baseSize.cy, wanted.layerY, wanted.baseY, wanted.height);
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

// Eight pixels: every lane does Mix's multiplications and addition in Mix's order, so the bytes
// are Mix's (1 - a is the same double as the table's); the alpha lanes are worked too and then
// replaced. With keepAlpha every pixel keeps the base's alpha (and the cleared ones their colour).
BLEND_AVX512 inline void BlendNormal8(const BYTE* p, BYTE* q, bool keepAlpha) {
  const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7,
                                          7, 11, 11, 11, 11, 15, 15, 15, 15);
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  const __m512d one = _mm512_set1_pd(1.0);
  // Lanes of pixel pairs (0, 1), (2, 3), ... from eight factors.
  const __m512i pair[4] = {_mm512_setr_epi64(0, 0, 0, 0, 1, 1, 1, 1), _mm512_setr_epi64(2, 2, 2, 2, 3, 3, 3, 3),
                           _mm512_setr_epi64(4, 4, 4, 4, 5, 5, 5, 5), _mm512_setr_epi64(6, 6, 6, 6, 7, 7, 7, 7)};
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
  const __m256i alpha = keepAlpha ? qb : _mm256_andnot_si256(clear, qb);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_blendv_epi8(alpha, keepColour, colour));
}

// Mix(base, colour, alpha / 255) of 32 channel words in whole numbers: with N = base (255 -
// alpha) + colour alpha, Mix's exact value is N / 255, and its doubles truncate to the quotient
// whenever the division leaves a remainder (the fraction is then at least 1 / 255, far beyond
// their error). Where it divides exactly with alpha neither 0 nor 255 they may fall one short.
BLEND_AVX512 inline __m512i MixWords(__m512i base, __m512i colour, __m512i alpha) {
  return _mm512_add_epi16(_mm512_mullo_epi16(base, _mm512_sub_epi16(_mm512_set1_epi16(255), alpha)),
                          _mm512_mullo_epi16(colour, alpha));
}

// N / 255 truncated, for N up to 65535.
BLEND_AVX512 inline __m512i Quotients(__m512i n) {
  return _mm512_srli_epi16(_mm512_mulhi_epu16(n, _mm512_set1_epi16(static_cast<short>(32897))), 7);
}

// The words N that 255 divides, among `lanes`: 65279 is 255's inverse modulo 2^16, so the
// product is N / 255 (at most 257) for them and above 257 for every other word.
BLEND_AVX512 inline __mmask32 ExactWords(__mmask32 lanes, __m512i n) {
  return _mm512_mask_cmple_epu16_mask(lanes, _mm512_mullo_epi16(n, _mm512_set1_epi16(static_cast<short>(65279))),
                                      _mm512_set1_epi16(257));
}

// Where Mix's doubles may fall one short of an exact N / 255, by alpha: bit a / 32 of word a %
// 32 when some byte mixed with itself does, bit 8 + a / 32 when some other exact pair does (those
// pairs differ by a multiple of 255 / gcd(a, 255)). Alphas 0 and 255 never do. Under the other
// alphas such lanes need no redoing.
BLEND_AVX512 __m512i MixShortfalls() {
  static const std::vector<uint16_t> words = [] {
    std::vector<uint16_t> w(32);
    for (int a = 1; a < 255; ++a) {
      const double f = a / 255.0;
      bool self = false, other = false;
      int step = 255;
      for (int d : {3, 5, 17})
        if (a % d == 0) step /= d;
      for (int b = 0; b < 256; ++b)
        for (int c = b % step; c < 256; c += step) {
          const bool shortfall = blend::Mix(b, c, f) != (b * (255 - a) + c * a) / 255;
          (b == c ? self : other) |= shortfall;
        }
      if (self) w[a % 32] |= static_cast<uint16_t>(1u << (a / 32));
      if (other) w[a % 32] |= static_cast<uint16_t>(1u << (8 + a / 32));
    }
    return w;
  }();
  __m512i v;
  std::memcpy(&v, words.data(), sizeof v);
  return v;
}

// Which 16-bit words of a block's steps Mix's own doubles decide: bit w of flags[k] for word w of
// step k's sixteen pixels. The vector stores leave those words alone and they are written at the
// block's end, one at a time in Mix's doubles (they are few; gathers and scatters cost more).
struct MixRedo {
  static constexpr int kBlock = 256;
  uint32_t flags[kBlock / 16];
};

// The words flagged in `redo` of the block of `count` pixels at `out` (from `source`, the same
// row or one apart, and the colours, with alpha from `layer`): word 2k holds pixel k's blue and
// green, word 2k + 1 its red and alpha. Where either alpha is 0 the pixel keeps its colour and
// loses its alpha (or keeps it too).
BLEND_AVX512 void RedoMixes(const BYTE* layer, const BYTE* source, const BYTE* colours, BYTE* out, int count,
                            const MixRedo& redo, bool keepAlpha) {
  for (int k = 0; k < (count + 15) / 16; ++k)
    for (uint32_t bits = redo.flags[k]; bits != 0; bits &= bits - 1) {
      const int word = __builtin_ctz(bits), at = 4 * (16 * k + word / 2);
      const BYTE* q = source + at;
      BYTE* to = out + at;
      const bool active = layer[at + 3] != 0 && q[3] != 0;
      const double a = kFactors.a[layer[at + 3]];
      if (word % 2 == 0) {
        to[0] = active ? blend::Mix(q[0], colours[at], a) : q[0];
        to[1] = active ? blend::Mix(q[1], colours[at + 1], a) : q[1];
      } else {
        to[2] = active ? blend::Mix(q[2], colours[at + 2], a) : q[2];
        to[3] = active || keepAlpha ? q[3] : 0;
      }
    }
}

// The same for the colour modes, by pixel: the vector stores write every pixel, and those with
// a flagged word are listed with their base pixels and mixed again whole at the block's end, in
// Mix's doubles sixteen at a time. There a word redone alone costs more than a vector step, and
// most blocks have several; in normal mode the words one by one stay the cheaper.
struct PixelRedo {
  static constexpr int kBlock = MixRedo::kBlock;
  alignas(64) uint32_t bases[kBlock];
  alignas(64) uint32_t flagged[kBlock + 16];  // places in the block; a whole vector is stored past the last

  // Step k's sixteen base pixels q and their flagged words (as Mix16 gives them): word 2j holds
  // pixel j's blue and green, word 2j + 1 its red and alpha. Gives the count of pixels listed,
  // `count` before (kept by the caller, where it stays in a register).
  BLEND_AVX512 int Add(int k, __m512i q, __mmask32 words, int count) {
    _mm512_store_si512(bases + 16 * k, q);
    const __m512i wordLanes = _mm512_movm_epi16(words);
    const __mmask16 pixels = _mm512_test_epi32_mask(wordLanes, wordLanes);
    const __m512i places = _mm512_add_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                            _mm512_set1_epi32(16 * k));
    _mm512_storeu_si512(flagged + count, _mm512_maskz_compress_epi32(pixels, places));
    return count + __builtin_popcount(pixels);
  }

  // The `count` listed pixels of the block at `out`, from their base pixels, the colours (32-bit
  // pixels, by place) and the layer's alphas. Where either alpha is 0 the pixel keeps its colour
  // and loses its alpha (or keeps it too).
  BLEND_AVX512 void Run(const BYTE* layer, const void* colours, BYTE* out, int count, bool keepAlpha) const {
    const __m512i byte = _mm512_set1_epi32(0xFF), colour = _mm512_set1_epi32(0x00FFFFFF), zero = _mm512_setzero_si512();
    for (int j = 0; j < count; j += 16) {
      const __mmask16 lanes = count - j >= 16 ? __mmask16(0xFFFF) : static_cast<__mmask16>((1u << (count - j)) - 1);
      const __m512i at = _mm512_maskz_loadu_epi32(lanes, flagged + j);
      const __m512i q = _mm512_mask_i32gather_epi32(zero, lanes, at, bases, 4);
      const __m512i c = _mm512_mask_i32gather_epi32(zero, lanes, at, colours, 4);
      const __m512i alpha = _mm512_srli_epi32(_mm512_mask_i32gather_epi32(zero, lanes, at, layer, 4), 24);
      // Each channel in two halves of eight doubles: Mix's operations in Mix's order.
      __m256i channels[3][2];
      for (int h = 0; h < 2; ++h) {
        const __m512d a = _mm512_i32gather_pd(Half(alpha, h), kFactors.a, 8);
        const __m512d rest = _mm512_sub_pd(_mm512_set1_pd(1.0), a);
        for (int ch = 0; ch < 3; ++ch) {
          const __m512d qc = _mm512_cvtepi32_pd(Half(_mm512_and_si512(_mm512_srli_epi32(q, 8 * ch), byte), h));
          const __m512d cc = _mm512_cvtepi32_pd(Half(_mm512_and_si512(_mm512_srli_epi32(c, 8 * ch), byte), h));
          channels[ch][h] = _mm512_cvttpd_epi32(_mm512_add_pd(_mm512_mul_pd(qc, rest), _mm512_mul_pd(cc, a)));
        }
      }
      __m512i mixed = _mm512_andnot_si512(colour, q);
      for (int ch = 0; ch < 3; ++ch)
        mixed = _mm512_or_si512(mixed, _mm512_slli_epi32(_mm512_inserti64x4(_mm512_castsi256_si512(channels[ch][0]),
                                                                            channels[ch][1], 1),
                                                         8 * ch));
      const __mmask16 active =
          _mm512_test_epi32_mask(alpha, alpha) & _mm512_test_epi32_mask(q, _mm512_set1_epi32(-16777216));
      const __m512i cleared = keepAlpha ? q : _mm512_and_si512(q, colour);
      _mm512_mask_i32scatter_epi32(out, lanes, at, _mm512_mask_blend_epi32(active, cleared, mixed), 4);
    }
  }

  // The low (h 0) or high (h 1) eight of sixteen 32-bit lanes.
  BLEND_AVX512 static __m256i Half(__m512i v, int h) {
    return h ? _mm512_extracti64x4_epi64(v, 1) : _mm512_castsi512_si256(v);
  }
};

// Mix(base, colour, alpha / 255) of the blue, green and red of sixteen pixels, alpha from the
// layer pixels p, in whole numbers; the alpha comes out as the base's. Blue and red go in one
// vector of words, green and alpha in the other (colourHasBaseAlpha: the colour's alpha byte
// is the base's already). The stored words (blue and green, red and alpha) that hold a lane the
// doubles may decide come back in `redo`; shortfalls is MixShortfalls().
template <bool colourHasBaseAlpha>
BLEND_AVX512 inline __m512i Mix16(__m512i q, __m512i colour, __m512i p, __m512i shortfalls, __mmask32& redo) {
  const __mmask64 alphaBytes = 0x8888888888888888ull;
  const __m512i low = _mm512_set1_epi32(0x00FF00FF);
  // The layer's alpha in both words of each pixel, by one byte shuffle.
  const __m512i aw = _mm512_shuffle_epi8(
      p, _mm512_set4_epi32(static_cast<int>(0x800F800Fu), static_cast<int>(0x800B800Bu), static_cast<int>(0x80078007u),
                           static_cast<int>(0x80038003u)));
  const __m512i c = colourHasBaseAlpha ? colour : _mm512_mask_blend_epi8(alphaBytes, colour, q);
  const __m512i cBR = _mm512_and_si512(c, low), cGA = _mm512_srli_epi16(c, 8);
  const __m512i qBR = _mm512_and_si512(q, low), qGA = _mm512_srli_epi16(q, 8);
  const __m512i nBR = MixWords(qBR, cBR, aw), nGA = MixWords(qGA, cGA, aw);
  // Lanes to redo: exact, under an alpha where a byte mixed with itself, or (for a pair that
  // differs) another pair, may come out short. (The permute reads the low five bits of each index.)
  const __m512i shortfall = _mm512_srlv_epi16(_mm512_permutexvar_epi16(aw, shortfalls), _mm512_srli_epi16(aw, 5));
  const __mmask32 self = _mm512_test_epi16_mask(shortfall, _mm512_set1_epi16(1));
  const __mmask32 other = _mm512_test_epi16_mask(shortfall, _mm512_set1_epi16(0x100));
  const __mmask32 redoBR = ExactWords(self | (other & _mm512_cmpneq_epi16_mask(qBR, cBR)), nBR);
  const __mmask32 redoGA = ExactWords((self | (other & _mm512_cmpneq_epi16_mask(qGA, cGA))) & 0x55555555u, nGA);
  // Blue shares its stored word with green, red with alpha.
  redo = redoBR | redoGA;
  return _mm512_or_si512(Quotients(nBR), _mm512_slli_epi16(Quotients(nGA), 8));
}

// Sixteen pixels, or the first of them that `live` marks and zeros (plain loads and stores where
// all are there: the masked forms take an extra operation).
BLEND_AVX512 inline __m512i LoadPixels(__mmask16 live, const BYTE* from) {
  return live == 0xFFFF ? _mm512_loadu_si512(from) : _mm512_maskz_loadu_epi32(live, from);
}
BLEND_AVX512 inline void StorePixels(__mmask16 live, BYTE* to, __m512i v) {
  if (live == 0xFFFF) _mm512_storeu_si512(to, v);
  else _mm512_mask_storeu_epi32(to, live, v);
}

// Normal mode, sixteen pixels per step by Mix16 (eight, then one, at the end of the row).
BLEND_AVX512 void BlendNormalRowAvx512(const BYTE* __restrict layer, BYTE* __restrict base, int count,
                                       bool keepAlpha) {
  const __m512i alphaBits = _mm512_set1_epi32(-16777216);
  MixRedo redo;
  const __m512i shortfalls = MixShortfalls();
  int i = 0;
  while (i + 16 <= count) {
    const int start = i, end = std::min(count & ~15, i + MixRedo::kBlock);
    for (; i < end; i += 16) {
      const __m512i p = _mm512_loadu_si512(layer + 4 * i), q = _mm512_loadu_si512(base + 4 * i);
      const __mmask16 active = _mm512_test_epi32_mask(p, alphaBits) & _mm512_test_epi32_mask(q, alphaBits);
      // Colour: the mix, or the base where clear; alpha: the base's, or 0 where clear.
      const __m512i cleared = keepAlpha ? q : _mm512_and_si512(q, _mm512_set1_epi32(0x00FFFFFF));
      __mmask32 flags;
      const __m512i mixed = Mix16<false>(q, p, p, shortfalls, flags);
      _mm512_mask_storeu_epi16(base + 4 * i, ~flags, _mm512_mask_blend_epi32(active, cleared, mixed));
      redo.flags[(i - start) / 16] = flags;
    }
    RedoMixes(layer + 4 * start, base + 4 * start, layer + 4 * start, base + 4 * start, end - start, redo, keepAlpha);
  }
  for (; i + 8 <= count; i += 8) BlendNormal8(layer + 4 * i, base + 4 * i, keepAlpha);
  for (; i < count; ++i) {
    const BYTE a = base[4 * i + 3];
    BlendNormalPixel(layer + 4 * i, base + 4 * i);
    if (keepAlpha) base[4 * i + 3] = a;
  }
}

// The colour modes' bytes depend only on the layer's hue and saturation and the base's
// lightness. RgbToHslInt's saturation is (510 delta + s) / 2s truncated, with s = max + min, or
// 511 - max - min from lightness 128 on, and its hue (85 m + delta) / (2 delta) truncated, with m
// the numerator plus 2 delta per sector (6 delta more below 0): each quotient lies at least
// 1 / 510 from the next whole number unless it divides exactly, far beyond the error of the
// rule's doubles. Exactly divided hues are the rule's halves, which its doubles sometimes round
// down: a table by quotient and exactness, made once from the rule itself, says where the hue
// lands. HslToRgbInt is taken in whole numbers: with Mn = 65025 m2 and A = 65025 m1 = 510 l - Mn,
// the top channel is Mn / 255 and the bottom one A / 255 rounded half up; a hue has at most one
// channel on a ramp, at place c (c2 = 2c), which is (85 A + 10837 + c2 2 (Mn - 255 l)) / 21675
// truncated. Each quotient lies at least 1 / 43350 from the next whole number, so both truncate
// alike; here they are exact: whole numbers below 2^24 in floats, divided with correct rounding
// or by a reciprocal estimate mended by the remainder.
struct ColorTables {
  // Per hue quotient q, at 2q when it divides exactly and at 2q + 1 when not: Places of the hue
  // it lands on.
  uint32_t places[512];

  // c2 of a (whole-number) hue as HslValueInt places it.
  static int Place(int hue) {
    if (hue > 255) hue -= 255;
    else if (hue < 0) hue += 255;
    if (hue < 43) return 2 * hue;
    if (hue < 128) return 85;
    if (hue < 170) return 2 * (170 - hue);  // the falling ramp's operations are the rising one's at 170 - hue
    return 0;
  }

  // Which of top (0), bottom (1) and ramp (2) each channel of hue h takes, blue, green and red
  // in bytes 0, 1, 2, and c2 of the one on a ramp in byte 3.
  static uint32_t Places(int h) {
    const int red = Place(h + 85), green = Place(h), blue = Place(h - 85);
    const int ramp = red % 85 ? red : green % 85 ? green : blue;
    auto pick = [](int c2) { return c2 == 85 ? 0 : c2 == 0 ? 1 : 2; };
    return static_cast<uint32_t>(pick(blue) | pick(green) << 8 | pick(red) << 16 | ramp << 24);
  }

  ColorTables() {
    for (int q = 0; q < 256; ++q) places[2 * q] = places[2 * q + 1] = Places(q);
    // A colour of each sector, delta and numerator (max 255, min 255 - delta): the hue the rule
    // gives it, at its quotient and exactness.
    for (int sector = 0; sector < 3; ++sector)
      for (int delta = 1; delta < 256; ++delta)
        for (int num = -delta; num <= delta; ++num) {
          const int lo = 255 - delta, up = num >= 0 ? lo + num : lo, down = num >= 0 ? lo : lo - num;
          int r, g, b;
          if (sector == 0) r = 255, g = up, b = down;
          else if (sector == 1) g = 255, b = up, r = down;
          else b = 255, r = up, g = down;
          // Sectors are taken red first, then green: a colour whose red (or green) is also the
          // max belongs to the earlier sector.
          if ((sector >= 1 && r == 255) || (sector == 2 && g == 255)) continue;
          RgbToHslInt(r, g, b);
          int m = 2 * sector * delta + num;
          if (m < 0) m += 6 * delta;
          const int top = 85 * m + delta;
          places[2 * (top / (2 * delta)) + (top % (2 * delta) != 0)] = Places(r);
        }
    // The same table as Places of a hue: the quotient itself, one less for the few exact
    // quotients the rule's doubles round down (bit q of shortExact). Where that does not
    // describe the table the rows read the table itself.
    for (int h = 0; h < 256; ++h) byHue[h] = Places(h);
    for (int q = 1; q < 256; ++q)
      if (places[2 * q] != byHue[q] && places[2 * q] == byHue[q - 1]) shortExact[q / 32] |= 1u << (q % 32);
    byHueHolds = true;
    for (int q = 0; q < 256; ++q) {
      const bool shortQ = shortExact[q / 32] >> (q % 32) & 1;
      if (places[2 * q + 1] != byHue[q] || places[2 * q] != byHue[q - shortQ]) byHueHolds = false;
    }
    // Places of a hue worked out instead of looked up: the ramp's c2 is twice the hue's distance
    // to the nearest multiple of 85, the channels' choices follow from its sixth of the circle
    // (or, on a multiple of 85, from which one). Taken only where it is the table for every hue.
    bySixthHolds = byHueHolds;
    bool seen[16] = {};
    for (int h = 0; h < 256 && bySixthHolds; ++h) {
      const int k = Sixths(h), r = h - 85 * k, seg = Segment(k, r);
      const uint32_t picks = byHue[h] & 0x00FFFFFFu;
      // The ramp's c2 counts only where a channel takes the ramp.
      const bool onRamp = ((picks & 0xFF) == 2) || ((picks >> 8 & 0xFF) == 2) || ((picks >> 16 & 0xFF) == 2);
      if (k != h / 85 || (onRamp && (byHue[h] >> 24) != static_cast<uint32_t>(2 * std::min(r, 85 - r))) ||
          (seen[seg] && sixthPicks[seg] != picks))
        bySixthHolds = false;
      seen[seg] = true;
      sixthPicks[seg] = picks;
    }
  }

  // h / 85 for hues 0-255, by a multiplication.
  static int Sixths(int h) { return h * 772 >> 16; }
  // A hue's segment: 2 k, one more in the upper half of a sixth, 8 + k on a multiple of 85.
  static int Segment(int k, int r) { return r == 0 ? 8 + k : 2 * k + (r >= 43); }

  // Places by hue, and the exact quotients that land one hue lower, as bits (words 8-15 unused).
  alignas(64) uint32_t byHue[256];
  alignas(64) uint32_t shortExact[16] = {};
  bool byHueHolds;
  // The choices of the blue, green and red channels (bytes 0-2) by segment.
  alignas(64) uint32_t sixthPicks[16] = {};
  bool bySixthHolds;
};

const ColorTables& ColorModeTables() {
  static const ColorTables tables;
  return tables;
}

// One channel of thirty-two pixels as words: the byte at `shift` of p0's and p1's pixels, each
// 128-bit lane holding four of p0's and then four of p1's.
BLEND_AVX512 inline __m512i ChannelWords(__m512i p0, __m512i p1, int shift) {
  const __m512i byte = _mm512_set1_epi32(0xFF);
  return _mm512_packus_epi32(_mm512_and_si512(_mm512_srli_epi32(p0, shift), byte),
                             _mm512_and_si512(_mm512_srli_epi32(p1, shift), byte));
}

// Back to sixteen whole numbers of 32 bits (not negative words): p0's pixels (h 0) or p1's (h 1).
BLEND_AVX512 inline __m512i HalfOfWords(__m512i v, int h) {
  return h ? _mm512_unpackhi_epi16(v, _mm512_setzero_si512()) : _mm512_unpacklo_epi16(v, _mm512_setzero_si512());
}

// The hues of thirty-two quotients q (words, 0-255), exact where `exact` says, as their segment
// (low four bits) and the ramp's distance c2 / 2 (second byte), where the table says
// bySixthHolds: the ramp from the hue's distance to the nearest multiple of 85, the segment from
// its sixth of the circle (the channels' choices are the segment's, in sixthPicks).
BLEND_AVX512 inline __m512i SegmentsAndRamps(const ColorTables& t, __m512i q, __mmask32 exact) {
  const __m512i one = _mm512_set1_epi16(1);
  // Bit q of shortExact: word q / 16, bit q % 16 (the permute reads the low five bits).
  const __m512i word = _mm512_permutexvar_epi16(_mm512_srli_epi16(q, 4), _mm512_load_si512(t.shortExact));
  const __mmask32 lower =
      exact & _mm512_test_epi16_mask(_mm512_srlv_epi16(word, _mm512_and_si512(q, _mm512_set1_epi16(15))), one);
  const __m512i h = _mm512_mask_sub_epi16(q, lower, q, one);
  const __m512i k = _mm512_mulhi_epu16(h, _mm512_set1_epi16(772));
  // 85 k: words 0-3 are 0, 85, 170 and 255.
  const __m512i sixths = _mm512_setr4_epi32(85 << 16, 255 << 16 | 170, 0, 0);
  const __m512i r = _mm512_sub_epi16(h, _mm512_permutexvar_epi16(k, sixths));
  const __m512i ramp = _mm512_min_epi16(r, _mm512_sub_epi16(_mm512_set1_epi16(85), r));
  __m512i seg = _mm512_add_epi16(k, k);
  seg = _mm512_mask_add_epi16(seg, _mm512_cmpge_epi16_mask(r, _mm512_set1_epi16(43)), seg, one);
  seg = _mm512_mask_add_epi16(seg, _mm512_cmpeq_epi16_mask(r, _mm512_setzero_si512()), k, _mm512_set1_epi16(8));
  return _mm512_or_si512(seg, _mm512_slli_epi16(ramp, 8));
}

// N / D truncated, for whole numbers 0 <= N < 2^24 and 1 <= D < 2^15, as floats: a reciprocal
// estimate within 2^-14 puts the quotient's floor at most one off, and the exact remainder
// mends it.
BLEND_AVX512 inline __m512 Quotient(__m512 top, __m512 den, __m512 inverse) {
  const __m512 one = _mm512_set1_ps(1.0f);
  __m512 q = _mm512_roundscale_ps(_mm512_mul_ps(top, inverse), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  const __m512 rest = _mm512_fnmadd_ps(q, den, top);
  q = _mm512_mask_sub_ps(q, _mm512_cmp_ps_mask(rest, _mm512_setzero_ps(), _CMP_LT_OQ), q, one);
  return _mm512_mask_add_ps(q, _mm512_cmp_ps_mask(rest, den, _CMP_GE_OQ), q, one);
}

// 1 / d for whole numbers 1 <= d <= 510, within 2^-23 of it: the estimate (within 2^-14) and
// one Newton step.
BLEND_AVX512 inline __m512 Reciprocal(__m512 d) {
  const __m512 x = _mm512_rcp14_ps(d);
  return _mm512_fmadd_ps(x, _mm512_fnmadd_ps(d, x, _mm512_set1_ps(1.0f)), x);
}

// Colour modes, sixteen pixels per step: the layer's hue and saturation and the base's
// lightness by the integer HSL rules, back to RGB in whole numbers, then mixed or replaced.
// Reads `source` and writes `out` (the same row, or one apart); with keepAlpha every pixel keeps
// the source's alpha. The row's last pixels go through the same steps, the missing ones masked
// off (read as clear). A block of pixels is taken in short loops (the layer's hue and
// saturation in three, the colour in two, the mix), their results kept between them: one
// step's long chain of dependent operations would leave the processor waiting, short loops of
// independent steps keep it busy.
template <bool replace, bool keepAlpha, bool bySixth>
BLEND_AVX512 void BlendColorRowAvx512(const BYTE* layer, const BYTE* source, BYTE* out, int count) {
  const ColorTables& t = ColorModeTables();
  const __m512i sixthPicks = _mm512_load_si512(t.sixthPicks);
  PixelRedo redo;
  const __m512i shortfalls = MixShortfalls();
  const __m512i byte = _mm512_set1_epi32(0xFF);
  // The layer's hues: bySixth, SegmentsAndRamps' words; else the table's places.
  alignas(64) uint32_t hues[MixRedo::kBlock], colours[MixRedo::kBlock];
  alignas(64) float saturations[MixRedo::kBlock], rests[MixRedo::kBlock];  // s and 255 - s
  __mmask16 actives[MixRedo::kBlock / 16];
  // Between the steps: delta, m and s as words; where the hue divides exactly; the ramp's
  // numerator; the top and the bottom as bytes 0 and 1.
  alignas(64) uint16_t deltas[MixRedo::kBlock], numerators[MixRedo::kBlock], sums[MixRedo::kBlock];
  __mmask32 exacts[MixRedo::kBlock / 32];
  alignas(64) float ramps[MixRedo::kBlock];
  alignas(64) uint32_t topsAndBottoms[MixRedo::kBlock];
  auto liveLanes = [](int left) {
    return left >= 16 ? __mmask16(0xFFFF) : static_cast<__mmask16>((1u << left) - 1);
  };
  for (int start = 0; start < count; start += MixRedo::kBlock) {
    const int end = std::min(count, start + MixRedo::kBlock);
    // The layer's hue and saturation (RgbToHslInt) from its max, min, sector and numerator:
    // thirty-two pixels a step as words (each 128-bit lane holds four pixels of either half),
    // then the divisions on each half's sixteen, then the hues' segments and ramps.
    for (int i = start; i < end; i += 32) {
      const __m512i p0 = LoadPixels(liveLanes(end - i), layer + 4 * i);
      const __m512i p1 = LoadPixels(end - i > 16 ? liveLanes(end - i - 16) : __mmask16(0), layer + 4 * (i + 16));
      const __m512i b = ChannelWords(p0, p1, 0), g = ChannelWords(p0, p1, 8), r = ChannelWords(p0, p1, 16);
      const __m512i max = _mm512_max_epu16(r, _mm512_max_epu16(g, b)), min = _mm512_min_epu16(r, _mm512_min_epu16(g, b));
      const __mmask32 rMax = _mm512_cmpeq_epi16_mask(r, max);
      const __mmask32 gMax = ~rMax & _mm512_cmpeq_epi16_mask(g, max);
      const __m512i delta = _mm512_sub_epi16(max, min);
      const __m512i delta2 = _mm512_add_epi16(delta, delta), delta4 = _mm512_add_epi16(delta2, delta2);
      // m: the numerator plus 2 delta for green, 4 delta for blue; below 0 (red), 6 delta more.
      __m512i m = _mm512_add_epi16(_mm512_sub_epi16(r, g), delta4);
      m = _mm512_mask_blend_epi16(gMax, m, _mm512_add_epi16(_mm512_sub_epi16(b, r), delta2));
      m = _mm512_mask_blend_epi16(rMax, m, _mm512_sub_epi16(g, b));
      m = _mm512_mask_add_epi16(m, _mm512_cmplt_epi16_mask(m, _mm512_setzero_si512()), m,
                                _mm512_add_epi16(delta4, delta2));
      const __m512i sum = _mm512_add_epi16(max, min);
      const __m512i s = _mm512_mask_sub_epi16(sum, _mm512_cmpge_epu16_mask(sum, _mm512_set1_epi16(256)),
                                              _mm512_set1_epi16(511), sum);
      _mm512_store_si512(deltas + (i - start), delta);
      _mm512_store_si512(numerators + (i - start), m);
      _mm512_store_si512(sums + (i - start), s);
    }
    for (int i = start; i < end; i += 32) {
      const __m512i delta = _mm512_load_si512(deltas + (i - start)), m = _mm512_load_si512(numerators + (i - start)),
                    s = _mm512_load_si512(sums + (i - start));
      __m512i floors[2], ceilings[2];
      for (int h = 0; h < 2; ++h) {
        // Greys (delta 0) divide 0 by 1: their hue and saturation are 0.
        const __m512 one = _mm512_set1_ps(1.0f), deltaF = _mm512_cvtepi32_ps(HalfOfWords(delta, h));
        const __m512 hueTop = _mm512_fmadd_ps(_mm512_cvtepi32_ps(HalfOfWords(m, h)), _mm512_set1_ps(85.0f), deltaF);
        // Both quotients lie at least 1 / 510 from the next whole number unless they divide
        // exactly, and below 256: by a reciprocal within 2^-23, each is within 2^-14 of its value,
        // so the quotient plus (for the floor) or minus (for the ceiling) 1 / 1020 rounds right.
        const __m512 margin = _mm512_set1_ps(1.0f / 1020.0f);
        const __m512 hueInverse = Reciprocal(_mm512_max_ps(_mm512_add_ps(deltaF, deltaF), one));
        const __m512i hueFloor = _mm512_cvt_roundps_epi32(_mm512_fmadd_ps(hueTop, hueInverse, margin),
                                                          _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512i hueCeiling = _mm512_cvt_roundps_epi32(_mm512_fmsub_ps(hueTop, hueInverse, margin),
                                                            _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
        const __m512 sF = _mm512_cvtepi32_ps(HalfOfWords(s, h));
        const __m512 satTop = _mm512_fmadd_ps(deltaF, _mm512_set1_ps(510.0f), sF);
        const __m512 sat = _mm512_roundscale_ps(
            _mm512_fmadd_ps(satTop, Reciprocal(_mm512_max_ps(_mm512_add_ps(sF, sF), one)), margin),
            _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const int at = i - start + 16 * h;
        if constexpr (bySixth) {
          floors[h] = hueFloor;
          ceilings[h] = hueCeiling;
        } else {
          // The floor plus the ceiling: every index is below 512, also for the missing pixels.
          const __m512i placeIndex = _mm512_add_epi32(hueFloor, hueCeiling);
          _mm512_store_si512(hues + at, _mm512_i32gather_epi32(placeIndex, reinterpret_cast<const int*>(t.places), 4));
        }
        _mm512_store_ps(saturations + at, sat);
        _mm512_store_ps(rests + at, _mm512_sub_ps(_mm512_set1_ps(255.0f), sat));
      }
      if constexpr (bySixth) {
        // Both halves' quotients, as words in the order of the channel words.
        const __m512i floor = _mm512_packus_epi32(floors[0], floors[1]);
        exacts[(i - start) / 32] = _mm512_cmpeq_epi16_mask(floor, _mm512_packus_epi32(ceilings[0], ceilings[1]));
        _mm512_store_si512(hues + i - start, floor);
      }
    }
    if constexpr (bySixth) {
      for (int i = start; i < end; i += 32) {
        const __m512i hue = SegmentsAndRamps(t, _mm512_load_si512(hues + i - start), exacts[(i - start) / 32]);
        for (int h = 0; h < 2; ++h) _mm512_store_si512(hues + i - start + 16 * h, HalfOfWords(hue, h));
      }
    }
    // The colour: the layer's hue and saturation with the base's lightness, up to the ramp's
    // division, then the rest.
    for (int i = start; i < end; i += 16) {
      const __m512i q = LoadPixels(liveLanes(end - i), source + 4 * i);
      const __m512i places = _mm512_load_si512(hues + (i - start));
      // The base's lightness: (max + min) / 2 rounded half up, in the low byte of each pixel.
      const __m512i q8 = _mm512_srli_epi32(q, 8), q16 = _mm512_srli_epi32(q, 16);
      const __m512i light = _mm512_and_si512(
          _mm512_avg_epu8(_mm512_max_epu8(q, _mm512_max_epu8(q8, q16)), _mm512_min_epu8(q, _mm512_min_epu8(q8, q16))),
          byte);
      // Back to RGB (HslToRgbInt) in floats, every value a whole number below 2^24: Mn is
      // l (s + 255) below lightness 128, else 255 (l + s) - l s, that is l (255 - s) + s min(2 l,
      // 255); A = 510 l - Mn.
      const __m512 lF = _mm512_cvtepi32_ps(light);
      const __m512 mn = _mm512_fmadd_ps(
          lF, _mm512_load_ps(rests + (i - start)),
          _mm512_mul_ps(_mm512_load_ps(saturations + (i - start)), _mm512_min_ps(_mm512_add_ps(lF, lF), _mm512_set1_ps(255.0f))));
      const __m512 a = _mm512_fmsub_ps(lF, _mm512_set1_ps(510.0f), mn);
      // The top and the bottom are Mn / 255 and A / 255 rounded half up: (x + 127.5) / 255 lies
      // at least 0.5 / 255 from a whole number, far beyond the error of one multiply-add.
      const __m512 by255 = _mm512_set1_ps(1.0f / 255.0f), half = _mm512_set1_ps(127.5f / 255.0f);
      const __m512i top = _mm512_cvttps_epi32(_mm512_fmadd_ps(mn, by255, half));
      const __m512i bottom = _mm512_cvttps_epi32(_mm512_fmadd_ps(a, by255, half));
      // The ramp at place c2 (byte 3): (85 A + 10837 + c2 (Mn - A)) / 21675, truncated.
      const __m512i c2 = bySixth ? _mm512_srli_epi32(places, 7) : _mm512_srli_epi32(places, 24);
      const __m512 k = _mm512_fmadd_ps(_mm512_cvtepi32_ps(c2), _mm512_sub_ps(mn, a),
                                       _mm512_fmadd_ps(a, _mm512_set1_ps(85.0f), _mm512_set1_ps(10837.0f)));
      _mm512_store_ps(ramps + (i - start), k);
      _mm512_store_si512(topsAndBottoms + (i - start), _mm512_or_si512(top, _mm512_slli_epi32(bottom, 8)));
    }
    for (int i = start; i < end; i += 16) {
      const __mmask16 live = liveLanes(end - i);
      const __m512i p = LoadPixels(live, layer + 4 * i), q = LoadPixels(live, source + 4 * i);
      const __mmask16 active = _mm512_test_epi32_mask(p, _mm512_set1_epi32(-16777216)) &
                               _mm512_test_epi32_mask(q, _mm512_set1_epi32(-16777216));
      const __m512i qa = _mm512_srli_epi32(q, 24);
      const __m512i places = _mm512_load_si512(hues + (i - start));
      const __m512i ramp = _mm512_cvttps_epi32(
          Quotient(_mm512_load_ps(ramps + (i - start)), _mm512_set1_ps(21675.0f), _mm512_set1_ps(1.0f / 21675.0f)));
      // Each pixel's top, bottom, ramp and alpha as bytes 0..3, shuffled into place by its hue's
      // choices (each byte's number plus the pixel's place in its 16-byte lane).
      __m512i alpha = qa;
      if (replace && !keepAlpha) alpha = _mm512_min_epi32(_mm512_srli_epi32(p, 24), qa);
      const __m512i palette = _mm512_ternarylogic_epi32(_mm512_load_si512(topsAndBottoms + (i - start)),
                                                        _mm512_slli_epi32(ramp, 16), _mm512_slli_epi32(alpha, 24), 0xFE);
      const __m512i lanes = _mm512_set4_epi32(0x0F0C0C0C, 0x0B080808, 0x07040404, 0x03000000);
      // (By segment: the permute reads the segment's four bits.)
      const __m512i picks = bySixth ? _mm512_permutexvar_epi32(places, sixthPicks) : places;
      const __m512i choice = _mm512_ternarylogic_epi32(picks, _mm512_set1_epi32(0x00FFFFFF), lanes, 0xEA);
      const __m512i blended = _mm512_shuffle_epi8(palette, choice);
      if (replace) {
        // Pixels where either alpha is 0 keep their colour and lose their alpha (or keep it too).
        const __m512i cleared = keepAlpha ? q : _mm512_and_si512(q, _mm512_set1_epi32(0x00FFFFFF));
        StorePixels(live, out + 4 * i, _mm512_mask_blend_epi32(active, cleared, blended));
      } else {
        _mm512_store_si512(colours + (i - start), blended);
        actives[(i - start) / 16] = active;
      }
    }
    if (replace) continue;
    // The mix, by the layer's alpha (the missing pixels read as clear, and so are never flagged).
    int listed = 0;
    for (int i = start; i < end; i += 16) {
      const __mmask16 live = liveLanes(end - i), active = actives[(i - start) / 16];
      const __m512i p = LoadPixels(live, layer + 4 * i), q = LoadPixels(live, source + 4 * i);
      const __m512i cleared = keepAlpha ? q : _mm512_and_si512(q, _mm512_set1_epi32(0x00FFFFFF));
      __mmask32 flags;
      const __m512i mixed = Mix16<true>(q, _mm512_load_si512(colours + (i - start)), p, shortfalls, flags);
      StorePixels(live, out + 4 * i, _mm512_mask_blend_epi32(active, cleared, mixed));
      listed = redo.Add((i - start) / 16, q, flags, listed);
    }
    redo.Run(layer + 4 * start, colours, out + 4 * start, listed, keepAlpha);
  }
}

template <bool replace, bool keepAlpha>
BLEND_AVX512 void BlendColorRowAvx512(const BYTE* layer, const BYTE* source, BYTE* out, int count) {
  if (ColorModeTables().bySixthHolds) return BlendColorRowAvx512<replace, keepAlpha, true>(layer, source, out, count);
  BlendColorRowAvx512<replace, keepAlpha, false>(layer, source, out, count);
}

BLEND_AVX512 void BlendColorRowAvx512(BlendMode mode, const BYTE* layer, const BYTE* source, BYTE* out, int count,
                                      bool keepAlpha) {
  if (mode == BlendMode::ColorReplace) {
    if (keepAlpha) return BlendColorRowAvx512<true, true>(layer, source, out, count);
    return BlendColorRowAvx512<true, false>(layer, source, out, count);
  }
  if (keepAlpha) return BlendColorRowAvx512<false, true>(layer, source, out, count);
  BlendColorRowAvx512<false, false>(layer, source, out, count);
}

// Soft light, sixteen pixels per step: the table read by gathering, the alpha rules by masks.
BLEND_AVX512 void BlendSoftLightRowAvx512(const BYTE* table, const BYTE* layer, BYTE* base, int count,
                                          bool keepAlpha) {
  const __m512i byte = _mm512_set1_epi32(0xFF);
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m512i p = _mm512_loadu_si512(layer + 4 * i), q = _mm512_loadu_si512(base + 4 * i);
    const __m512i pa = _mm512_srli_epi32(p, 24), qa = _mm512_srli_epi32(q, 24);
    const __mmask16 active = static_cast<__mmask16>(
        ~(_mm512_cmpeq_epi32_mask(pa, _mm512_setzero_si512()) | _mm512_cmpeq_epi32_mask(qa, _mm512_setzero_si512())));
    __m512i blended = _mm512_slli_epi32(keepAlpha ? qa : _mm512_min_epi32(pa, qa), 24);
    for (int c = 0; c < 3; ++c) {
      const __m512i index =
          _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(_mm512_srli_epi32(p, 8 * c), byte), 8),
                          _mm512_and_si512(_mm512_srli_epi32(q, 8 * c), byte));
      const __m512i v = _mm512_and_si512(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), active, index, table, 1), byte);
      blended = _mm512_or_si512(blended, _mm512_slli_epi32(v, 8 * c));
    }
    // Pixels where either alpha is 0 keep their colour and lose their alpha (or keep it too).
    const __m512i cleared = keepAlpha ? q : _mm512_and_si512(q, _mm512_set1_epi32(0x00FFFFFF));
    _mm512_storeu_si512(base + 4 * i, _mm512_mask_blend_epi32(active, cleared, blended));
  }
  for (; i < count; ++i) {
    const BYTE* p = layer + 4 * i;
    BYTE* q = base + 4 * i;
    if (p[3] == 0 || q[3] == 0) {
      if (!keepAlpha) q[3] = 0;
      continue;
    }
    for (int c = 0; c < 3; ++c) q[c] = table[p[c] * 256 + q[c]];
    if (p[3] < q[3] && !keepAlpha) q[3] = p[3];
  }
}

bool BlendAvx512() { return platform::VectorUnitAllowed(platform::VectorUnit::kAvx512); }
#endif

void BlendNormalRow(const BYTE* __restrict layer, BYTE* __restrict base, int count) {
#if PLATFORM_X86_VECTORS
  if (BlendAvx512()) return BlendNormalRowAvx512(layer, base, count, false);
#endif
  for (int i = 0; i < count; ++i) BlendNormalPixel(layer + 4 * i, base + 4 * i);
}

// Colour modes: the hue and saturation of the layer with the lightness of the base, through
// the row forms of the HSL conversions, a block of pixels at a time.
void BlendColorRow(BlendMode mode, const BYTE* layer, BYTE* base, int count) {
#if PLATFORM_X86_VECTORS
  if (BlendAvx512()) return BlendColorRowAvx512(mode, layer, base, base, count, false);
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
  if (BlendAvx512()) return BlendSoftLightRowAvx512(table, layer, base, count, false);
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

// The row blended from `source` into `out`, every pixel keeping the source's alpha.
void BlendRowKeepingAlpha(BlendMode mode, const BYTE* layer, const BYTE* source, BYTE* out, int count) {
#if PLATFORM_X86_VECTORS
  if ((mode == BlendMode::Color || mode == BlendMode::ColorReplace) && BlendAvx512())
    return BlendColorRowAvx512(mode, layer, source, out, count, true);
#endif
  std::memcpy(out, source, static_cast<size_t>(count) * 4);
  BlendRow(mode, layer, out, count);
  RestoreAlpha(out, source, count);
}

// The row blended in place, every pixel keeping its alpha; scratch holds the row's bytes when
// the blend needs them apart.
void BlendRowInPlaceKeepingAlpha(BlendMode mode, const BYTE* layer, BYTE* row, int count, std::vector<BYTE>& scratch) {
#if PLATFORM_X86_VECTORS
  if (BlendAvx512()) {
    switch (mode) {
      case BlendMode::Normal:
        return BlendNormalRowAvx512(layer, row, count, true);
      case BlendMode::Color:
      case BlendMode::ColorReplace:
        return BlendColorRowAvx512(mode, layer, row, row, count, true);
      case BlendMode::SoftLight:
        return BlendSoftLightRowAvx512(SoftLightTable(), layer, row, count, true);
    }
    return;
  }
#endif
  scratch.assign(row, row + static_cast<size_t>(count) * 4);
  BlendRowKeepingAlpha(mode, layer, scratch.data(), row, count);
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

Gdiplus::Bitmap* BlendLayer(Gdiplus::Bitmap* layer, Gdiplus::Bitmap* base, const BlendArea& at, BlendMode mode,
                            bool blockOnly, RECT* outRect) {
  if (!layer || !base) return nullptr;
  const int baseW = static_cast<int>(base->GetWidth()), baseH = static_cast<int>(base->GetHeight());
  const std::optional<BlendArea> area =
      ClipBlendArea(SIZE{static_cast<int>(layer->GetWidth()), static_cast<int>(layer->GetHeight())},
                    SIZE{baseW, baseH}, at);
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

  if (!blockOnly) {
    // Blending with the base's alpha kept writes the block's colour where the base is opaque:
    // where it is clear, a blend changes nothing but the alpha. The base is cloned row by row,
    // each block row blended into the copy while it is in the cache.
    const size_t left = static_cast<size_t>(area->baseX) * 4;
    std::vector<BYTE> scratch;
    std::unique_ptr<Gdiplus::Bitmap> out(base->Clone(Gdiplus::Rect(0, 0, baseW, baseH), PixelFormat32bppARGB,
                                                     [&](INT y, BYTE* row) {
                                                       const int j = y - area->baseY;
                                                       if (j >= 0 && j < h)
                                                         BlendRowInPlaceKeepingAlpha(mode, layerRow(j), row + left, w,
                                                                                     scratch);
                                                     }));
    if (!out) return nullptr;
    if (outRect) *outRect = RECT{area->layerX, area->layerY, area->layerX + w, area->layerY + h};
    return out.release();
  }
  std::unique_ptr<Gdiplus::Bitmap> out(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  if (static_cast<int>(out->GetWidth()) != w || static_cast<int>(out->GetHeight()) != h) return nullptr;
  imaging::BitmapLock outLock(out.get());
  if (!outLock.ok()) return nullptr;
  const size_t outStride = static_cast<size_t>(outLock.stride());
  for (int j = 0; j < h; ++j) {
    BYTE* row = outLock.bits() + j * outStride;
    std::memcpy(row, baseRow(j), static_cast<size_t>(w) * 4);
    BlendRow(mode, layerRow(j), row, w);
  }
  if (outRect) *outRect = RECT{area->layerX, area->layerY, area->layerX + w, area->layerY + h};
  return out.release();
}
