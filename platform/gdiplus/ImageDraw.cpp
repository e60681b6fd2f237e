/*
 * Draws a source image onto a 32-bit surface through an inverse affine map: a target pixel's
 * position is turned into a source position, which is sampled there and then copied or composited
 * with straight alpha. DrawMapped walks the clip row by row, lets RowRange narrow the row to
 * pixels that land in the source rectangle, and sends what remains to a whole-pixel, nearest or
 * bilinear loop. The per-pixel helpers define the result; the eight- and sixteen-lane loops repeat
 * their arithmetic, so a change to the rounding or shortcuts of one has to be made in all three.
 * The vector loops are reached through function pointers that are null where the processor or
 * build lacks them. SampleBilinear gives one bilinear sample for a single position.
 */
#include "platform/gdiplus/ImageDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/VectorUnits.h"
#include "platform/gdiplus/Compositing.h"

#if PLATFORM_X86_VECTORS
#if !defined(__clang__)
// GCC 12 warns inside its own AVX-512 headers (their undefined-register idiom).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace Gdiplus::draw {

namespace {

// Positions that land on an edge within this distance count as on it (left/top in, right/bottom out),
// so that exact edges survive rounding in the inverse map.
constexpr double kEdge = 1e-7;

// Mixes four channels in two multiplies per pixel by keeping two channels in each word, 16 bits
// apart. f runs 0..256, so a channel sum is at most 255 * 256 + 128 = 65408 and cannot carry into
// its neighbour. Mixing 10 and 20 with f = 64 gives (1920 + 1280 + 128) >> 8 = 13.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((a & 0xFF00FF) * g + (b & 0xFF00FF) * f + 0x800080) >> 8) & 0xFF00FF;
  // Alpha and green are moved down for the multiply, and their products already end up in the
  // upper byte of each half, so masking replaces the shift back.
  const std::uint32_t ag = (((a >> 8) & 0xFF00FF) * g + ((b >> 8) & 0xFF00FF) * f + 0x800080) & 0xFF00FF00;
  return rb | ag;
}

// Bilinear of four straight pixels; fx, fy in 0..256. Mixed alphas are weighted by alpha so that
// transparent neighbours do not darken the colour.
inline std::uint32_t Bilerp(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10, std::uint32_t p11, std::uint32_t fx,
                            std::uint32_t fy) {
  // Four equal pixels return unchanged, which also keeps the colour of a fully transparent pixel;
  // the equal-alpha branch below returns plain 0 for alpha 0 instead.
  if (((p00 ^ p01) | (p00 ^ p10) | (p00 ^ p11)) == 0) return p00;
  const std::uint32_t a00 = p00 >> 24, a01 = p01 >> 24, a10 = p10 >> 24, a11 = p11 >> 24;
  if (a00 == a01 && a00 == a10 && a00 == a11) {
    if (a00 == 0) return 0;
    return Lerp(Lerp(p00, p01, fx), Lerp(p10, p11, fx), fy);
  }
  // The four weights add up to 65536. Take an opaque pixel with red 200 beside a transparent black
  // one at fx = 128, fy = 0: w00 and w01 are 32768, alpha becomes 128, and red stays 200 because
  // the transparent pixel has weight 0 in the colour mean.
  const std::uint32_t w00 = (256 - fx) * (256 - fy), w01 = fx * (256 - fy), w10 = (256 - fx) * fy, w11 = fx * fy;
  if ((((p00 ^ p01) | (p00 ^ p10) | (p00 ^ p11)) & 0xFFFFFF) == 0) {
    // One colour under varying alpha (how layers are built): only alpha needs mixing.
    const std::uint32_t a = (a00 * w00 + a01 * w01 + a10 * w10 + a11 * w11 + 32768) >> 16;
    // Alpha that rounds to 0 drops the colour too, so this shortcut agrees with the A < 32768 test
    // of the general branch.
    return a == 0 ? 0 : (p00 & 0xFFFFFF) | (a << 24);
  }
  const std::uint32_t q00 = w00 * a00, q01 = w01 * a01, q10 = w10 * a10, q11 = w11 * a11;
  // At most 255 * 65536, which is below 2^24; the vector versions depend on this bound for exact
  // conversions and for products that fit 32 bits.
  const std::uint32_t A = q00 + q01 + q10 + q11;
  if (A < 32768) return 0;  // rounds to alpha 0
  const double half = A / 2, inv = 1.0 / A;
  std::uint32_t out = ((A + 32768) >> 16) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t c = ((p00 >> shift) & 0xFF) * q00 + ((p01 >> shift) & 0xFF) * q01 +
                            ((p10 >> shift) & 0xFF) * q10 + ((p11 >> shift) & 0xFF) * q11;
    // Multiplying by the reciprocal can land just under a whole number, and truncation would then
    // lose one. The nudge repairs that without lifting other quotients: they are multiples of 1 /
    // A, so they lie at least about 6e-8 below the next whole number.
    out |= static_cast<std::uint32_t>((c + half) * inv + 1e-9) << shift;
  }
  return out;
}

// Writes one straight-alpha pixel. A copy replaces the target, transparent pixels included, and
// fills in alpha 255 on an opaque surface. Blending does not look at opaque: source over a target
// with alpha 255 gives alpha 255 again, so such a surface stays opaque as long as it started so.
inline void Put(std::uint8_t* d, std::uint32_t px, bool copy, bool opaque) {
  if (copy) {
    if (opaque) px |= 0xFF000000u;
    std::memcpy(d, &px, 4);
    return;
  }
  const std::uint32_t a = px >> 24;
  if (a == 255) {
    std::memcpy(d, &px, 4);
  } else if (a != 0) {
    compositing::BlendOver(d, px);
  }
}

// The x range [xa, xb) of row y where the mapped position is inside the source rectangle.
bool RowRange(const ImageMapping& m, int y, int xmin, int xmax, int& xa, int& xb) {
  // Solves the two source-rectangle inequalities for x to get an approximate range, then trims it
  // with the exact test. The pixels inside form one unbroken interval, because both coordinates
  // are linear in x, so trimming from the two ends is enough. A false result means nothing to
  // draw, and xa and xb may then be unset.
  double lo = xmin, hi = xmax;
  auto limit = [&](double a, double c, double s0, double s1) {
    // s0 <= a x + c < s1
    if (a == 0) {
      // This coordinate is constant along the row, so the row is either unrestricted by it or
      // empty. Emptiness survives a second call, since lo can only grow and hi only shrink.
      if (!(c >= s0 - kEdge && c < s1 - kEdge)) hi = lo - 1;
      return;
    }
    double x0 = (s0 - c) / a, x1 = (s1 - c) / a;
    // Dividing by a negative step reverses the inequality, so the two crossings trade places; this
    // is the case of a mirrored image.
    if (a < 0) std::swap(x0, x1);
    // One pixel of slack on either side keeps rounding in the divisions from losing a border
    // pixel; the exact test removes the surplus.
    lo = std::max(lo, x0 - 1);
    hi = std::min(hi, x1 + 1);
  };
  const double cu = m.uy * y + m.u0, cv = m.vy * y + m.v0;
  limit(m.ux, cu, m.su0, m.su1);
  limit(m.vx, cv, m.sv0, m.sv1);
  if (!(hi >= lo)) return false;
  xa = static_cast<int>(std::max<double>(xmin, std::floor(lo)));
  // The end is exclusive, hence the extra one. With u = 0.5 x, a source 0..2 and a row of 0..10,
  // hi is 5 and xb starts at 6; pixels 5 and 4 map to 2.5 and 2.0 and are trimmed, leaving [0, 4).
  xb = static_cast<int>(std::min<double>(xmax, std::ceil(hi) + 1));
  auto inside = [&](int x) {
    const double u = m.ux * x + cu, v = m.vx * x + cv;
    // Both bounds shift by the same tolerance, so two images that share an edge do not both claim
    // a pixel lying on it: one takes it as its left edge, the other rejects it as its right.
    return u >= m.su0 - kEdge && u < m.su1 - kEdge && v >= m.sv0 - kEdge && v < m.sv1 - kEdge;
  };
  while (xa < xb && !inside(xa)) ++xa;
  while (xb > xa && !inside(xb - 1)) --xb;
  return xa < xb;
}

// Turns one coordinate into two neighbouring indices and a weight in 1/256 units, with lo and hi
// inclusive. Outside the range, and at hi itself, both indices become the same edge pixel, so hi +
// 1 is not read.
inline void Split(double u, int lo, int hi, int& i0, int& i1, std::uint32_t& f) {
  double fl = std::floor(u);
  int i = static_cast<int>(fl);
  int frac = static_cast<int>((u - fl) * 256.0 + 0.5);
  // A fraction can round up to a full pixel: 3.999 gives 256, which becomes index 4 with weight 0.
  // The carry has to come before the range checks, because it may move the index onto hi.
  if (frac >= 256) {
    ++i;
    frac = 0;
  }
  if (i < lo) {
    i0 = i1 = lo;
    f = 0;
  } else if (i >= hi) {
    i0 = i1 = hi;
    f = 0;
  } else {
    i0 = i;
    i1 = i + 1;
    f = static_cast<std::uint32_t>(frac);
  }
}

// Whole coordinates are pixel positions, so adding one half before the floor picks the closest
// one, with halves going up: 2.5 gives 3. The clamp keeps tolerated edge positions within the
// allowed indices.
inline int Nearest(double u, int lo, int hi) {
  int i = static_cast<int>(std::floor(u + 0.5));
  return std::clamp(i, lo, hi);
}

#if PLATFORM_X86_VECTORS
// Eight target pixels at a time on AVX2. Every step computes what the per-pixel code above does,
// to the bit: the same branches of Bilerp chosen lane by lane, the same integer rounding, and the
// divisions either in the same double operations or in single precision where the operands are
// whole numbers below 2^24 and the quotient's floor is provably the same.
#define DRAW_AVX2 __attribute__((target("avx2")))

DRAW_AVX2 inline __m256i Set(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }

// Lerp on eight packed pixels; f and g = 256 - f repeated in both 16-bit halves of each lane.
// Each 16-bit half holds one channel product below 2^16, so 16-bit multiplies are exact.
DRAW_AVX2 inline __m256i Lerp8(__m256i a, __m256i b, __m256i f, __m256i g) {
  // The rounding constant still fits after the multiplies, 65280 + 128 = 65408, so the wrapping
  // 16-bit adds do not wrap. Since f and g add up to 256, the two products together stay within
  // 65280.
  const __m256i m = Set(0xFF00FF), r = Set(0x800080);
  const __m256i rb = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, m), g), _mm256_mullo_epi16(_mm256_and_si256(b, m), f)), r);
  const __m256i ag = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(a, 8), m), g),
                                                       _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(b, 8), m), f)),
                                      r);
  return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(rb, 8), m), _mm256_and_si256(ag, Set(0xFF00FF00)));
}

// One 8-bit channel of eight packed pixels.
DRAW_AVX2 inline __m256i Channel(__m256i p, __m128i shift) { return _mm256_and_si256(_mm256_srl_epi32(p, shift), Set(0xFF)); }

// Unsigned 32-bit lanes (four of them, from the low or high half) to doubles, exactly.
DRAW_AVX2 inline __m256d U32ToDouble(__m128i v) {
  // The conversion instruction reads signed integers, so flipping the top bit first subtracts 2^31
  // and the double addition restores it. For 3000000000 the signed value is 852516352, and adding
  // 2147483648 gives 3000000000 back.
  return _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(v, _mm_set1_epi32(INT32_MIN))), _mm256_set1_pd(2147483648.0));
}

// The general branch of Bilerp for the lanes in `lanes`: alpha-weighted mean, one reciprocal of the
// weight sum per pixel. Where all four neighbours have one colour that mean is the colour itself
// (as Bilerp's own shortcut for layers of one colour), so only alpha needs mixing.
DRAW_AVX2 inline __m256i BilerpWeighted8(__m256i p00, __m256i p01, __m256i p10, __m256i p11, __m256i fx,
                                         __m256i fy, __m256i lanes) {
  const __m256i gy = _mm256_sub_epi32(Set(256), fy);
  const __m256i w01 = _mm256_mullo_epi32(fx, gy), w11 = _mm256_mullo_epi32(fx, fy);
  // (256 - fx) * gy is 256 gy - fx gy, so two of the four weights come from a shift and a
  // subtraction instead of further multiplies.
  const __m256i w00 = _mm256_sub_epi32(_mm256_slli_epi32(gy, 8), w01), w10 = _mm256_sub_epi32(_mm256_slli_epi32(fy, 8), w11);
  const __m256i q00 = _mm256_mullo_epi32(w00, _mm256_srli_epi32(p00, 24));
  const __m256i q01 = _mm256_mullo_epi32(w01, _mm256_srli_epi32(p01, 24));
  const __m256i q10 = _mm256_mullo_epi32(w10, _mm256_srli_epi32(p10, 24));
  const __m256i q11 = _mm256_mullo_epi32(w11, _mm256_srli_epi32(p11, 24));
  const __m256i A = _mm256_add_epi32(_mm256_add_epi32(q00, q01), _mm256_add_epi32(q10, q11));
  const __m256i alpha = _mm256_srli_epi32(_mm256_add_epi32(A, Set(32768)), 16);
  // Below half a unit of alpha the pixel is transparent black.
  const __m256i visible = _mm256_xor_si256(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256()), _mm256_set1_epi32(-1));
  const __m256i colours = _mm256_and_si256(
      _mm256_or_si256(_mm256_or_si256(_mm256_xor_si256(p00, p01), _mm256_xor_si256(p00, p10)), _mm256_xor_si256(p00, p11)),
      Set(0xFFFFFF));
  // Tests colour differences in the requested lanes alone. Other lanes hold arbitrary results on
  // either path, and the caller has to discard them by blending with the same mask.
  if (_mm256_testz_si256(lanes, colours))
    return _mm256_and_si256(visible, _mm256_or_si256(_mm256_and_si256(p00, Set(0xFFFFFF)), _mm256_slli_epi32(alpha, 24)));
  const __m256i half = _mm256_srli_epi32(A, 1);
  const __m256d one = _mm256_set1_pd(1.0), nudge = _mm256_set1_pd(1e-9);
  // A fits in 24 bits, so the signed conversion is exact. A lane with A = 0 yields infinity here
  // and a meaningless colour later; the visible mask clears it at the end.
  const __m256d invLo = _mm256_div_pd(one, _mm256_cvtepi32_pd(_mm256_castsi256_si128(A)));
  const __m256d invHi = _mm256_div_pd(one, _mm256_cvtepi32_pd(_mm256_extracti128_si256(A, 1)));
  __m256i out = _mm256_slli_epi32(alpha, 24);
  for (int shift = 0; shift < 24; shift += 8) {
    const __m128i sh = _mm_cvtsi32_si128(shift);
    const __m256i c = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(Channel(p00, sh), q00), _mm256_mullo_epi32(Channel(p01, sh), q01)),
        _mm256_add_epi32(_mm256_mullo_epi32(Channel(p10, sh), q10), _mm256_mullo_epi32(Channel(p11, sh), q11)));
    // c + half stays below 2^32 (c <= 255 A and A < 2^24).
    const __m256i n = _mm256_add_epi32(c, half);
    // Multiply, nudge and truncate in the same order and precision as Bilerp. Replacing the
    // reciprocal by a direct division, or double by float, could change single units of a channel.
    const __m128i lo = _mm256_cvttpd_epi32(
        _mm256_add_pd(_mm256_mul_pd(U32ToDouble(_mm256_castsi256_si128(n)), invLo), nudge));
    const __m128i hi = _mm256_cvttpd_epi32(
        _mm256_add_pd(_mm256_mul_pd(U32ToDouble(_mm256_extracti128_si256(n, 1)), invHi), nudge));
    out = _mm256_or_si256(out, _mm256_sll_epi32(_mm256_set_m128i(hi, lo), sh));
  }
  return _mm256_and_si256(visible, out);
}

// Bilerp on eight lanes: one of four neighbours equal everywhere, equal alphas, or the weighted mean.
DRAW_AVX2 inline __m256i Bilerp8(__m256i p00, __m256i p01, __m256i p10, __m256i p11, __m256i fx, __m256i fy) {
  // The lanes fall into three disjoint groups, as the tests in Bilerp do: all neighbours equal,
  // equal alpha but different colours, and mixed alpha. Each costly group is computed only if some
  // lane needs it, and the result is blended into those lanes.
  const __m256i same = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(p00, p01), _mm256_cmpeq_epi32(p00, p10)),
                                        _mm256_cmpeq_epi32(p00, p11));
  const __m256i a00 = _mm256_srli_epi32(p00, 24);
  const __m256i sameAlpha =
      _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(a00, _mm256_srli_epi32(p01, 24)),
                                        _mm256_cmpeq_epi32(a00, _mm256_srli_epi32(p10, 24))),
                       _mm256_cmpeq_epi32(a00, _mm256_srli_epi32(p11, 24)));
  const __m256i lerpLanes = _mm256_andnot_si256(same, sameAlpha);
  const __m256i ones = _mm256_set1_epi32(-1);
  __m256i out = p00;
  if (!_mm256_testz_si256(lerpLanes, ones)) {
    // Lerp8 multiplies 16-bit halves, so the weight is repeated in the upper half. It is at most
    // 255 here, and 256 - f is then 1..256, which fits as well.
    const __m256i fx2 = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16)), fy2 = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
    const __m256i g256 = Set(0x01000100);
    const __m256i gx2 = _mm256_sub_epi16(g256, fx2), gy2 = _mm256_sub_epi16(g256, fy2);
    __m256i l = Lerp8(Lerp8(p00, p01, fx2, gx2), Lerp8(p10, p11, fx2, gx2), fy2, gy2);
    // Equal alphas of 0 must give 0, colour bits included, as in Bilerp.
    l = _mm256_andnot_si256(_mm256_cmpeq_epi32(a00, _mm256_setzero_si256()), l);
    out = _mm256_blendv_epi8(out, l, lerpLanes);
  }
  const __m256i mixed = _mm256_andnot_si256(_mm256_or_si256(same, sameAlpha), ones);
  // Lanes with equal neighbours also have equal alphas, so what is left after both masks is
  // exactly the general case.
  if (!_mm256_testz_si256(mixed, ones)) out = _mm256_blendv_epi8(out, BilerpWeighted8(p00, p01, p10, p11, fx, fy, mixed), mixed);
  return out;
}

// Straight-alpha source over on eight lanes, as BlendOver: with k = da (255 - sa), s = 255 sa and
// A = s + k, colour = (source s + destination k + A / 2) / A and alpha = (A + 127) / 255. That one
// formula gives BlendOver's shortcuts exactly (sa = 255 or da = 0: the source; da = 255: the
// division by 255), and the numerators stay below 2^24, so single precision holds them exactly and
// its correctly rounded quotient (A <= 65025) truncates to the true floor.
DRAW_AVX2 inline __m256i Over8(__m256i d, __m256i px) {
  const __m256i sa = _mm256_srli_epi32(px, 24), da = _mm256_srli_epi32(d, 24);
  // Source alpha 0 leaves the destination as it is (its colour too); an opaque source or a
  // transparent destination gives the source.
  const __m256i keep = _mm256_cmpeq_epi32(sa, _mm256_setzero_si256());
  const __m256i take = _mm256_or_si256(_mm256_cmpeq_epi32(sa, Set(255)), _mm256_cmpeq_epi32(da, _mm256_setzero_si256()));
  // When each lane is settled by one of the two shortcuts, the divisions are skipped. Keep decides
  // the blend, so a lane in which source and destination are both transparent retains the
  // destination.
  if (_mm256_testc_si256(_mm256_or_si256(keep, take), _mm256_set1_epi32(-1))) return _mm256_blendv_epi8(px, d, keep);
  // Both factors are at most 255 and the product at most 65025, so the 16-bit multiply holds it
  // whole and the upper half of the lane stays 0.
  const __m256i k = _mm256_mullo_epi16(da, _mm256_sub_epi32(Set(255), sa));
  const __m256i s = _mm256_sub_epi32(_mm256_slli_epi32(sa, 8), sa);
  const __m256i A = _mm256_add_epi32(s, k);
  const __m256 Af = _mm256_cvtepi32_ps(A), sf = _mm256_cvtepi32_ps(s), kf = _mm256_cvtepi32_ps(k);
  const __m256 half = _mm256_cvtepi32_ps(_mm256_srli_epi32(A, 1));
  // For source alpha 128 over destination alpha 128, s = 32640, k = 16256 and A = 48896, so alpha
  // is 49023 / 255, truncated to 192. A source channel of 200 over 100 gives 8178048 / 48896,
  // truncated to 167.
  __m256i out = _mm256_slli_epi32(
      _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(A, Set(127))), _mm256_set1_ps(255.0f))), 24);
  for (int shift = 0; shift < 24; shift += 8) {
    const __m128i sh = _mm_cvtsi32_si128(shift);
    const __m256 sc = _mm256_cvtepi32_ps(Channel(px, sh)), dc = _mm256_cvtepi32_ps(Channel(d, sh));
    const __m256 n = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(sc, sf), _mm256_mul_ps(dc, kf)), half);
    out = _mm256_or_si256(out, _mm256_sll_epi32(_mm256_cvttps_epi32(_mm256_div_ps(n, Af)), sh));
  }
  // Needed for correctness as well as for untouched pixels: with both alphas 0 the sum A is 0 and
  // the division above has no usable result, so the destination is put back.
  return _mm256_blendv_epi8(out, d, keep);
}

// Lanes 0..n-1 of eight.
DRAW_AVX2 inline __m256i FirstLanes(int n) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Composites (or copies) eight computed pixels into d[0..n), n <= 8.
DRAW_AVX2 inline void Store8(std::uint32_t* d, int n, __m256i px, bool copy, bool opaque) {
  if (copy) {
    if (opaque) px = _mm256_or_si256(px, Set(0xFF000000u));
    // A partial block goes through a masked store, so pixels past the end of the run are not
    // written, even at the end of the surface.
    if (n == 8)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), px);
    else
      _mm256_maskstore_epi32(reinterpret_cast<int*>(d), FirstLanes(n), px);
    return;
  }
  if (n == 8) {
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), Over8(old, px));
  } else {
    // Lanes past the run load as 0, a transparent destination, so they count as settled in Over8
    // and do not force the divisions; the same mask keeps them from being stored.
    const __m256i lanes = FirstLanes(n);
    const __m256i old = _mm256_maskload_epi32(reinterpret_cast<const int*>(d), lanes);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d), lanes, Over8(old, px));
  }
}

// The 32-bit halves of two vectors of four 64-bit lanes: the low words of lanes 0..7 and the high words.
DRAW_AVX2 inline void SplitWords(__m256i a, __m256i b, __m256i& lo, __m256i& hi) {
  // In a 32.32 position the high word is the whole pixel and the low word the fraction. The
  // permutation gathers low words in one 128-bit half and high words in the other; joining
  // matching halves of x and y keeps the lanes in pixel order.
  const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const __m256i x = _mm256_permutevar8x32_epi32(a, order), y = _mm256_permutevar8x32_epi32(b, order);
  lo = _mm256_permute2x128_si256(x, y, 0x20);
  hi = _mm256_permute2x128_si256(x, y, 0x31);
}

// One axis of the clamped sample position: whole part i0, next i1 and weight f (0 where clamped).
DRAW_AVX2 inline void Clamp8(__m256i i, __m256i frac, int c0, int c1, __m256i& i0, __m256i& i1, __m256i& f) {
  // Same order of cases as Split: below the range wins, and from c1 onward both indices are c1.
  // The comparison with c1 - 1 expresses i >= c1, as only greater-than is available for these
  // integers.
  const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(c0), i);
  const __m256i above = _mm256_andnot_si256(below, _mm256_cmpgt_epi32(i, _mm256_set1_epi32(c1 - 1)));
  const __m256i lo = _mm256_set1_epi32(c0), hi = _mm256_set1_epi32(c1);
  i0 = _mm256_blendv_epi8(_mm256_blendv_epi8(i, hi, above), lo, below);
  i1 = _mm256_blendv_epi8(_mm256_blendv_epi8(_mm256_add_epi32(i, _mm256_set1_epi32(1)), hi, above), lo, below);
  f = _mm256_andnot_si256(_mm256_or_si256(below, above), frac);
}

// The bilinear loop of DrawMapped over n target pixels from d, positions u, v in 32.32 fixed point.
DRAW_AVX2 __attribute__((always_inline)) inline void BilinearRun8(std::uint32_t* d, int n, const std::uint32_t* s, int sw, std::int64_t u,
                               std::int64_t v, std::int64_t du, std::int64_t dv, const ImageMapping& m, bool copy,
                               bool opaque) {
  // Lane j starts at u + j du. Integer steps add without rounding, so the positions are identical
  // to those the scalar loop reaches by adding du once per pixel.
  __m256i u03 = _mm256_add_epi64(_mm256_set1_epi64x(u), _mm256_setr_epi64x(0, du, 2 * du, 3 * du));
  __m256i v03 = _mm256_add_epi64(_mm256_set1_epi64x(v), _mm256_setr_epi64x(0, dv, 2 * dv, 3 * dv));
  const __m256i du4 = _mm256_set1_epi64x(4 * du), dv4 = _mm256_set1_epi64x(4 * dv);
  const __m256i du8 = _mm256_set1_epi64x(8 * du), dv8 = _mm256_set1_epi64x(8 * dv);
  __m256i u47 = _mm256_add_epi64(u03, du4), v47 = _mm256_add_epi64(v03, dv4);
  const __m256i swv = _mm256_set1_epi32(sw), alphaBits = Set(0xFF000000u);
  const int* base = reinterpret_cast<const int*>(s);
  for (int x = 0; x < n; x += 8) {
    __m256i ulo, uhi, vlo, vhi;
    SplitWords(u03, u47, ulo, uhi);
    SplitWords(v03, v47, vlo, vhi);
    // The positions move on before the block is sampled, because the loop may continue early for a
    // transparent block and must not then repeat the same positions.
    u03 = _mm256_add_epi64(u03, du8);
    u47 = _mm256_add_epi64(u47, du8);
    v03 = _mm256_add_epi64(v03, dv8);
    v47 = _mm256_add_epi64(v47, dv8);
    __m256i x0, x1, fx, y0, y1, fy;
    // The top eight bits of the fraction are the weight, 0..255. Clamping also covers the unused
    // lanes of a short last block: their positions may lie outside the source, yet the gathers
    // below still read them.
    Clamp8(uhi, _mm256_srli_epi32(ulo, 24), m.clampX0, m.clampX1, x0, x1, fx);
    Clamp8(vhi, _mm256_srli_epi32(vlo, 24), m.clampY0, m.clampY1, y0, y1, fy);
    // Row offsets and gather indices are signed 32-bit pixel counts, which is why DrawMapped uses
    // this loop only for sources of fewer than 2^31 pixels.
    const __m256i row0 = _mm256_mullo_epi32(y0, swv), row1 = _mm256_mullo_epi32(y1, swv);
    const __m256i p00 = _mm256_i32gather_epi32(base, _mm256_add_epi32(row0, x0), 4);
    const __m256i p01 = _mm256_i32gather_epi32(base, _mm256_add_epi32(row0, x1), 4);
    const __m256i p10 = _mm256_i32gather_epi32(base, _mm256_add_epi32(row1, x0), 4);
    const __m256i p11 = _mm256_i32gather_epi32(base, _mm256_add_epi32(row1, x1), 4);
    // Four transparent neighbours everywhere: nothing to blend.
    if (!copy &&
        _mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(p00, p01), _mm256_or_si256(p10, p11)), alphaBits))
      continue;
    // Blending uses the lane count to leave pixels after the run alone; the block may still
    // contain transparent lanes, which Over8 passes through.
    Store8(d + x, std::min(8, n - x), Bilerp8(p00, p01, p10, p11, fx, fy), copy, opaque);
  }
}

// A separate function with the common signature, so that its address can be chosen at run time
// while the shared body is inlined under the AVX2 target.
DRAW_AVX2 void BilinearRunAvx2(std::uint32_t* d, int n, const std::uint32_t* s, int sw, std::int64_t u,
                               std::int64_t v, std::int64_t du, std::int64_t dv, const ImageMapping& m, bool copy,
                               bool opaque) {
  BilinearRun8(d, n, s, sw, u, v, du, dv, m, copy, opaque);
}

// The same loop sixteen lanes wide on AVX-512, step for step as the eight-lane one.
#define DRAW_AVX512 __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq")))

DRAW_AVX512 inline __m512i Set16(std::uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }

// The same packing and bounds as Lerp8; the 16-bit multiplies and adds on 512-bit vectors are what
// require the avx512bw target.
DRAW_AVX512 inline __m512i Lerp16(__m512i a, __m512i b, __m512i f, __m512i g) {
  const __m512i m = Set16(0xFF00FF), r = Set16(0x800080);
  const __m512i rb = _mm512_add_epi16(
      _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(a, m), g), _mm512_mullo_epi16(_mm512_and_si512(b, m), f)), r);
  const __m512i ag = _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi32(a, 8), m), g),
                                                       _mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi32(b, 8), m), f)),
                                      r);
  return _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(rb, 8), m), _mm512_and_si512(ag, Set16(0xFF00FF00)));
}

DRAW_AVX512 inline __m512i Channel16(__m512i p, __m128i shift) {
  return _mm512_and_si512(_mm512_srl_epi32(p, shift), Set16(0xFF));
}

DRAW_AVX512 inline __m512i BilerpWeighted16(__m512i p00, __m512i p01, __m512i p10, __m512i p11, __m512i fx,
                                            __m512i fy, __mmask16 lanes) {
  const __m512i gy = _mm512_sub_epi32(Set16(256), fy);
  const __m512i w01 = _mm512_mullo_epi32(fx, gy), w11 = _mm512_mullo_epi32(fx, fy);
  const __m512i w00 = _mm512_sub_epi32(_mm512_slli_epi32(gy, 8), w01), w10 = _mm512_sub_epi32(_mm512_slli_epi32(fy, 8), w11);
  const __m512i q00 = _mm512_mullo_epi32(w00, _mm512_srli_epi32(p00, 24));
  const __m512i q01 = _mm512_mullo_epi32(w01, _mm512_srli_epi32(p01, 24));
  const __m512i q10 = _mm512_mullo_epi32(w10, _mm512_srli_epi32(p10, 24));
  const __m512i q11 = _mm512_mullo_epi32(w11, _mm512_srli_epi32(p11, 24));
  const __m512i A = _mm512_add_epi32(_mm512_add_epi32(q00, q01), _mm512_add_epi32(q10, q11));
  const __m512i alpha = _mm512_srli_epi32(_mm512_add_epi32(A, Set16(32768)), 16);
  // Bit masks with one bit per lane take the place of the all-ones lanes used on AVX2; zero-masked
  // moves at the returns then do the clearing.
  const __mmask16 visible = _mm512_test_epi32_mask(alpha, alpha);
  const __m512i colours = _mm512_and_si512(
      _mm512_or_si512(_mm512_or_si512(_mm512_xor_si512(p00, p01), _mm512_xor_si512(p00, p10)), _mm512_xor_si512(p00, p11)),
      Set16(0xFFFFFF));
  // As in the eight-lane version, lanes outside the request are ignored here and have to be
  // discarded by the caller.
  if ((_mm512_test_epi32_mask(colours, colours) & lanes) == 0)
    return _mm512_maskz_mov_epi32(visible,
                                  _mm512_or_si512(_mm512_and_si512(p00, Set16(0xFFFFFF)), _mm512_slli_epi32(alpha, 24)));
  const __m512i half = _mm512_srli_epi32(A, 1);
  const __m512d one = _mm512_set1_pd(1.0), nudge = _mm512_set1_pd(1e-9);
  const __m512d invLo = _mm512_div_pd(one, _mm512_cvtepi32_pd(_mm512_castsi512_si256(A)));
  const __m512d invHi = _mm512_div_pd(one, _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(A, 1)));
  __m512i out = _mm512_slli_epi32(alpha, 24);
  for (int shift = 0; shift < 24; shift += 8) {
    const __m128i sh = _mm_cvtsi32_si128(shift);
    const __m512i c = _mm512_add_epi32(
        _mm512_add_epi32(_mm512_mullo_epi32(Channel16(p00, sh), q00), _mm512_mullo_epi32(Channel16(p01, sh), q01)),
        _mm512_add_epi32(_mm512_mullo_epi32(Channel16(p10, sh), q10), _mm512_mullo_epi32(Channel16(p11, sh), q11)));
    const __m512i n = _mm512_add_epi32(c, half);
    // AVX-512 converts unsigned 32-bit integers directly, so c + half above 2^31 needs no bias.
    // The arithmetic in between is the same as with eight lanes.
    const __m256i lo = _mm512_cvttpd_epu32(
        _mm512_add_pd(_mm512_mul_pd(_mm512_cvtepu32_pd(_mm512_castsi512_si256(n)), invLo), nudge));
    const __m256i hi = _mm512_cvttpd_epu32(
        _mm512_add_pd(_mm512_mul_pd(_mm512_cvtepu32_pd(_mm512_extracti64x4_epi64(n, 1)), invHi), nudge));
    out = _mm512_or_si512(out, _mm512_sll_epi32(_mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1), sh));
  }
  return _mm512_maskz_mov_epi32(visible, out);
}

DRAW_AVX512 inline __m512i Bilerp16(__m512i p00, __m512i p01, __m512i p10, __m512i p11, __m512i fx, __m512i fy) {
  const __mmask16 same = _mm512_cmpeq_epi32_mask(p00, p01) & _mm512_cmpeq_epi32_mask(p00, p10) &
                         _mm512_cmpeq_epi32_mask(p00, p11);
  const __m512i a00 = _mm512_srli_epi32(p00, 24);
  const __mmask16 sameAlpha = _mm512_cmpeq_epi32_mask(a00, _mm512_srli_epi32(p01, 24)) &
                              _mm512_cmpeq_epi32_mask(a00, _mm512_srli_epi32(p10, 24)) &
                              _mm512_cmpeq_epi32_mask(a00, _mm512_srli_epi32(p11, 24));
  // The complement of a 16-bit mask is promoted to int with its upper bits set, so it is cast back
  // to sixteen lanes before use.
  const __mmask16 lerpLanes = sameAlpha & static_cast<__mmask16>(~same);
  __m512i out = p00;
  if (lerpLanes) {
    const __m512i fx2 = _mm512_or_si512(fx, _mm512_slli_epi32(fx, 16)), fy2 = _mm512_or_si512(fy, _mm512_slli_epi32(fy, 16));
    const __m512i g256 = Set16(0x01000100);
    const __m512i gx2 = _mm512_sub_epi16(g256, fx2), gy2 = _mm512_sub_epi16(g256, fy2);
    const __m512i l = Lerp16(Lerp16(p00, p01, fx2, gx2), Lerp16(p10, p11, fx2, gx2), fy2, gy2);
    // Two masks at work: the inner one zeroes results whose common alpha is 0, the outer one
    // leaves lanes with equal or mixed neighbours as they are.
    out = _mm512_mask_mov_epi32(out, lerpLanes, _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(a00, a00), l));
  }
  const __mmask16 mixed = static_cast<__mmask16>(~(same | sameAlpha));
  if (mixed) out = _mm512_mask_mov_epi32(out, mixed, BilerpWeighted16(p00, p01, p10, p11, fx, fy, mixed));
  return out;
}

DRAW_AVX512 inline __m512i Over16(__m512i d, __m512i px) {
  const __m512i sa = _mm512_srli_epi32(px, 24), da = _mm512_srli_epi32(d, 24);
  const __mmask16 keep = _mm512_testn_epi32_mask(sa, sa);
  const __mmask16 take = _mm512_cmpeq_epi32_mask(sa, Set16(255)) | _mm512_testn_epi32_mask(da, da);
  // Without the cast to sixteen bits the comparison would depend on integer promotion; equality
  // means that no lane needs a division.
  if (static_cast<__mmask16>(keep | take) == 0xFFFF) return _mm512_mask_mov_epi32(px, keep, d);
  const __m512i k = _mm512_mullo_epi16(da, _mm512_sub_epi32(Set16(255), sa));
  const __m512i s = _mm512_sub_epi32(_mm512_slli_epi32(sa, 8), sa);
  const __m512i A = _mm512_add_epi32(s, k);
  const __m512 Af = _mm512_cvtepi32_ps(A), sf = _mm512_cvtepi32_ps(s), kf = _mm512_cvtepi32_ps(k);
  const __m512 half = _mm512_cvtepi32_ps(_mm512_srli_epi32(A, 1));
  __m512i out = _mm512_slli_epi32(
      _mm512_cvttps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(_mm512_add_epi32(A, Set16(127))), _mm512_set1_ps(255.0f))), 24);
  for (int shift = 0; shift < 24; shift += 8) {
    const __m128i sh = _mm_cvtsi32_si128(shift);
    const __m512 sc = _mm512_cvtepi32_ps(Channel16(px, sh)), dc = _mm512_cvtepi32_ps(Channel16(d, sh));
    const __m512 n = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(sc, sf), _mm512_mul_ps(dc, kf)), half);
    out = _mm512_or_si512(out, _mm512_sll_epi32(_mm512_cvttps_epi32(_mm512_div_ps(n, Af)), sh));
  }
  // Puts the destination back where the source alpha is 0, which also replaces the 0 / 0 lanes.
  return _mm512_mask_mov_epi32(out, keep, d);
}

// The below mask is applied last and excluded from above, giving the case order of Split. Weights
// are zeroed in clamped lanes, so both neighbours being the same pixel matches weight 0.
DRAW_AVX512 inline void Clamp16(__m512i i, __m512i frac, int c0, int c1, __m512i& i0, __m512i& i1, __m512i& f) {
  const __m512i lo = _mm512_set1_epi32(c0), hi = _mm512_set1_epi32(c1);
  const __mmask16 below = _mm512_cmplt_epi32_mask(i, lo);
  const __mmask16 above = static_cast<__mmask16>(~below) & _mm512_cmpgt_epi32_mask(i, _mm512_set1_epi32(c1 - 1));
  i0 = _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(i, above, hi), below, lo);
  i1 = _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(_mm512_add_epi32(i, _mm512_set1_epi32(1)), above, hi), below, lo);
  f = _mm512_maskz_mov_epi32(static_cast<__mmask16>(~(below | above)), frac);
}

DRAW_AVX512 void BilinearRunAvx512(std::uint32_t* d, int n, const std::uint32_t* s, int sw, std::int64_t u,
                                   std::int64_t v, std::int64_t du, std::int64_t dv, const ImageMapping& m, bool copy,
                                   bool opaque) {
  const __m512i steps = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
  // Lanes are offset by a 64-bit multiply, which belongs to avx512dq. u07 holds pixels 0..7 of the
  // block and u8f pixels 8..15, so each advances by sixteen steps.
  __m512i u07 = _mm512_add_epi64(_mm512_set1_epi64(u), _mm512_mullo_epi64(steps, _mm512_set1_epi64(du)));
  __m512i v07 = _mm512_add_epi64(_mm512_set1_epi64(v), _mm512_mullo_epi64(steps, _mm512_set1_epi64(dv)));
  __m512i u8f = _mm512_add_epi64(u07, _mm512_set1_epi64(8 * du)), v8f = _mm512_add_epi64(v07, _mm512_set1_epi64(8 * dv));
  const __m512i du16 = _mm512_set1_epi64(16 * du), dv16 = _mm512_set1_epi64(16 * dv);
  // Indices 0..15 select words of the first vector and 16..31 of the second. Even words are the
  // fractions and odd words the whole parts, so one permutation each does the work of SplitWords.
  const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  const __m512i odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
  const __m512i swv = _mm512_set1_epi32(sw), alphaBits = Set16(0xFF000000u);
  for (int x = 0; x < n; x += 16) {
    const __m512i ulo = _mm512_permutex2var_epi32(u07, even, u8f), uhi = _mm512_permutex2var_epi32(u07, odd, u8f);
    const __m512i vlo = _mm512_permutex2var_epi32(v07, even, v8f), vhi = _mm512_permutex2var_epi32(v07, odd, v8f);
    u07 = _mm512_add_epi64(u07, du16);
    u8f = _mm512_add_epi64(u8f, du16);
    v07 = _mm512_add_epi64(v07, dv16);
    v8f = _mm512_add_epi64(v8f, dv16);
    __m512i x0, x1, fx, y0, y1, fy;
    Clamp16(uhi, _mm512_srli_epi32(ulo, 24), m.clampX0, m.clampX1, x0, x1, fx);
    Clamp16(vhi, _mm512_srli_epi32(vlo, 24), m.clampY0, m.clampY1, y0, y1, fy);
    const __m512i row0 = _mm512_mullo_epi32(y0, swv), row1 = _mm512_mullo_epi32(y1, swv);
    const __m512i p00 = _mm512_i32gather_epi32(_mm512_add_epi32(row0, x0), s, 4);
    const __m512i p01 = _mm512_i32gather_epi32(_mm512_add_epi32(row0, x1), s, 4);
    const __m512i p10 = _mm512_i32gather_epi32(_mm512_add_epi32(row1, x0), s, 4);
    const __m512i p11 = _mm512_i32gather_epi32(_mm512_add_epi32(row1, x1), s, 4);
    if (!copy && !_mm512_test_epi32_mask(_mm512_or_si512(_mm512_or_si512(p00, p01), _mm512_or_si512(p10, p11)), alphaBits))
      continue;
    __m512i px = Bilerp16(p00, p01, p10, p11, fx, fy);
    const int k = std::min(16, n - x);
    // One bit per pixel left in the run: k = 3 gives binary 111, and k = 16 gives 0xFFFF, since
    // the shift is done in 32 bits.
    const __mmask16 lanes = static_cast<__mmask16>((1u << k) - 1);
    if (copy) {
      if (opaque) px = _mm512_or_si512(px, alphaBits);
    } else {
      // Masked-off destination pixels are not read and come in as 0, so they do not keep Over16
      // from its shortcut.
      px = Over16(_mm512_maskz_loadu_epi32(lanes, d + x), px);
    }
    // A single masked store serves full and partial blocks, for copying and blending alike.
    _mm512_mask_storeu_epi32(d + x, lanes, px);
  }
}

using BilinearRun = void (*)(std::uint32_t*, int, const std::uint32_t*, int, std::int64_t, std::int64_t, std::int64_t,
                             std::int64_t, const ImageMapping&, bool, bool);

// Whole-pixel translation: s[0..n) onto d[0..n).
DRAW_AVX2 __attribute__((always_inline)) inline void DirectRun8(std::uint32_t* d, int n, const std::uint32_t* s,
                                                                bool copy, bool opaque) {
  for (int x = 0; x < n; x += 8) {
    const int k = std::min(8, n - x);
    // The source is masked as well as the target: a run may end at the last pixel of the image,
    // where a full load would read beyond it.
    const __m256i px = k == 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x))
                              : _mm256_maskload_epi32(reinterpret_cast<const int*>(s + x), FirstLanes(k));
    // A wholly transparent block changes nothing when blended, but a copy still has to write it.
    if (!copy && _mm256_testz_si256(px, Set(0xFF000000u))) continue;
    Store8(d + x, k, px, copy, opaque);
  }
}

DRAW_AVX2 void DirectRunAvx2(std::uint32_t* d, int n, const std::uint32_t* s, bool copy, bool opaque) {
  DirectRun8(d, n, s, copy, opaque);
}

// The eight-lane code built for AVX-512: twice the registers and single-instruction blends.
DRAW_AVX512 void DirectRunAvx512(std::uint32_t* d, int n, const std::uint32_t* s, bool copy, bool opaque) {
  DirectRun8(d, n, s, copy, opaque);
}

using DirectRun = void (*)(std::uint32_t*, int, const std::uint32_t*, bool, bool);

// The target attributes let the compiler emit these instructions whatever the build flags, so this
// check must come before a vector function is called; a processor without them would fault.
bool HasAvx2() { return platform::VectorUnitAllowed(platform::VectorUnit::kAvx2); }

bool HasAvx512() { return platform::VectorUnitAllowed(platform::VectorUnit::kAvx512); }

DirectRun VectorDirectRun() {
  // AVX2 is required even for the AVX-512 version, whose target includes it. Null tells DrawMapped
  // to use the per-pixel loop.
  if (!HasAvx2()) return nullptr;
  return HasAvx512() ? DirectRunAvx512 : DirectRunAvx2;
}

// The vector loop this processor takes, or none.
BilinearRun VectorRun() {
  if (!HasAvx2()) return nullptr;
  return HasAvx512() ? BilinearRunAvx512 : BilinearRunAvx2;
}
#else
using BilinearRun = void (*)(std::uint32_t*, int, const std::uint32_t*, int, std::int64_t, std::int64_t, std::int64_t,
                             std::int64_t, const ImageMapping&, bool, bool);
using DirectRun = void (*)(std::uint32_t*, int, const std::uint32_t*, bool, bool);
// Builds without x86 vectors supply the same two selectors returning null, so DrawMapped needs no
// conditional compilation.
BilinearRun VectorRun() { return nullptr; }
DirectRun VectorDirectRun() { return nullptr; }
#endif

}  // namespace

// Takes a source position directly and does not test it against the source rectangle: positions
// beyond the clamp range give the edge pixels. The weights round to the nearest 1/256 as in
// DrawMapped.
std::uint32_t SampleBilinear(const Source& src, const ImageMapping& m, double u, double v) {
  const auto* s = reinterpret_cast<const std::uint32_t*>(src.pixels);
  int x0, x1, y0, y1;
  std::uint32_t fx, fy;
  Split(u, m.clampX0, m.clampX1, x0, x1, fx);
  Split(v, m.clampY0, m.clampY1, y0, y1, fy);
  // Widened to size_t before multiplying, so a large image does not overflow int.
  const std::uint32_t* r0 = s + static_cast<size_t>(y0) * src.width;
  const std::uint32_t* r1 = s + static_cast<size_t>(y1) * src.width;
  return Bilerp(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
}

// Maps target to source, so each target pixel in a run is visited once and no holes appear when
// enlarging. Source and target rows are taken as tightly packed, width * 4 bytes. With copy set,
// pixels are replaced instead of composited; bilinear has no effect on a whole-pixel translation,
// where both filters would pick the same pixel.
void DrawMapped(const Surface& dst, const SpanSet& clip, const Source& src, const ImageMapping& m, bool bilinear,
                bool copy) {
  // An empty image or source rectangle draws nothing; past this point the rectangle has positive
  // width and height, as RowRange expects.
  if (src.width <= 0 || src.height <= 0 || m.su1 <= m.su0 || m.sv1 <= m.sv0) return;
  const auto* s = reinterpret_cast<const std::uint32_t*>(src.pixels);
  // Whole-pixel translation: every sample is exactly one source pixel.
  const bool direct = m.ux == 1 && m.uy == 0 && m.vx == 0 && m.vy == 1 && m.u0 == std::floor(m.u0) &&
                      m.v0 == std::floor(m.v0);
  // Sample indices go through 32-bit lanes.
  const BilinearRun vector =
      static_cast<std::int64_t>(src.width) * src.height < (std::int64_t{1} << 31) ? VectorRun() : nullptr;
  // Copying or blending pixels one to one involves no gather indices, so this loop is not subject
  // to the size limit above.
  const DirectRun vectorDirect = VectorDirectRun();
  // Rows are limited to both the surface and the clip, and an empty overlap leaves the loop
  // without a pass.
  const int yTop = std::max(0, clip.Top()), yEnd = std::min(dst.height, clip.Bottom());
  for (int y = yTop; y < yEnd; ++y) {
    const auto& runs = clip.Row(y);
    if (runs.empty()) continue;
    int xa, xb;
    // The outer bounds of the row's clip runs go in first, which relies on the runs being ordered
    // left to right. Gaps between them are handled by ForEachRun below.
    if (!RowRange(m, y, std::max(0, runs.front().x0), std::min(dst.width, runs.back().x1), xa, xb)) continue;
    std::uint8_t* drow = dst.pixels + static_cast<size_t>(y) * dst.width * 4;
    clip.ForEachRun(y, xa, xb, [&](int r0, int r1) {
      if (direct) {
        const int sy = static_cast<int>(m.v0) + y;
        // The row pointer is shifted by u0, so target x reads source column x + u0: with u0 = -10,
        // target 10 reads column 0. No clamp is applied, because RowRange has already held both
        // coordinates to the source rectangle.
        const std::uint32_t* srow = s + static_cast<size_t>(sy) * src.width + static_cast<int>(m.u0);
        if (vectorDirect)
          vectorDirect(reinterpret_cast<std::uint32_t*>(drow) + r0, r1 - r0, srow + r0, copy, dst.opaque);
        else
          for (int x = r0; x < r1; ++x) Put(drow + x * 4, srow[x], copy, dst.opaque);
        return;
      }
      // The parts of the map that stay constant along the row, so that a pixel costs one multiply
      // and one addition per axis.
      const double cu = m.uy * y + m.u0, cv = m.vy * y + m.v0;
      if (!bilinear) {
        for (int x = r0; x < r1; ++x) {
          // Computed from x afresh rather than stepped, so no error builds up along the run.
          const int sx = Nearest(m.ux * x + cu, m.clampX0, m.clampX1);
          const int sy = Nearest(m.vx * x + cv, m.clampY0, m.clampY1);
          Put(drow + x * 4, s[static_cast<size_t>(sy) * src.width + sx], copy, dst.opaque);
        }
        return;
      }
      // Positions stepped in 32.32 fixed point from the run's first pixel (rounded to 1/256 for the weights).
      const double fu = m.ux * r0 + cu, fv = m.vx * r0 + cv;
      // Multiplying by 2^32 gives the fixed-point form, and 1 << 23 is half of 1/256, so cutting
      // to eight fraction bits rounds to nearest. For 2.999 the sum passes 3 and yields pixel 3
      // with weight 0, the same carry as in Split.
      std::int64_t u = static_cast<std::int64_t>(std::llround(fu * 4294967296.0)) + (1ll << 23);
      std::int64_t v = static_cast<std::int64_t>(std::llround(fv * 4294967296.0)) + (1ll << 23);
      // Rounding the step costs at most 2^-33 of a pixel each time; over 4096 pixels that is
      // 2^-21, far below the 1/256 resolution of the weights.
      const std::int64_t du = std::llround(m.ux * 4294967296.0), dv = std::llround(m.vx * 4294967296.0);
      const int cx0 = m.clampX0, cx1 = m.clampX1, cy0 = m.clampY0, cy1 = m.clampY1;
      const int sw = src.width;
      if (vector) {
        // Receives the rounded start and step of this run, so the vector and per-pixel loops
        // sample from the same positions.
        vector(reinterpret_cast<std::uint32_t*>(drow) + r0, r1 - r0, s, sw, u, v, du, dv, m, copy,
                        dst.opaque);
        return;
      }
      // Stepping in the loop header means that the continue for transparent neighbours still
      // advances the position.
      for (int x = r0; x < r1; ++x, u += du, v += dv) {
        // The right shift floors negative positions too: -0.25 gives pixel -1 with weight 192,
        // where truncation would give 0.
        int x0 = static_cast<int>(u >> 32), y0 = static_cast<int>(v >> 32);
        std::uint32_t fx = static_cast<std::uint32_t>(u >> 24) & 0xFF, fy = static_cast<std::uint32_t>(v >> 24) & 0xFF;
        int x1 = x0 + 1, y1 = y0 + 1;
        // Clamping comes before the reads. From cx1 onward both neighbours are cx1, so x1 does not
        // step past the permitted edge.
        if (x0 < cx0) { x0 = x1 = cx0; fx = 0; } else if (x0 >= cx1) { x0 = x1 = cx1; fx = 0; }
        if (y0 < cy0) { y0 = y1 = cy0; fy = 0; } else if (y0 >= cy1) { y0 = y1 = cy1; fy = 0; }
        const std::uint32_t* row0 = s + static_cast<size_t>(y0) * sw;
        const std::uint32_t* row1 = s + static_cast<size_t>(y1) * sw;
        const std::uint32_t p00 = row0[x0], p01 = row0[x1], p10 = row1[x0], p11 = row1[x1];
        // Skips the blend when all four alphas are 0. A copy must not skip, since transparent
        // pixels have to replace what is there.
        if ((p00 | p01 | p10 | p11) >> 24 == 0 && !copy) continue;
        Put(drow + x * 4, Bilerp(p00, p01, p10, p11, fx, fy), copy, dst.opaque);
      }
    });
  }
}

}  // namespace Gdiplus::draw
