// The fused passes as templates over the radius and the channel count. Each GaussianBlurFused*.cpp
// instantiates one range of radii: all of them in one file took minutes to compile.
#pragma once
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "foundation/imaging/GaussianBlurAvx512.h"

#if PLATFORM_X86_VECTORS && GAUSSIAN_FUSED
namespace gaussian::passes {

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

// One horizontal row of the fused passes into a ring row: elements x0..x1 of the row s of len
// elements, as bytes, floats and the run counts against the row above (none for the first row).
// `centre` is the float of element x0, on a whole line, with room for rC floats before it and
// S + rC + 64 after; it takes the row's floats from x0 - rC to x1 + rC and keeps zeros where
// those leave the row.
template <int r, int C>
IMAGING_AVX512 inline void FusedHorizontal(const BYTE* s, int len, int x0, int x1, const FastKernel& f,
                                           const double* weight, float* centre, float* outF, BYTE* outB,
                                           BYTE* outRuns, const BYTE* aboveB, const BYTE* aboveRuns) {
  constexpr int rc = r * C;
  const int n = x1 - x0;
  const __m512 E = _mm512_set1_ps(f.Eu), twoE = _mm512_set1_ps(2 * f.Eu);
  const int to = std::min(len, x1 + rc) - x0;
  int e0 = std::max(0, x0 - rc) - x0;
  for (; e0 + 16 <= to; e0 += 16)
    _mm512_storeu_ps(centre + e0, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x0 + e0)))));
  if (e0 < to) {
    const __m128i v = _mm_maskz_loadu_epi8(static_cast<__mmask16>(TailMask(to - e0)), s + x0 + e0);
    _mm512_storeu_ps(centre + e0, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(v)));
  }
  __m512 k[r + 1];
  for (int d = 0; d <= r; ++d) k[d] = _mm512_set1_ps(f.Kf[r + d]);
  const __m512i one = _mm512_set1_epi8(1);
  for (int e = 0; e < n; e += kBlock) {
    __m512 a[8];
    BlockSums<r, C>(centre + e, k, E, a);
#pragma GCC unroll 2
    for (int half = 0; half < 2; ++half) {
      const int eb = e + 64 * half, at = x0 + eb;  // in the band, in the row
      if (eb >= n) break;
      __m512i g[4];
      __mmask16 u[4];
#pragma GCC unroll 4
      for (int q = 0; q < 4; ++q) g[q] = _mm512_cvttps_epi32(a[4 * half + q]), u[q] = UnsureRaised(a[4 * half + q], twoE);
      __mmask64 unsure = _mm512_kunpackd(_mm512_kunpackw(u[3], u[2]), _mm512_kunpackw(u[1], u[0]));
      // Whole windows of one value are settled from the table; only unsure lanes need to know.
      const __mmask64 flat = unsure ? unsure & FlatLanes<r, C>(s, at, len) : 0;
      unsure &= ~flat;
      // Rare: windows near a whole number, and the clipped ones at both ends of the row.
      if (__builtin_expect(unsure != 0 || at < rc || at + 64 > len - rc, 0))
        SettleRowGroups(g, centre - rc, eb, n, x0, len, C, f, weight, unsure);
      const __mmask64 tail = TailMask(n - eb);
      __m512i bytes = Pack64(g);
      if (flat) bytes = _mm512_mask_blend_epi8(flat, bytes, FlatBytes(f, _mm512_maskz_loadu_epi8(tail, s + at)));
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

// Both passes over output rows y0..y1 and row elements x0..x1 at once: horizontal rows go into a
// ring kept in cache and the vertical pass reads them there, kBatch output rows per sweep so that each tap row is loaded
// once for all of them. The radius and the channel count are constants here, so that the tap
// loops unroll and the sums stay in registers.
template <int r, int C>
IMAGING_AVX512 void FusedBand(const BYTE* source, BYTE* destination, int H, int len, const FastKernel& f,
                              const double* weight, const double* rowWeight, int y0, int y1, int x0, int x1) {
  constexpr int rc = r * C;
  constexpr int P = (rc + 15) / 16 * 16;  // floats before the band's first one, on whole lines
  constexpr int R = 2 * r + kBatch;
  const int n = x1 - x0;
  const size_t S = (static_cast<size_t>(n) + kBlock - 1) / kBlock * kBlock;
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
  // Past the band's end every ring row stays zero.
  for (int j = 0; j < R; ++j) {
    std::fill(ring + j * S + n / 64 * 64, ring + (j + 1) * S, 0.0f);
    std::memset(ringBytes + j * S + n / 64 * 64, 0, S - n / 64 * 64);
    std::memset(ringRuns + j * S + n / 64 * 64, 0, S - n / 64 * 64);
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
      FusedHorizontal<r, C>(source + static_cast<size_t>(next) * len, len, x0, x1, f, weight, centre,
                            ring + at, ringBytes + at, ringRuns + at, next == first ? nullptr : ringBytes + above,
                            ringRuns + above);
    }
    // Rows outside the picture read as zeros; so do rows only the sweep's unused outputs need.
    for (int t = 0; t < kBatch + 2 * r; ++t) {
      const int yy = yb - r + t;
      rows[t] = yy < 0 || yy >= H || yy > ye - 1 + r ? zero : ring + slot(yy);
    }
    for (int e = 0; e < n; e += 64) {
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
            if (off >= n) break;
            if (clipped)
              g[q] = ExactGroupRows(rows + (y - yb), off, f, w, true);
            else if (static_cast<__mmask16>(unsure >> (16 * q)))
              g[q] = ExactGroupRows(rows + (y - yb), off, f, w, false);
          }
        }
        __m512i bytes = Pack64(g);
        if (flat) bytes = _mm512_mask_blend_epi8(flat, bytes, FlatBytes(f, _mm512_load_si512(ringBytes + slot(y) + e)));
        _mm512_mask_storeu_epi8(destination + static_cast<size_t>(y) * len + x0 + e, TailMask(n - e), bytes);
      }
    }
  }
}

template <int C, int first, int... rs>
constexpr std::array<FusedFn, sizeof...(rs)> FusedTable(std::integer_sequence<int, rs...>) {
  return {&FusedBand<first + rs, C>...};
}

template <int first, int last>
FusedFn FusedRadii(int r, int C) {
  static constexpr auto four = FusedTable<4, first>(std::make_integer_sequence<int, last - first + 1>());
  static constexpr auto one = FusedTable<1, first>(std::make_integer_sequence<int, last - first + 1>());
  if (r < first || r > last) return nullptr;
  if (C == 4) return four[r - first];
  if (C == 1) return one[r - first];
  return nullptr;
}

}  // namespace gaussian::passes
#endif
