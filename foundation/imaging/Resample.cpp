#include "foundation/imaging/Resample.h"

#include <algorithm>
#include <cstring>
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

IMAGING_CLONES
void HalveBothRows(const BYTE* source, int width, BYTE* destination, int dw, int y0, int y1) {
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = y0; y < y1; ++y) {
    const BYTE* r0 = source + 2 * y * stride;
    const BYTE* r1 = r0 + stride;
    BYTE* d = destination + static_cast<size_t>(y) * dw * 4;
    int x = 0;
    while (x < dw) {
      // Runs of opaque blocks take the plain rounded mean, which vectorises.
      int e = x;
      while (e < dw && (r0[e * 8 + 3] & r0[e * 8 + 7] & r1[e * 8 + 3] & r1[e * 8 + 7]) == 255) ++e;
      for (int k = x * 4; k < e * 4; ++k) {
        const int c = k & 3, px = k >> 2;
        d[k] = static_cast<BYTE>((r0[px * 8 + c] + r0[px * 8 + 4 + c] + r1[px * 8 + c] + r1[px * 8 + 4 + c] + 2) >> 2);
      }
      if (e < dw) {
        QuadMean(r0 + e * 8, r0 + e * 8 + 4, r1 + e * 8, r1 + e * 8 + 4, d + e * 4);
        ++e;
      }
      x = e;
    }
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

// (colour x alpha for blue, green, red; alpha) of one pixel.
inline v4d Weighted(const BYTE* p) {
  const double a = p[3];
  return v4d{p[0] * a, p[1] * a, p[2] * a, a};
}

inline v4d CatmullRom(double t, v4d p0, v4d p1, v4d p2, v4d p3) {
  return (t * (t * (t * (3.0 * p1 - p0 - 3.0 * p2 + p3) + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3)) +
               (p2 - p0)) +
          2.0 * p1) /
         2.0;
}

inline BYTE ClampTrunc(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<BYTE>(v);
}

inline void Store(v4d v, BYTE* out) {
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

IMAGING_CLONES
void FinalRows(const BYTE* source, int W, int H, BYTE* destination, int w, const int* ixs,
               const double* fxs, double sy, int i0, int i1) {
  const size_t stride = static_cast<size_t>(W) * 4;
  auto px = [&](int x, int y) { return source + y * stride + x * 4; };
  // The horizontal Catmull-Rom of a source row depends only on the row and the column, and
  // neighbouring output rows share most of their four source rows: each row's results are made
  // once and kept in the slot row % 4 while the following output rows use them.
  // Kept as plain doubles: the heap need not give vectors their alignment.
  std::vector<double> kept(16 * static_cast<size_t>(w));
  int keptRow[4] = {-1, -1, -1, -1};
  auto across = [&](int y) -> const double* {
    double* out = kept.data() + static_cast<size_t>(y & 3) * w * 4;
    if (keptRow[y & 3] != y) {
      for (int j = 0; j < w; ++j) {
        const int ix = ixs[j];
        if (ix < 1 || ix > W - 3) continue;  // not a bicubic column
        const BYTE* r = px(ix - 1, y);
        const v4d v = CatmullRom(fxs[j], Weighted(r), Weighted(r + 4), Weighted(r + 8), Weighted(r + 12));
        std::memcpy(out + 4 * j, &v, sizeof v);
      }
      keptRow[y & 3] = y;
    }
    return out;
  };
  for (int i = i0; i < i1; ++i) {
    const double Y = sy * (i + 0.5) - 0.5;
    const int iy = static_cast<int>(Y);
    const double fy = Y - iy;
    const double* rows[4] = {};
    if (iy >= 1 && iy <= H - 3)
      for (int k = 0; k < 4; ++k) rows[k] = across(iy - 1 + k);
    BYTE* d = destination + static_cast<size_t>(i) * w * 4;
    for (int j = 0; j < w; ++j, d += 4) {
      const int ix = ixs[j];
      const double fx = fxs[j];
      if (ix >= W - 1 && iy >= H - 1) {
        std::memcpy(d, px(ix, iy), 4);
      } else if (ix >= W - 1) {
        Store((1 - fy) * Weighted(px(ix, iy)) + fy * Weighted(px(ix, iy + 1)), d);
      } else if (iy >= H - 1) {
        Store((1 - fx) * Weighted(px(ix, iy)) + fx * Weighted(px(ix + 1, iy)), d);
      } else if (ix == 0 || iy == 0 || ix == W - 2 || iy == H - 2) {
        const v4d top = (1 - fx) * Weighted(px(ix, iy)) + fx * Weighted(px(ix + 1, iy));
        const v4d bottom = (1 - fx) * Weighted(px(ix, iy + 1)) + fx * Weighted(px(ix + 1, iy + 1));
        Store((1 - fy) * top + fy * bottom, d);
      } else {
        v4d v[4];
        for (int k = 0; k < 4; ++k) std::memcpy(&v[k], rows[k] + 4 * j, sizeof v[k]);
        Store(CatmullRom(fy, v[0], v[1], v[2], v[3]), d);
      }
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
  if (w <= 0 || h <= 0) return;
  if (W <= 0 || H <= 0) {
    std::memset(destination, 0, static_cast<size_t>(w) * h * 4);
    return;
  }
  if (W == w && H == h) {
    std::memcpy(destination, source, static_cast<size_t>(w) * h * 4);
    return;
  }
  int hc = HalvingCount(w, W), vc = HalvingCount(h, H);
  const BYTE* cur = source;
  int cw = W, ch = H;
  std::vector<BYTE> a, b;
  auto next = [&](int nw, int nh) -> BYTE* {
    std::vector<BYTE>& target = (cur == a.data()) ? b : a;
    target.assign(static_cast<size_t>(nw) * nh * 4, 0);
    return target.data();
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
  FinalResize(cur, cw, ch, destination, w, h);
}

}  // namespace resampling

Gdiplus::Bitmap* ResampleBitmap(int width, int height, Gdiplus::Bitmap* source) {
  if (!source) return nullptr;
  const int W = static_cast<int>(source->GetWidth()), H = static_cast<int>(source->GetHeight());
  if (W == width && H == height) return source->Clone(0, 0, W, H, PixelFormat32bppARGB);
  const int w = std::max(width, 10), h = std::max(height, 10);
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
  resampling::Resample(in.ok() ? in.bits() : nullptr, in.ok() ? W : 0, in.ok() ? H : 0, out.bits(), w, h);
  return result;
}
