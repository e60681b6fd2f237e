/*
 * Converts pixels between RGB and the HSL and HSV colour models, and tints images to one hue.
 * ColorizeFilter works in doubles on a 0..1 scale: SetImage stores the buffers, InitParams
 * supplies defaults and luminance tables, and Apply rebuilds the tint tables before running
 * Process over the pixels. The integer functions use 0..255 for hue, lightness and saturation
 * alike and define the results of the HSL row functions. Each row function takes an AVX-512 path
 * when the processor check allows it and otherwise loops pixel by pixel; the vector paths finish
 * leftover pixels with the scalar code. Pixel bytes are ordered blue, green, red and, in four-byte
 * pixels, alpha.
 */
#include "foundation/imaging/ColorModels.h"

#include <algorithm>
#include <cmath>

#include "platform/core/VectorUnits.h"

#if PLATFORM_X86_VECTORS
#if !defined(__clang__)
// GCC 12 warns inside its own AVX-512 headers (their undefined-register idiom).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wpsabi"
#include <immintrin.h>
#endif

// Keeps the pointers without copying the pixels, so both buffers must stay valid until Apply has
// run.
void ColorizeFilter::SetImage(int width, int height, int bytesPerPixel, const BYTE* source,
                              BYTE* destination) {
  width_ = width;
  height_ = height;
  bytesPerPixel_ = bytesPerPixel;
  source_ = source;
  destination_ = destination;
}

// Must run before Process, which indexes with the luminance tables filled here; CalculateTables
// fills only the final colour tables.
int ColorizeFilter::InitParams(ColorizeParams* params) {
  if (!params) return 0;
  params->hue = 180.0;
  params->saturation = 50.0;
  params->lightness = 0.0;
  // Each product is truncated separately, so the three entries for a white pixel are 54, 182 and
  // 18. Their sum, 254, is the largest luminance Process can look up, which keeps it inside a
  // 256-entry table.
  for (int i = 0; i < 256; ++i) {
    params->lumRed[i] = static_cast<int>(i * 0.2126);
    params->lumGreen[i] = static_cast<int>(i * 0.7152);
    params->lumBlue[i] = static_cast<int>(i * 0.0722);
  }
  return 256;
}

// Precomputes the tinted colour for each of 256 lightness levels at the chosen hue (degrees) and
// saturation (percent). It must run again after either setting changes. With the defaults 180 and
// 50, level 51 has lightness 0.2, giving red 25, green 76 and blue 76.
void ColorizeFilter::CalculateTables(ColorizeParams* params) {
  if (!params) return;
  HslColor hsl;
  hsl.hue = params->hue / 360.0;
  hsl.saturation = params->saturation / 100.0;
  hsl.alpha = 1.0;
  for (int i = 0; i < 256; ++i) {
    hsl.lightness = i / 255.0;
    RgbColor rgb;
    HslToRgb(&hsl, &rgb);
    params->finalRed[i] = static_cast<int>(rgb.red * 255.0);
    params->finalGreen[i] = static_cast<int>(rgb.green * 255.0);
    params->finalBlue[i] = static_cast<int>(rgb.blue * 255.0);
  }
}

// Replaces each pixel by the tint for its luminance, using only its arguments and tables already
// filled by InitParams and CalculateTables. Rows are read as contiguous, with no stride, so an
// image with padded rows can't be passed in one call.
void ColorizeFilter::Process(const ColorizeParams* params, int width, int height,
                             int bytesPerPixel, const BYTE* source, BYTE* destination) {
  if (!params || !source || !destination || width <= 0 || height <= 0) return;
  if (bytesPerPixel != 3 && bytesPerPixel != 4) return;
  const double L = params->lightness;
  // The lightness shift maps lum into 0..255 only for L in -100..100; clamp so that
  // an out-of-range setting cannot index past the tables.
  int map[256];
  // Folding the lightness setting into a table once leaves only lookups in the pixel loop.
  for (int lum = 0; lum < 256; ++lum) {
    int v = lum;
    if (L > 0) {
      // Compresses the range towards white: at L = 50, luminance 0 becomes 127 and 254 becomes
      // 254.
      v = static_cast<int>(255.0 - (100.0 - L) * 255.0 / 100.0 +
                           static_cast<int>(lum * (100.0 - L) / 100.0));
    } else if (L < 0) {
      // Scales towards black: at L = -50, luminance 200 becomes 100.
      v = static_cast<int>(lum * (L + 100.0) / 100.0);
    }
    map[lum] = std::clamp(v, 0, 255);
  }
  // Widened before multiplying, since width times height can exceed an int.
  const long long count = static_cast<long long>(width) * height;
  for (long long p = 0; p < count; ++p) {
    const BYTE* s = source + p * bytesPerPixel;
    BYTE* d = destination + p * bytesPerPixel;
    const int lum = map[params->lumRed[s[2]] + params->lumGreen[s[1]] + params->lumBlue[s[0]]];
    // Luminance and alpha are both read before the first write, so source and destination may be
    // the same buffer.
    const BYTE alpha = bytesPerPixel == 4 ? s[3] : 0;
    d[2] = static_cast<BYTE>(params->finalRed[lum]);
    d[1] = static_cast<BYTE>(params->finalGreen[lum]);
    d[0] = static_cast<BYTE>(params->finalBlue[lum]);
    if (bytesPerPixel == 4) d[3] = alpha;
  }
}

// The order matters: Process reads the final tables that CalculateTables has just rebuilt. Null
// params make both calls return without touching the image.
void ColorizeFilter::Apply(ColorizeParams* params) {
  CalculateTables(params);
  Process(params, width_, height_, bytesPerPixel_, source_, destination_);
}

// Takes channels in 0..1 and gives hue as a fraction of the full circle. Grey has no hue and is
// marked with -1, which HslToRgb never looks at because the saturation is then 0.
void ColorizeFilter::RgbToHsl(const RgbColor* rgb, HslColor* hsl) {
  if (!rgb || !hsl) return;
  const double r = rgb->red, g = rgb->green, b = rgb->blue;
  const double max = std::max(r, std::max(g, b));
  const double min = std::min(r, std::min(g, b));
  hsl->lightness = (max + min) / 2.0;
  if (max == min) {
    hsl->saturation = 0.0;
    hsl->hue = -1.0;
  } else {
    // The divisor is the widest spread possible at this lightness, so saturation stays within
    // 0..1. It can't be zero here, because max and min differ.
    hsl->saturation = hsl->lightness <= 0.5 ? (max - min) / (max + min)
                                            : (max - min) / (2.0 - max - min);
    double delta = max - min;
    if (delta == 0.0) delta = 1.0;
    double h;
    // The largest channel picks the sector: red centres on 0, green on 2 and blue on 4, in sixths
    // of the circle.
    if (r == max) h = (g - b) / delta;
    else if (g == max) h = 2.0 + (b - r) / delta;
    else h = 4.0 + (r - g) / delta;
    h /= 6.0;
    // Reds leaning to blue come out negative. For (1, 0, 0.5), h is -0.5 / 6, about -0.083, and
    // wraps to about 0.917.
    if (h < 0.0) h += 1.0;
    hsl->hue = h;
  }
  hsl->alpha = rgb->alpha;
}

namespace {
// Gives one channel from its position t on the hue circle, in sixths: rising for one sixth, at m2
// for two, falling for one, then at m1. The single wrap is enough because hues in 0..1 give t in
// -2..8.
double HslChannel(double m1, double m2, double t) {
  if (t > 6.0) t -= 6.0;
  if (t < 0.0) t += 6.0;
  if (t < 1.0) return m1 + (m2 - m1) * t;
  if (t < 3.0) return m2;
  if (t < 4.0) return m1 + (m2 - m1) * (4.0 - t);
  return m1;
}
}  // namespace

void ColorizeFilter::HslToRgb(const HslColor* hsl, RgbColor* rgb) {
  if (!hsl || !rgb) return;
  const double l = hsl->lightness, s = hsl->saturation;
  if (s == 0.0) {
    rgb->red = rgb->green = rgb->blue = l;
  } else {
    // m2 is the highest channel value and m1 the lowest; their average is the lightness.
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    // The three channels follow the same curve, a third of the circle (2 sixths) apart.
    rgb->red = HslChannel(m1, m2, hsl->hue * 6.0 + 2.0);
    rgb->green = HslChannel(m1, m2, hsl->hue * 6.0);
    rgb->blue = HslChannel(m1, m2, hsl->hue * 6.0 - 2.0);
  }
  rgb->alpha = hsl->alpha;
}

// Converts in place and in an unusual order: red receives hue, green receives lightness and blue
// receives saturation. Inputs are 0..255, and pure red (255, 0, 0) becomes hue 0, lightness 128,
// saturation 255.
void RgbToHslInt(int& red, int& green, int& blue) {
  // The inputs are copied first because the references are overwritten with the results.
  const int r = red, g = green, b = blue;
  int max, min;
  if (r > g) {
    max = std::max(r, b);
    min = std::min(g, b);
  } else {
    max = std::max(g, b);
    min = std::min(r, b);
  }
  const double l = (max + min) / 2.0;
  double h = 0.0, s = 0.0;
  if (max != min) {
    const int delta = max - min;
    // The bright form divides by 511 - max - min, which is at least 2 when the channels differ, as
    // with 255 and 254, so it never divides by zero.
    s = l < 128 ? 255.0 * delta / (max + min) : 255.0 * delta / (511 - max - min);
    if (r == max) h = static_cast<double>(g - b) / delta;
    else if (g == max) h = 2.0 + static_cast<double>(b - r) / delta;
    else h = 4.0 + static_cast<double>(r - g) / delta;
    // 42.5 is a sixth of 255, turning sectors into the 0..255 hue scale.
    h *= 42.5;
    if (h < 0) h += 255.0;
    else if (h > 255) h -= 255.0;
  }
  red = static_cast<int>(h + 0.5);
  green = static_cast<int>(l + 0.5);
  blue = static_cast<int>(s + 0.5);
}

// Integer-scale counterpart of HslChannel: 42.5, 127.5 and 170 are one, three and four sixths of
// 255. m1 and m2 are fractions of 1, and the result is rounded to 0..255. Hue may lie up to one
// turn outside the range.
int HslValueInt(double m1, double m2, double hue) {
  if (hue > 255) hue -= 255;
  else if (hue < 0) hue += 255;
  double value;
  if (hue < 42.5) value = m1 + (m2 - m1) * hue / 42.5;
  else if (hue < 127.5) value = m2;
  else if (hue < 170) value = m1 + (m2 - m1) * (170 - hue) / 42.5;
  else value = m1;
  return static_cast<int>(value * 255.0 + 0.5);
}

// Converts in place: hue becomes red, lightness becomes green and saturation becomes blue.
// Rounding means a round trip isn't exact: hue 0, lightness 128, saturation 255, which came from
// (255, 0, 0), returns as (255, 1, 1).
void HslToRgbInt(int& hue, int& lightness, int& saturation) {
  if (saturation == 0) {
    hue = saturation = lightness;
    return;
  }
  const double h = hue, l = lightness, s = saturation;
  // l and s are on 0..255 while m2 is on 0..1, hence the divisor 65025, which is 255 * 255.
  const double m2 = l < 128 ? l * (s + 255.0) / 65025.0 : (l + s - l * s / 255.0) / 255.0;
  const double m1 = l / 127.5 - m2;
  // An offset of 85 is a third of the 255-step hue circle.
  hue = HslValueInt(m1, m2, h + 85);
  lightness = HslValueInt(m1, m2, h);
  saturation = HslValueInt(m1, m2, h - 85);
}

namespace {

void RgbToHslRowScalar(const BYTE* px, int count, BYTE* hue, BYTE* lightness, BYTE* saturation) {
  for (int i = 0; i < count; ++i, px += 4) {
    int r = px[2], g = px[1], b = px[0];
    RgbToHslInt(r, g, b);
    hue[i] = static_cast<BYTE>(r), lightness[i] = static_cast<BYTE>(g), saturation[i] = static_cast<BYTE>(b);
  }
}

// Writes three bytes of each four-byte pixel and leaves px[3], the alpha, as it was.
void HslToRgbRowScalar(const BYTE* hue, const BYTE* lightness, const BYTE* saturation, int count, BYTE* px) {
  for (int i = 0; i < count; ++i, px += 4) {
    int r = hue[i], g = lightness[i], b = saturation[i];
    HslToRgbInt(r, g, b);
    px[2] = static_cast<BYTE>(r), px[1] = static_cast<BYTE>(g), px[0] = static_cast<BYTE>(b);
  }
}

#if PLATFORM_X86_VECTORS
// Eight pixels per register: every lane takes the same double operations in the same order as
// the scalar forms, the branches becoming selections, so the bytes are the same.
#define HSL_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw")))

HSL_AVX512 inline __m512d Pd(__m256i v) { return _mm512_cvtepi32_pd(v); }
// Takes the value for set mask bits first, the reverse of the blend intrinsic's operand order.
HSL_AVX512 inline __m512d Select(__mmask8 k, __m512d yes, __m512d no) { return _mm512_mask_blend_pd(k, no, yes); }
HSL_AVX512 inline __m256i Select(__mmask8 k, __m256i yes, __m256i no) { return _mm256_mask_blend_epi32(k, no, yes); }
// Reads exactly eight bytes, so a full group at the end of a row doesn't read past it.
HSL_AVX512 inline __m256i Load8(const BYTE* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
// Keeps the low byte of each lane, as the scalar cast to BYTE does, and writes exactly eight
// bytes.
HSL_AVX512 inline void Store8(BYTE* out, __m256i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm256_cvtepi32_epi8(v)); }

HSL_AVX512 void RgbToHslRowAvx512(const BYTE* px, int count, BYTE* hue, BYTE* lightness, BYTE* saturation) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m512d half = _mm512_set1_pd(0.5);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + 4 * i));
    const __m256i b = _mm256_and_si256(p, byte), g = _mm256_and_si256(_mm256_srli_epi32(p, 8), byte);
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 16), byte);
    const __m256i max = _mm256_max_epi32(r, _mm256_max_epi32(g, b)), min = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
    const __m256i sum = _mm256_add_epi32(max, min), delta0 = _mm256_sub_epi32(max, min);
    const __mmask8 grey = _mm256_cmpeq_epi32_mask(max, min);
    // Grey lanes have a spread of 0, so they divide by 1 instead; their hue and saturation are
    // cleared further down.
    const __m256i delta = Select(grey, _mm256_set1_epi32(1), delta0);
    const __m512d l = _mm512_div_pd(Pd(sum), _mm512_set1_pd(2.0));
    const __mmask8 dark = _mm512_cmp_pd_mask(l, _mm512_set1_pd(128), _CMP_LT_OQ);
    __m256i denom = Select(dark, sum, _mm256_sub_epi32(_mm256_set1_epi32(511), sum));
    denom = Select(grey, _mm256_set1_epi32(1), denom);
    __m512d s = _mm512_div_pd(_mm512_mul_pd(_mm512_set1_pd(255.0), Pd(delta)), Pd(denom));
    const __mmask8 rMax = _mm256_cmpeq_epi32_mask(r, max);
    // Excluding lanes already claimed by red keeps the scalar test order on ties: yellow (255,
    // 255, 0) counts as red-largest and gets 0 + 1 sectors.
    const __mmask8 gMax = static_cast<__mmask8>(~rMax & _mm256_cmpeq_epi32_mask(g, max));
    __m256i num = _mm256_sub_epi32(r, g);
    num = Select(gMax, _mm256_sub_epi32(b, r), num);
    num = Select(rMax, _mm256_sub_epi32(g, b), num);
    __m512d h = _mm512_div_pd(Pd(num), Pd(delta));
    // 0 + x is x for the red sector (num is a whole number, never -0).
    const __m512d base = Select(rMax, _mm512_setzero_pd(), Select(gMax, _mm512_set1_pd(2.0), _mm512_set1_pd(4.0)));
    h = _mm512_mul_pd(_mm512_add_pd(base, h), _mm512_set1_pd(42.5));
    // Both masks are taken before either correction, so a lane is adjusted at most once, like the
    // scalar if and else if.
    const __mmask8 below = _mm512_cmp_pd_mask(h, _mm512_setzero_pd(), _CMP_LT_OQ);
    const __mmask8 above = _mm512_cmp_pd_mask(h, _mm512_set1_pd(255.0), _CMP_GT_OQ);
    h = _mm512_mask_add_pd(h, below, h, _mm512_set1_pd(255.0));
    h = _mm512_mask_sub_pd(h, above, h, _mm512_set1_pd(255.0));
    h = _mm512_maskz_mov_pd(static_cast<__mmask8>(~grey), h);
    s = _mm512_maskz_mov_pd(static_cast<__mmask8>(~grey), s);
    // Adding a half and truncating matches the scalar rounding; a rounding conversion would treat
    // exact halves differently.
    Store8(hue + i, _mm512_cvttpd_epi32(_mm512_add_pd(h, half)));
    Store8(lightness + i, _mm512_cvttpd_epi32(_mm512_add_pd(l, half)));
    Store8(saturation + i, _mm512_cvttpd_epi32(_mm512_add_pd(s, half)));
  }
  // Handles the remaining zero to seven pixels, so no load or store goes beyond count.
  RgbToHslRowScalar(px + 4 * i, count - i, hue + i, lightness + i, saturation + i);
}

// Vector form of HslValueInt. Multiplication comes before the division by 42.5, as in the scalar
// code; reordering could change the last bit and so a rounded byte.
HSL_AVX512 inline __m256i ChannelAvx512(__m512d m1, __m512d m2, __m512d hue) {
  const __m512d full = _mm512_set1_pd(255.0);
  const __mmask8 over = _mm512_cmp_pd_mask(hue, full, _CMP_GT_OQ);
  const __mmask8 under = _mm512_cmp_pd_mask(hue, _mm512_setzero_pd(), _CMP_LT_OQ);
  hue = _mm512_mask_sub_pd(hue, over, hue, full);
  hue = _mm512_mask_add_pd(hue, under, hue, full);
  const __mmask8 rising = _mm512_cmp_pd_mask(hue, _mm512_set1_pd(42.5), _CMP_LT_OQ);
  // These masks overlap, since a rising lane also passes the next two tests. The nested selection
  // below checks rising first, which gives the scalar order of branches.
  const __mmask8 top = _mm512_cmp_pd_mask(hue, _mm512_set1_pd(127.5), _CMP_LT_OQ);
  const __mmask8 falling = _mm512_cmp_pd_mask(hue, _mm512_set1_pd(170.0), _CMP_LT_OQ);
  const __m512d x = Select(rising, hue, _mm512_sub_pd(_mm512_set1_pd(170.0), hue));
  const __m512d ramp = _mm512_add_pd(m1, _mm512_div_pd(_mm512_mul_pd(_mm512_sub_pd(m2, m1), x), _mm512_set1_pd(42.5)));
  const __m512d value = Select(rising, ramp, Select(top, m2, Select(falling, ramp, m1)));
  return _mm512_cvttpd_epi32(_mm512_add_pd(_mm512_mul_pd(value, full), _mm512_set1_pd(0.5)));
}

HSL_AVX512 void HslToRgbRowAvx512(const BYTE* hue, const BYTE* lightness, const BYTE* saturation, int count,
                                  BYTE* px) {
  const __m512d full = _mm512_set1_pd(255.0);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i hi = Load8(hue + i), li = Load8(lightness + i), si = Load8(saturation + i);
    const __m512d h = Pd(hi), l = Pd(li), s = Pd(si);
    const __m512d m2dark = _mm512_div_pd(_mm512_mul_pd(l, _mm512_add_pd(s, full)), _mm512_set1_pd(65025.0));
    const __m512d m2light =
        _mm512_div_pd(_mm512_sub_pd(_mm512_add_pd(l, s), _mm512_div_pd(_mm512_mul_pd(l, s), full)), full);
    // Both lightness forms are computed for all lanes and the fitting one is kept.
    const __m512d m2 = Select(_mm512_cmp_pd_mask(l, _mm512_set1_pd(128), _CMP_LT_OQ), m2dark, m2light);
    const __m512d m1 = _mm512_sub_pd(_mm512_div_pd(l, _mm512_set1_pd(127.5)), m2);
    const __m512d third = _mm512_set1_pd(85.0);
    // Lanes with zero saturation copy lightness to all three channels, as the early return in
    // HslToRgbInt does.
    const __mmask8 grey = _mm256_cmpeq_epi32_mask(si, _mm256_setzero_si256());
    const __m256i r = Select(grey, li, ChannelAvx512(m1, m2, _mm512_add_pd(h, third)));
    const __m256i g = Select(grey, li, ChannelAvx512(m1, m2, h));
    const __m256i b = Select(grey, li, ChannelAvx512(m1, m2, _mm512_sub_pd(h, third)));
    // Results lie in 0..255 for byte inputs; alpha is kept.
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + 4 * i));
    const __m256i bgr = _mm256_or_si256(_mm256_or_si256(b, _mm256_slli_epi32(g, 8)), _mm256_slli_epi32(r, 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + 4 * i),
                        _mm256_or_si256(_mm256_and_si256(old, _mm256_set1_epi32(static_cast<int>(0xFF000000u))), bgr));
  }
  HslToRgbRowScalar(hue + i, lightness + i, saturation + i, count - i, px + 4 * i);
}

// Sixteen pixels per register for the HSV forms, the same float operations per lane.
HSL_AVX512 void RgbToHsvRowAvx512(const BYTE* px, int count, float* hue, float* saturation, float* value) {
  const __m512i byte = _mm512_set1_epi32(0xFF);
  const __m512 full = _mm512_set1_ps(255.0f), zero = _mm512_setzero_ps();
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m512i p = _mm512_loadu_si512(px + 4 * i);
    const __m512 b = _mm512_div_ps(_mm512_cvtepi32_ps(_mm512_and_si512(p, byte)), full);
    const __m512 g = _mm512_div_ps(_mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(p, 8), byte)), full);
    const __m512 r = _mm512_div_ps(_mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(p, 16), byte)), full);
    const __m512 max = _mm512_max_ps(r, _mm512_max_ps(g, b)), min = _mm512_min_ps(r, _mm512_min_ps(g, b));
    // Lanes that are black or grey are left out of the divisions below and get hue and saturation
    // 0 instead of 0 / 0.
    const __mmask16 coloured = _mm512_cmp_ps_mask(max, zero, _CMP_NEQ_UQ) & _mm512_cmp_ps_mask(max, min, _CMP_NEQ_UQ);
    const __m512 spread = _mm512_sub_ps(max, min);
    const __mmask16 rMax = _mm512_cmp_ps_mask(r, max, _CMP_EQ_OQ);
    const __mmask16 gMax = static_cast<__mmask16>(~rMax & _mm512_cmp_ps_mask(g, max, _CMP_EQ_OQ));
    __m512 num = _mm512_sub_ps(r, g);
    num = _mm512_mask_blend_ps(gMax, num, _mm512_sub_ps(b, r));
    num = _mm512_mask_blend_ps(rMax, num, _mm512_sub_ps(g, b));
    // x + 0 is x for the red sector (the numerator is never -0).
    const __m512 base = _mm512_mask_blend_ps(rMax, _mm512_mask_blend_ps(gMax, _mm512_set1_ps(4.0f), _mm512_set1_ps(2.0f)), zero);
    const __m512 h = _mm512_add_ps(_mm512_maskz_div_ps(coloured, num, spread), base);
    _mm512_storeu_ps(value + i, max);
    _mm512_storeu_ps(saturation + i, _mm512_maskz_div_ps(coloured, spread, max));
    _mm512_storeu_ps(hue + i, _mm512_maskz_mul_ps(coloured, _mm512_set1_ps(60.0f), h));
  }
  for (; i < count; ++i)
    RgbToHsv(px[4 * i + 2] / 255.0f, px[4 * i + 1] / 255.0f, px[4 * i] / 255.0f, hue[i], saturation[i], value[i]);
}

// Expects hue in degrees, from -60 up to but not including 360, so that the floor selects one of
// six sectors. For hue 90 with saturation and value 1, the sector is 1 and the fraction 0.5,
// giving red 0.5, green 1, blue 0.
HSL_AVX512 void HsvToRgbRowAvx512(const float* hue, const float* saturation, const float* value, int count,
                                  float* red, float* green, float* blue) {
  const __m512 one = _mm512_set1_ps(1.0f);
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m512 h = _mm512_loadu_ps(hue + i), s = _mm512_loadu_ps(saturation + i), v = _mm512_loadu_ps(value + i);
    const __m512 t = _mm512_div_ps(h, _mm512_set1_ps(60.0f));
    // Rounding down rather than towards zero matters for negative hues: -30 gives sector -1 with
    // fraction 0.5, the same colour as 330 degrees.
    const __m512 fi = _mm512_roundscale_ps(t, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512 f = _mm512_sub_ps(t, fi);
    // p is the lowest channel, q falls across the sector and u rises across it; v is the highest.
    const __m512 p = _mm512_mul_ps(v, _mm512_sub_ps(one, s));
    const __m512 q = _mm512_mul_ps(v, _mm512_sub_ps(one, _mm512_mul_ps(s, f)));
    const __m512 u = _mm512_mul_ps(v, _mm512_sub_ps(one, _mm512_mul_ps(s, _mm512_sub_ps(one, f))));
    __mmask16 sector[5];
    for (int k = 0; k < 5; ++k) sector[k] = _mm512_cmp_ps_mask(fi, _mm512_set1_ps(static_cast<float>(k)), _CMP_EQ_OQ);
    // The last sector (5, -1, or out of range) first, then the others over it.
    __m512 r = v, g = p, b = q;
    r = _mm512_mask_mov_ps(r, sector[0], v), g = _mm512_mask_mov_ps(g, sector[0], u), b = _mm512_mask_mov_ps(b, sector[0], p);
    r = _mm512_mask_mov_ps(r, sector[1], q), g = _mm512_mask_mov_ps(g, sector[1], v), b = _mm512_mask_mov_ps(b, sector[1], p);
    r = _mm512_mask_mov_ps(r, sector[2], p), g = _mm512_mask_mov_ps(g, sector[2], v), b = _mm512_mask_mov_ps(b, sector[2], u);
    r = _mm512_mask_mov_ps(r, sector[3], p), g = _mm512_mask_mov_ps(g, sector[3], q), b = _mm512_mask_mov_ps(b, sector[3], v);
    r = _mm512_mask_mov_ps(r, sector[4], u), g = _mm512_mask_mov_ps(g, sector[4], p), b = _mm512_mask_mov_ps(b, sector[4], v);
    // With zero saturation the value goes to all three channels, so the hue has no effect even if
    // it isn't finite.
    const __mmask16 grey = _mm512_cmp_ps_mask(s, _mm512_setzero_ps(), _CMP_EQ_OQ);
    _mm512_storeu_ps(red + i, _mm512_mask_mov_ps(r, grey, v));
    _mm512_storeu_ps(green + i, _mm512_mask_mov_ps(g, grey, v));
    _mm512_storeu_ps(blue + i, _mm512_mask_mov_ps(b, grey, v));
  }
  for (; i < count; ++i) HsvToRgb(hue[i], saturation[i], value[i], red[i], green[i], blue[i]);
}

// Gate for the AVX-512 functions above: executing them on a processor without those instructions
// would fault, so each caller asks here first.
bool HslAvx512() { return platform::VectorUnitAllowed(platform::VectorUnit::kAvx512); }
#endif

}  // namespace

// Splits count four-byte pixels into three separate byte arrays of at least count entries each;
// alpha is dropped. Both paths give the same bytes, so the choice of path doesn't affect the
// output.
void RgbToHslRow(const BYTE* pixels, int count, BYTE* hue, BYTE* lightness, BYTE* saturation) {
  if (count <= 0) return;
#if PLATFORM_X86_VECTORS
  if (HslAvx512()) return RgbToHslRowAvx512(pixels, count, hue, lightness, saturation);
#endif
  RgbToHslRowScalar(pixels, count, hue, lightness, saturation);
}

// Inverse of RgbToHslRow up to rounding. It keeps the alpha bytes already in pixels, so that
// buffer must be initialised beforehand.
void HslToRgbRow(const BYTE* hue, const BYTE* lightness, const BYTE* saturation, int count, BYTE* pixels) {
  if (count <= 0) return;
#if PLATFORM_X86_VECTORS
  if (HslAvx512()) return HslToRgbRowAvx512(hue, lightness, saturation, count, pixels);
#endif
  HslToRgbRowScalar(hue, lightness, saturation, count, pixels);
}

// Float counterpart of RgbToHslRow: channels are divided by 255 first, and no rounding to bytes
// takes place.
void RgbToHsvRow(const BYTE* pixels, int count, float* hue, float* saturation, float* value) {
  if (count <= 0) return;
#if PLATFORM_X86_VECTORS
  if (HslAvx512()) return RgbToHsvRowAvx512(pixels, count, hue, saturation, value);
#endif
  for (int i = 0; i < count; ++i)
    RgbToHsv(pixels[4 * i + 2] / 255.0f, pixels[4 * i + 1] / 255.0f, pixels[4 * i] / 255.0f, hue[i], saturation[i],
             value[i]);
}

// Writes three separate float arrays rather than packed pixels, so scaling back to bytes is left
// to the caller.
void HsvToRgbRow(const float* hue, const float* saturation, const float* value, int count, float* red, float* green,
                 float* blue) {
  if (count <= 0) return;
#if PLATFORM_X86_VECTORS
  if (HslAvx512())
    return HsvToRgbRowAvx512(hue, saturation, value, count, red, green, blue);
#endif
  for (int i = 0; i < count; ++i) HsvToRgb(hue[i], saturation[i], value[i], red[i], green[i], blue[i]);
}
