#include "foundation/imaging/Resample.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/ParallelRows.h"

namespace resampling {

using imaging::v4d;

void PairMean(const BYTE* p, const BYTE* q, BYTE* out) {
  const int s = p[3] + q[3];
  if (s == 0) {
    out[0] = out[1] = out[2] = out[3] = 0;
  } else if (s == 510) {
    for (int c = 0; c < 3; ++c) out[c] = static_cast<BYTE>((p[c] + q[c] + 1) >> 1);
    out[3] = 255;
  } else {
    for (int c = 0; c < 3; ++c)
      out[c] = static_cast<BYTE>((p[c] * p[3] + q[c] * q[3] + (s >> 1)) / s);
    out[3] = static_cast<BYTE>((s + 1) >> 1);
  }
}

void QuadMean(const BYTE* p1, const BYTE* p2, const BYTE* p3, const BYTE* p4, BYTE* out) {
  const int s = p1[3] + p2[3] + p3[3] + p4[3];
  if (s == 1020) {
    for (int c = 0; c < 3; ++c) out[c] = static_cast<BYTE>((p1[c] + p2[c] + p3[c] + p4[c] + 2) >> 2);
    out[3] = 255;
  } else if (s == 0) {
    out[0] = out[1] = out[2] = out[3] = 0;
  } else {
    for (int c = 0; c < 3; ++c)
      out[c] = static_cast<BYTE>(
          (p1[c] * p1[3] + p2[c] * p2[3] + p3[c] * p3[3] + p4[c] * p4[3] + (s >> 1)) / s);
    out[3] = static_cast<BYTE>((s + 2) >> 2);
  }
}

int HalvingCount(int requested, int size) {
  double r = static_cast<double>(requested) / size;
  int w = size, count = 0;
  while (r < 0.5 && w > 4) {
    ++count;
    w /= 2;
    r *= 2;
  }
  return count;
}

namespace {

// The rounded mean of the 2 x 2 block of two pixels from each of two rows (each pair read as
// one 64-bit word), all four channels at once in 16-bit fields; right only for opaque blocks.
inline std::uint32_t OpaqueQuadMean(std::uint64_t top, std::uint64_t bottom) {
  constexpr std::uint64_t kEven = 0x00FF00FF00FF00FFull;
  const std::uint64_t even = (top & kEven) + (bottom & kEven);            // B and R of both pixels
  const std::uint64_t odd = ((top >> 8) & kEven) + ((bottom >> 8) & kEven);  // G and A
  const std::uint32_t br = static_cast<std::uint32_t>(even) + static_cast<std::uint32_t>(even >> 32);
  const std::uint32_t ga = static_cast<std::uint32_t>(odd) + static_cast<std::uint32_t>(odd >> 32);
  return (((br + 0x00020002u) >> 2) & 0x00FF00FFu) | ((((ga + 0x00020002u) >> 2) & 0x00FF00FFu) << 8);
}

IMAGING_CLONES
void HalveBothRows(const BYTE* source, int width, BYTE* destination, int dw, int y0, int y1) {
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = y0; y < y1; ++y) {
    const BYTE* r0 = source + 2 * y * stride;
    const BYTE* r1 = r0 + stride;
    BYTE* d = destination + static_cast<size_t>(y) * dw * 4;
    // Every block as if opaque, on the vector unit; then the few that are not, exactly.
    int translucent = 0;
    for (int x = 0; x < dw; ++x) {
      std::uint64_t top, bottom;
      std::memcpy(&top, r0 + 8 * x, 8);
      std::memcpy(&bottom, r1 + 8 * x, 8);
      const std::uint32_t mean = OpaqueQuadMean(top, bottom);
      std::memcpy(d + 4 * x, &mean, 4);
      translucent |= (top & bottom & 0xFF000000FF000000ull) != 0xFF000000FF000000ull;
    }
    if (translucent)
      for (int x = 0; x < dw; ++x)
        if ((r0[x * 8 + 3] & r0[x * 8 + 7] & r1[x * 8 + 3] & r1[x * 8 + 7]) != 255)
          QuadMean(r0 + x * 8, r0 + x * 8 + 4, r1 + x * 8, r1 + x * 8 + 4, d + x * 4);
  }
}

}  // namespace

void HalveBoth(const BYTE* source, int width, int height, BYTE* destination) {
  const int dw = width >> 1, dh = height >> 1;
  imaging::ParallelRows(dh, dw * 4.0, [&](int b, int e) {
    HalveBothRows(source, width, destination, dw, b, e);
  });
}

void HalveWidth(const BYTE* source, int width, int height, BYTE* destination) {
  const int dw = width >> 1;
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    const BYTE* r = source + y * stride;
    BYTE* d = destination + static_cast<size_t>(y) * dw * 4;
    for (int x = 0; x < dw; ++x) PairMean(r + x * 8, r + x * 8 + 4, d + x * 4);
  }
}

void HalveHeight(const BYTE* source, int width, int height, BYTE* destination) {
  const int dh = height >> 1;
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < dh; ++y) {
    const BYTE* r0 = source + 2 * y * stride;
    const BYTE* r1 = r0 + stride;
    BYTE* d = destination + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) PairMean(r0 + x * 4, r1 + x * 4, d + x * 4);
  }
}

namespace {

using v8d = double __attribute__((vector_size(64)));

// (colour x alpha for blue, green, red; alpha) of one pixel.
IMAGING_INLINE v4d Weighted(const BYTE* p) {
  const double a = p[3];
  return v4d{p[0] * a, p[1] * a, p[2] * a, a};
}

// One formula for one pixel (v4d) or two (v8d): every lane does the same operations in the same
// order, so the two give the same doubles.
template <class V>
IMAGING_INLINE V CatmullRom(V t, V p0, V p1, V p2, V p3) {
  return (t * (t * (t * (3.0 * p1 - p0 - 3.0 * p2 + p3) + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3)) +
               (p2 - p0)) +
          2.0 * p1) /
         2.0;
}

// CatmullRom for whole-number p0..p3 of at most 255 x 255 (weighted pixels of one source row):
// every difference and multiple below is then exact and never a negative zero, so the three
// coefficients are CatmullRom's to the bit, with fewer operations, and so is the result.
template <class V>
IMAGING_INLINE V CatmullRomWhole(V t, V p0, V p1, V p2, V p3) {
  const V u = p1 - p2, c = p2 - p0;
  const V a = 3.0 * u + (p3 - p0);              // 3 p1 - p0 - 3 p2 + p3
  const V b = ((p0 - p1) - 4.0 * u) - (p3 - p0);  // 2 p0 - 5 p1 + 4 p2 - p3
  return (t * (t * (t * a + b) + c) + (p1 + p1)) / 2.0;
}

IMAGING_INLINE v4d Splat4(double t) { return v4d{t, t, t, t}; }
IMAGING_INLINE v8d Splat8(double a, double b) { return v8d{a, a, a, a, b, b, b, b}; }

IMAGING_INLINE v4d Load4(const double* a) {
  v4d v;
  std::memcpy(&v, a, sizeof v);
  return v;
}
IMAGING_INLINE v8d Pair(const double* a, const double* b) {
  return __builtin_shufflevector(Load4(a), Load4(b), 0, 1, 2, 3, 4, 5, 6, 7);
}

IMAGING_INLINE BYTE ClampTrunc(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<BYTE>(v);
}

IMAGING_INLINE void Store(v4d v, BYTE* out) {
  const double A = v[3];
  if (A <= 0.0) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  out[0] = ClampTrunc(v[0] / A);
  out[1] = ClampTrunc(v[1] / A);
  out[2] = ClampTrunc(v[2] / A);
  out[3] = ClampTrunc(A);
}

// Two pixels at once, as Store does each: colour / alpha and alpha, truncated into 0..255 (NaN
// to 0), a pixel without alpha cleared. A lane's quotient is the same double as Store's.
IMAGING_INLINE void Store2(v8d v, BYTE* out) {
  using v8l = long long __attribute__((vector_size(64)));
  using v8i = int __attribute__((vector_size(32)));
  using v8b = unsigned char __attribute__((vector_size(8)));
  const v8d alpha = __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7);
  v8d q = __builtin_shufflevector(v / alpha, v, 0, 1, 2, 11, 4, 5, 6, 15);
  q = q > 0.0 ? q : 0.0;
  q = q >= 255.0 ? 255.0 : q;
  const v8l keep = alpha > 0.0;
  q = keep ? q : 0.0;
  const v8b bytes = __builtin_convertvector(__builtin_convertvector(q, v8i), v8b);
  std::memcpy(out, &bytes, 8);
}

IMAGING_CLONES
void FinalRows(const BYTE* source, int W, int H, BYTE* destination, int w, const int* ixs,
               const double* fxs, double sy, int i0, int i1) {
  const size_t stride = static_cast<size_t>(W) * 4;
  auto px = [&](int x, int y) { return source + y * stride + x * 4; };
  // Output columns [jLo, jHi) are bicubic across (1 <= ix <= W - 3); the columns grow with j.
  int jLo = 0, jHi = w;
  while (jLo < w && ixs[jLo] < 1) ++jLo;
  while (jHi > jLo && ixs[jHi - 1] > W - 3) --jHi;
  if (jHi < jLo) jHi = jLo;
  // The horizontal Catmull-Rom of a source row depends only on the row and the column, and
  // neighbouring output rows share most of their four source rows: each row's results are made
  // once and kept in the slot row % 4 while the following output rows use them. A source row's
  // weighted pixels are made once per row too. Kept as plain doubles: the heap need not give
  // vectors their alignment.
  std::vector<double> kept(16 * static_cast<size_t>(w)), weighted(stride), fx4(4 * static_cast<size_t>(w));
  // Each column's fraction four times over: one load per pair of columns, not eight lane inserts.
  for (int j = 0; j < w; ++j) std::fill_n(fx4.data() + 4 * j, 4, fxs[j]);
  int keptRow[4] = {-1, -1, -1, -1};
  // Forced inline: a lambda compiled apart would get the baseline processor, not the clone's.
  auto across = [&](int y) __attribute__((always_inline)) -> const double* {
    double* out = kept.data() + static_cast<size_t>(y & 3) * w * 4;
    if (keptRow[y & 3] != y) {
      const BYTE* __restrict r = px(0, y);
      double* __restrict wr = weighted.data();
      for (int x = 0; x < W; ++x) {
        const double a = r[4 * x + 3];
        wr[4 * x] = r[4 * x] * a;
        wr[4 * x + 1] = r[4 * x + 1] * a;
        wr[4 * x + 2] = r[4 * x + 2] * a;
        wr[4 * x + 3] = a;
      }
      int j = jLo;
      for (; j + 1 < jHi; j += 2) {
        const double* a = wr + 4 * (ixs[j] - 1);
        const double* b = wr + 4 * (ixs[j + 1] - 1);
        const v8d t = Pair(fx4.data() + 4 * j, fx4.data() + 4 * j + 4);
        const v8d v = CatmullRomWhole(t, Pair(a, b), Pair(a + 4, b + 4), Pair(a + 8, b + 8), Pair(a + 12, b + 12));
        std::memcpy(out + 4 * j, &v, sizeof v);
      }
      for (; j < jHi; ++j) {
        const double* a = wr + 4 * (ixs[j] - 1);
        v4d p[4];
        std::memcpy(p, a, sizeof p);
        const v4d v = CatmullRomWhole(Splat4(fxs[j]), p[0], p[1], p[2], p[3]);
        std::memcpy(out + 4 * j, &v, sizeof v);
      }
      keptRow[y & 3] = y;
    }
    return out;
  };
  auto edgePixel = [&](int ix, double fx, int iy, double fy, BYTE* d) __attribute__((always_inline)) {
    if (ix >= W - 1 && iy >= H - 1) {
      std::memcpy(d, px(ix, iy), 4);
    } else if (ix >= W - 1) {
      Store((1 - fy) * Weighted(px(ix, iy)) + fy * Weighted(px(ix, iy + 1)), d);
    } else if (iy >= H - 1) {
      Store((1 - fx) * Weighted(px(ix, iy)) + fx * Weighted(px(ix + 1, iy)), d);
    } else {
      const v4d top = (1 - fx) * Weighted(px(ix, iy)) + fx * Weighted(px(ix + 1, iy));
      const v4d bottom = (1 - fx) * Weighted(px(ix, iy + 1)) + fx * Weighted(px(ix + 1, iy + 1));
      Store((1 - fy) * top + fy * bottom, d);
    }
  };
  for (int i = i0; i < i1; ++i) {
    const double Y = sy * (i + 0.5) - 0.5;
    const int iy = static_cast<int>(Y);
    const double fy = Y - iy;
    BYTE* d = destination + static_cast<size_t>(i) * w * 4;
    if (iy < 1 || iy > H - 3) {  // bilinear or a copy: no bicubic rows
      for (int j = 0; j < w; ++j) edgePixel(ixs[j], fxs[j], iy, fy, d + 4 * j);
      continue;
    }
    const double* rows[4];
    for (int k = 0; k < 4; ++k) rows[k] = across(iy - 1 + k);
    for (int j = 0; j < jLo; ++j) edgePixel(ixs[j], fxs[j], iy, fy, d + 4 * j);
    for (int j = jHi; j < w; ++j) edgePixel(ixs[j], fxs[j], iy, fy, d + 4 * j);
    const v8d t8 = Splat8(fy, fy);
    int j = jLo;
    for (; j + 1 < jHi; j += 2) {
      v8d v[4];
      for (int k = 0; k < 4; ++k) std::memcpy(&v[k], rows[k] + 4 * j, sizeof v[k]);
      Store2(CatmullRom(t8, v[0], v[1], v[2], v[3]), d + 4 * j);
    }
    for (; j < jHi; ++j) {
      v4d v[4];
      for (int k = 0; k < 4; ++k) std::memcpy(&v[k], rows[k] + 4 * j, sizeof v[k]);
      Store(CatmullRom(Splat4(fy), v[0], v[1], v[2], v[3]), d + 4 * j);
    }
  }
}

}  // namespace

void FinalResize(const BYTE* source, int W, int H, BYTE* destination, int w, int h) {
  if (w <= 0 || h <= 0) return;
  if (W <= 0 || H <= 0) {
    std::memset(destination, 0, static_cast<size_t>(w) * h * 4);
    return;
  }
  const double sx = static_cast<double>(W) / w, sy = static_cast<double>(H) / h;
  std::vector<int> ixs(w);
  std::vector<double> fxs(w);
  for (int j = 0; j < w; ++j) {
    const double X = sx * (j + 0.5) - 0.5;
    ixs[j] = static_cast<int>(X);
    fxs[j] = X - ixs[j];
  }
  imaging::ParallelRows(h, w * 40.0, [&](int b, int e) {
    FinalRows(source, W, H, destination, w, ixs.data(), fxs.data(), sy, b, e);
  });
}

void Resample(const BYTE* source, int W, int H, BYTE* destination, int w, int h) {
  if (W == w && H == h && W > 0 && H > 0) {
    std::memcpy(destination, source, static_cast<size_t>(w) * h * 4);
    return;
  }
  // The halvings go by the size asked; only the last pass is held to 10 pixels a side.
  const int fw = std::max(w, kMinResampleSide), fh = std::max(h, kMinResampleSide);
  if (W <= 0 || H <= 0) {
    std::memset(destination, 0, static_cast<size_t>(fw) * fh * 4);
    return;
  }
  int hc = HalvingCount(w, W), vc = HalvingCount(h, H);
  const BYTE* cur = source;
  int cw = W, ch = H;
  // Every halving writes each byte of its result: the buffers need no clearing.
  std::unique_ptr<BYTE[]> a, b;
  auto next = [&](int nw, int nh) -> BYTE* {
    std::unique_ptr<BYTE[]>& target = (cur == a.get()) ? b : a;
    target.reset(new BYTE[static_cast<size_t>(nw) * nh * 4]);
    return target.get();
  };
  for (; hc > 0 && vc > 0; --hc, --vc) {
    BYTE* out = next(cw >> 1, ch >> 1);
    HalveBoth(cur, cw, ch, out);
    cur = out, cw >>= 1, ch >>= 1;
  }
  for (; hc > 0; --hc) {
    BYTE* out = next(cw >> 1, ch);
    HalveWidth(cur, cw, ch, out);
    cur = out, cw >>= 1;
  }
  for (; vc > 0; --vc) {
    BYTE* out = next(cw, ch >> 1);
    HalveHeight(cur, cw, ch, out);
    cur = out, ch >>= 1;
  }
  FinalResize(cur, cw, ch, destination, fw, fh);
}

}  // namespace resampling

Gdiplus::Bitmap* ResampleBitmap(int width, int height, Gdiplus::Bitmap* source) {
  if (!source) return nullptr;
  const int W = static_cast<int>(source->GetWidth()), H = static_cast<int>(source->GetHeight());
  if (W == width && H == height) return source->Clone(0, 0, W, H, PixelFormat32bppARGB);
  const int w = std::max(width, resampling::kMinResampleSide), h = std::max(height, resampling::kMinResampleSide);
  Gdiplus::Bitmap* result = nullptr;
  try {
    result = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  } catch (const std::exception&) {
    return nullptr;
  }
  if (result->GetWidth() != static_cast<UINT>(w) || result->GetHeight() != static_cast<UINT>(h)) {
    delete result;
    return nullptr;
  }
  imaging::BitmapLock out(result, w, h);
  if (!out.ok()) {
    delete result;
    return nullptr;
  }
  imaging::BitmapLock in(source, W, H);
  resampling::Resample(in.ok() ? in.bits() : nullptr, in.ok() ? W : 0, in.ok() ? H : 0, out.bits(), width,
                       height);
  return result;
}
