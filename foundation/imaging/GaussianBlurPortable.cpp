// The portable passes: vector extensions, built for each processor generation by clones.
#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/imaging/GaussianBlurPasses.h"
#include "foundation/imaging/ParallelRows.h"

namespace gaussian::passes {

namespace {

using v8d = double __attribute__((vector_size(64)));
using v8i = int __attribute__((vector_size(32)));
using v16i = int __attribute__((vector_size(64)));
using v16b = unsigned char __attribute__((vector_size(16)));

constexpr int kAcc = kStrip / 8;

// Eight doubles from any address: rows hold them on no particular boundary.
IMAGING_INLINE v8d Load8(const double* p) {
  v8d v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// 32 sums to bytes, truncated toward zero; sums of byte values with weights summing to 1 stay
// below 256.
IMAGING_INLINE void Store32(v8d a0, v8d a1, v8d a2, v8d a3, BYTE* out) {
  const v8i i0 = __builtin_convertvector(a0, v8i), i1 = __builtin_convertvector(a1, v8i);
  const v8i i2 = __builtin_convertvector(a2, v8i), i3 = __builtin_convertvector(a3, v8i);
  const v16i lo = __builtin_shufflevector(i0, i1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const v16i hi = __builtin_shufflevector(i2, i3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const v16b b0 = __builtin_convertvector(lo, v16b), b1 = __builtin_convertvector(hi, v16b);
  std::memcpy(out, &b0, 16);
  std::memcpy(out + 16, &b1, 16);
}

// 16 bytes to doubles.
IMAGING_INLINE void Bytes16(const BYTE* p, double* out) {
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

}  // namespace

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

}  // namespace gaussian::passes
