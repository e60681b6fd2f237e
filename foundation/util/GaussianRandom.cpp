/*
 * Turns the runtime's rand() stream into normal noise by the polar method, where each accepted
 * pair of draws yields two values. The single call draws through platform::CrtRand; the bulk call
 * takes the generator state out, steps a local copy and writes it back. Both share g_noise, which
 * carries an unused second value from one call to the next. With AVX-512 the bulk work runs in
 * chunks, first choosing pairs and then computing values. A change to the formula or draw order
 * must be made in every path, or their numbers part.
 */
#include "foundation/util/GaussianRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Rand.h"
#include "platform/core/VectorUnits.h"

#if PLATFORM_X86_VECTORS
#if !defined(__clang__)
// GCC 12 warns inside its own AVX-512 headers (their undefined-register idiom).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace {
// While haveSecond is set, u2 is still to be returned; s is kept with it because both values of a
// pair use the same factor.
struct NoiseState {
  bool haveSecond = false;
  double u1 = 0, u2 = 0, s = 0;
};
NoiseState g_noise;

// The runtime generator's step, as platform::CrtRand takes it.
constexpr std::uint32_t kMultiplier = 214013u, kIncrement = 2531011u;

// Unsigned overflow supplies the modulus 2^32. The result is bits 16 to 30, so 0 to 32767: state 1
// becomes 2745024 and gives 41.
inline int Draw(std::uint32_t& state) {
  state = state * kMultiplier + kIncrement;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

// Maps 0 to -1 and 32767 to 1. The vector code repeats these operations in this order so that the
// rounding is identical.
inline double Unit(int draw) { return draw / 32767.0 * 2 - 1; }

// One value of a pair: the polar method's factor on one of its coordinates.
inline int Scaled(double v, double s) { return static_cast<int>(v * std::sqrt(-2 * std::log(s) / s) * 5); }

struct Pair {
  double u1, u2, s;
};

// Rejects s = 0, which has no logarithm, and points on or outside the unit circle. A rejected
// attempt still uses up two draws, which the vector version has to reproduce.
Pair NextPair(std::uint32_t& state) {
  Pair p;
  do {
    p.u1 = Unit(Draw(state));
    p.u2 = Unit(Draw(state));
    p.s = p.u1 * p.u1 + p.u2 * p.u2;
  } while (!(p.s > 0 && p.s < 1));
  return p;
}

void PortablePairs(int* out, size_t pairs, std::uint32_t& state) {
  for (size_t k = 0; k < pairs; ++k) {
    const Pair p = NextPair(state);
    out[2 * k] = Scaled(p.u1, p.s);
    out[2 * k + 1] = Scaled(p.u2, p.s);
  }
}

#if PLATFORM_X86_VECTORS
// Lets a function use AVX-512 without enabling it for the whole build, so it may be called only
// after the run-time check in GaussianRandoms.
#define NOISE_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw")))

// The generator stepped 1..32 times at once: state_k = a_k state + c_k.
struct Jumps {
  // The aligned loads in AcceptedPairs need the 64-byte alignment.
  alignas(64) std::uint32_t a[32], c[32];
  Jumps() {
    // Composes the step with itself: entry 0 is a single Draw step, and entry 1 has a = M * M and
    // c = I * M + I, for multiplier M and increment I.
    std::uint32_t m = 1, add = 0;
    for (int k = 0; k < 32; ++k) {
      m *= kMultiplier;
      add = add * kMultiplier + kIncrement;
      a[k] = m;
      c[k] = add;
    }
  }
};
const Jumps kJumps;

// Sixteen attempts (32 draws) a step, all checked at once; the accepted ones are packed in
// order until `pairs` are found. The generator ends after the last draw the scalar loop takes.
NOISE_AVX512 size_t AcceptedPairs(double* u1, double* u2, double* s, size_t pairs, std::uint32_t& state) {
  const __m512i aLo = _mm512_load_si512(kJumps.a), aHi = _mm512_load_si512(kJumps.a + 16);
  const __m512i cLo = _mm512_load_si512(kJumps.c), cHi = _mm512_load_si512(kJumps.c + 16);
  // Lane k of lo and hi together holds the state after k + 1 steps. Even lanes give the u1 draws
  // and odd lanes the u2 draws, so attempt j uses draws 2j and 2j + 1.
  const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
  const __m512i low15 = _mm512_set1_epi32(0x7FFF);
  const __m512d range = _mm512_set1_pd(32767.0), two = _mm512_set1_pd(2.0), one = _mm512_set1_pd(1.0);
  const __m512d zero = _mm512_setzero_pd();
  size_t found = 0;
  while (found < pairs) {
    const __m512i seed = _mm512_set1_epi32(static_cast<int>(state));
    const __m512i lo = _mm512_add_epi32(_mm512_mullo_epi32(aLo, seed), cLo);
    const __m512i hi = _mm512_add_epi32(_mm512_mullo_epi32(aHi, seed), cHi);
    alignas(64) std::uint32_t states[32];
    _mm512_store_si512(states, lo);
    _mm512_store_si512(states + 16, hi);
    const __m512i first = _mm512_and_si512(_mm512_srli_epi32(_mm512_permutex2var_epi32(lo, even, hi), 16), low15);
    const __m512i second = _mm512_and_si512(_mm512_srli_epi32(_mm512_permutex2var_epi32(lo, odd, hi), 16), low15);
    __m512d a[2], b[2], q[2];
    unsigned accepted = 0;
    // Eight doubles fill a register, so the sixteen attempts are done in two halves; attempt j
    // ends up as bit j of accepted.
    for (int h = 0; h < 2; ++h) {
      const __m256i fh = h ? _mm512_extracti64x4_epi64(first, 1) : _mm512_castsi512_si256(first);
      const __m256i sh = h ? _mm512_extracti64x4_epi64(second, 1) : _mm512_castsi512_si256(second);
      a[h] = _mm512_sub_pd(_mm512_mul_pd(_mm512_div_pd(_mm512_cvtepi32_pd(fh), range), two), one);
      b[h] = _mm512_sub_pd(_mm512_mul_pd(_mm512_div_pd(_mm512_cvtepi32_pd(sh), range), two), one);
      q[h] = _mm512_add_pd(_mm512_mul_pd(a[h], a[h]), _mm512_mul_pd(b[h], b[h]));
      const unsigned ok = _mm512_cmp_pd_mask(q[h], zero, _CMP_GT_OQ) & _mm512_cmp_pd_mask(q[h], one, _CMP_LT_OQ);
      accepted |= ok << (8 * h);
    }
    int last = 31;  // the last draw taken
    const size_t want = pairs - found;
    // Cuts off attempts past the last one wanted. With want 2 and accepted 101101 in binary, keep
    // becomes 101000, beyond 1000 and accepted 101; the last attempt is 2, so last is 5. When
    // exactly enough were accepted, beyond is 0 and beyond - 1 keeps every bit, while last still
    // excludes rejected attempts that follow.
    if (static_cast<size_t>(__builtin_popcount(accepted)) >= want) {
      unsigned keep = accepted;
      for (size_t k = 0; k < want; ++k) keep &= keep - 1;  // drops the first `want` set bits
      const unsigned beyond = keep & (0u - keep);           // the first attempt not wanted
      accepted &= beyond - 1;
      last = 2 * (31 - __builtin_clz(accepted)) + 1;
    }
    for (int h = 0; h < 2; ++h) {
      const __mmask8 m = static_cast<__mmask8>(accepted >> (8 * h));
      // Writes just the selected lanes, side by side, so the arrays need room for no more than
      // `pairs` values.
      _mm512_mask_compressstoreu_pd(u1 + found, m, a[h]);
      _mm512_mask_compressstoreu_pd(u2 + found, m, b[h]);
      _mm512_mask_compressstoreu_pd(s + found, m, q[h]);
      found += static_cast<size_t>(__builtin_popcount(m));
    }
    state = states[last];
  }
  return found;
}

// Both values of each pair. The logarithm is taken by a series (relative error below 1e-13);
// where a value lies within 1e-8 of a whole number its truncation is taken again with the
// library's logarithm, so every value is the formula's.
NOISE_AVX512 void PairValues(const double* u1, const double* u2, const double* s, size_t pairs, int* out) {
  const __m512d one = _mm512_set1_pd(1.0), half = _mm512_set1_pd(0.5), root2 = _mm512_set1_pd(1.4142135623730951);
  const __m512d ln2hi = _mm512_set1_pd(6.93147180369123816490e-01), ln2lo = _mm512_set1_pd(1.90821492927058770002e-10);
  const __m512d minus2 = _mm512_set1_pd(-2.0), five = _mm512_set1_pd(5.0);
  const __m512d relative = _mm512_set1_pd(1e-8), absolute = _mm512_set1_pd(1e-12);
  const __m512i interleave = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  static const double kOdd[] = {1.0 / 3, 1.0 / 5, 1.0 / 7, 1.0 / 9, 1.0 / 11, 1.0 / 13, 1.0 / 15};
  size_t k = 0;
  for (; k + 8 <= pairs; k += 8) {
    const __m512d sv = _mm512_loadu_pd(s + k);
    // Splits s into m * 2^e and brings m to at most the root of 2, so that z is small and the
    // series short. For s = 0.75, m = 1.5 and e = -1 become 0.75 and 0.
    __m512d m = _mm512_getmant_pd(sv, _MM_MANT_NORM_1_2, _MM_MANT_SIGN_src);
    __m512d e = _mm512_getexp_pd(sv);
    const __mmask8 big = _mm512_cmp_pd_mask(m, root2, _CMP_GT_OQ);
    m = _mm512_mask_mul_pd(m, big, m, half);
    e = _mm512_mask_add_pd(e, big, e, one);
    const __m512d z = _mm512_div_pd(_mm512_sub_pd(m, one), _mm512_add_pd(m, one)), z2 = _mm512_mul_pd(z, z);
    // Evaluates ln m = 2z(1 + z^2/3 + z^4/5 + ...) from the highest term down.
    __m512d poly = _mm512_set1_pd(kOdd[6]);
    for (int i = 5; i >= 0; --i) poly = _mm512_add_pd(_mm512_set1_pd(kOdd[i]), _mm512_mul_pd(z2, poly));
    poly = _mm512_add_pd(one, _mm512_mul_pd(z2, poly));
    const __m512d lnm = _mm512_mul_pd(_mm512_add_pd(z, z), poly);
    // ln 2 is split in two parts, and the small terms are added first, to limit rounding error.
    const __m512d log = _mm512_add_pd(_mm512_mul_pd(e, ln2hi), _mm512_add_pd(_mm512_mul_pd(e, ln2lo), lnm));
    const __m512d root = _mm512_sqrt_pd(_mm512_div_pd(_mm512_mul_pd(minus2, log), sv));
    __m256i whole[2];
    __mmask8 unsure = 0;
    const double* u[2] = {u1 + k, u2 + k};
    for (int h = 0; h < 2; ++h) {
      const __m512d y = _mm512_mul_pd(_mm512_mul_pd(_mm512_loadu_pd(u[h]), root), five);
      const __m512d size = _mm512_abs_pd(y);
      // Finds values whose truncation a tiny error could change: 2.999999999 has a fraction above
      // 1 - margin, where the margin is about 3e-8, and is computed again below.
      const __m512d fraction = _mm512_sub_pd(size, _mm512_roundscale_pd(size, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
      const __m512d margin = _mm512_add_pd(_mm512_mul_pd(size, relative), absolute);
      unsure |= _mm512_cmp_pd_mask(fraction, margin, _CMP_LT_OQ) |
                _mm512_cmp_pd_mask(fraction, _mm512_sub_pd(one, margin), _CMP_GT_OQ);
      whole[h] = _mm512_cvttpd_epi32(y);
    }
    // The casts leave the upper halves undefined; the indices touch only the lower eight lanes of
    // each, giving u1, u2, u1, u2 in output order.
    const __m512i both = _mm512_permutex2var_epi32(_mm512_castsi256_si512(whole[0]), interleave,
                                                   _mm512_castsi256_si512(whole[1]));
    _mm512_storeu_si512(out + 2 * k, both);
    for (unsigned rest = unsure; rest; rest &= rest - 1) {
      const size_t i = k + static_cast<size_t>(__builtin_ctz(rest));
      out[2 * i] = Scaled(u1[i], s[i]);
      out[2 * i + 1] = Scaled(u2[i], s[i]);
    }
  }
  for (; k < pairs; ++k) {
    out[2 * k] = Scaled(u1[k], s[k]);
    out[2 * k + 1] = Scaled(u2[k], s[k]);
  }
}

// Chunks bound the scratch memory: 2500 pairs run as 1024, 1024 and 452, with the state carried
// across.
void VectorPairs(int* out, size_t pairs, std::uint32_t& state) {
  constexpr size_t kChunk = 1024;
  std::vector<double> u1(kChunk), u2(kChunk), s(kChunk);
  for (size_t done = 0; done < pairs;) {
    const size_t n = std::min(kChunk, pairs - done);
    AcceptedPairs(u1.data(), u2.data(), s.data(), n, state);
    PairValues(u1.data(), u2.data(), s.data(), n, out + 2 * done);
    done += n;
  }
}
#endif

}  // namespace

int GaussianRandom() {
  double v;
  if (g_noise.haveSecond) {
    v = g_noise.u2;
  } else {
    double u1, u2, s;
    do {
      u1 = platform::CrtRand() / 32767.0 * 2 - 1;
      u2 = platform::CrtRand() / 32767.0 * 2 - 1;
      s = u1 * u1 + u2 * u2;
    } while (!(s > 0 && s < 1));
    g_noise.u1 = u1;
    g_noise.u2 = u2;
    g_noise.s = s;
    v = u1;
  }
  // Set after a new pair, cleared once its second value is used.
  g_noise.haveSecond = !g_noise.haveSecond;
  return static_cast<int>(v * std::sqrt(-2 * std::log(g_noise.s) / g_noise.s) * 5);
}

void GaussianRandoms(int* out, size_t count) {
  size_t i = 0;
  // A count of 0 must leave a waiting value in place.
  if (count > 0 && g_noise.haveSecond) {
    out[i++] = Scaled(g_noise.u2, g_noise.s);
    g_noise.haveSecond = false;
  }
  std::uint32_t state = platform::CrtRandState();
  // With a value waiting and count 6, one is taken from g_noise, two pairs follow, and the sixth
  // starts a new pair whose second half is stored.
  const size_t pairs = (count - i) / 2;
#if PLATFORM_X86_VECTORS
  if (platform::VectorUnitAllowed(platform::VectorUnit::kAvx512))
    VectorPairs(out + i, pairs, state);
  else
#endif
    PortablePairs(out + i, pairs, state);
  i += 2 * pairs;
  if (i < count) {
    const Pair p = NextPair(state);
    out[i] = Scaled(p.u1, p.s);
    g_noise = NoiseState{true, p.u1, p.u2, p.s};
  }
  // Hands the advanced state back, so later rand() calls continue after the last draw used.
  platform::CrtSrand(state);
}
