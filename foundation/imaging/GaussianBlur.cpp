#include "foundation/imaging/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/imaging/ParallelRows.h"

namespace gaussian {

namespace {

using v8d = double __attribute__((vector_size(64)));
using v8du = double __attribute__((vector_size(64), aligned(8)));

constexpr int kStrip = 32;  // elements per vertical strip: four v8d accumulators

inline v8d Load8(const double* p) { return *reinterpret_cast<const v8du*>(p); }

inline BYTE TruncByte(double v) { return v >= 255.0 ? 255 : static_cast<BYTE>(v); }

// Sum of the kernel weights of taps jlo..jhi, in ascending order like the pixel sums.
double WindowWeight(const double* K, int r, int jlo, int jhi) {
  double w = 0;
  for (int j = jlo; j <= jhi; ++j) w += K[j + r];
  return w;
}

IMAGING_CLONES
void HorizontalRows(const BYTE* source, BYTE* work, int W, int C, const double* K, int r,
                    int y0, int y1) {
  const int len = W * C;
  std::vector<double> row(len);
  const int eBegin = std::min(r, W) * C;
  const int eEnd = std::max(eBegin, (W - r) * C);
  for (int y = y0; y < y1; ++y) {
    const BYTE* s = source + static_cast<size_t>(y) * len;
    BYTE* o = work + static_cast<size_t>(y) * len;
    for (int e = 0; e < len; ++e) row[e] = s[e];
    int e = eBegin;
    for (; e + kStrip <= eEnd; e += kStrip) {
      v8d a0 = {}, a1 = {}, a2 = {}, a3 = {};
      const double* base = row.data() + e - r * C;
      for (int t = 0; t <= 2 * r; ++t, base += C) {
        const double k = K[t];
        a0 = a0 + Load8(base) * k;
        a1 = a1 + Load8(base + 8) * k;
        a2 = a2 + Load8(base + 16) * k;
        a3 = a3 + Load8(base + 24) * k;
      }
      const v8d acc[4] = {a0, a1, a2, a3};
      for (int m = 0; m < 4; ++m)
        for (int l = 0; l < 8; ++l) o[e + m * 8 + l] = TruncByte(acc[m][l]);
    }
    for (; e < eEnd; ++e) {
      double v = 0;
      const double* base = row.data() + e - r * C;
      for (int t = 0; t <= 2 * r; ++t) v = v + base[t * C] * K[t];
      o[e] = TruncByte(v);
    }
    // Clipped windows at both ends (and everywhere when the row is shorter than the kernel).
    for (int x = 0; x < W; ++x) {
      if (x * C >= eBegin && x * C < eEnd) continue;
      const int jlo = std::max(-r, -x), jhi = std::min(r, W - 1 - x);
      const double w = WindowWeight(K, r, jlo, jhi);
      for (int c = 0; c < C; ++c) {
        double v = 0;
        for (int j = jlo; j <= jhi; ++j) v = v + row[(x + j) * C + c] * K[j + r];
        o[x * C + c] = TruncByte(v / w);
      }
    }
  }
}

IMAGING_CLONES
void VerticalStrips(const BYTE* work, BYTE* destination, int H, int len, const double* K, int r,
                    const double* rowWeight, int s0, int s1) {
  std::vector<double> strip(static_cast<size_t>(H) * kStrip);
  for (int s = s0; s < s1; ++s) {
    const int e0 = s * kStrip;
    const int width = std::min(kStrip, len - e0);
    for (int y = 0; y < H; ++y) {
      const BYTE* src = work + static_cast<size_t>(y) * len + e0;
      double* d = strip.data() + static_cast<size_t>(y) * kStrip;
      for (int m = 0; m < width; ++m) d[m] = src[m];
      for (int m = width; m < kStrip; ++m) d[m] = 0;
    }
    for (int y = 0; y < H; ++y) {
      const int jlo = std::max(-r, -y), jhi = std::min(r, H - 1 - y);
      v8d a0 = {}, a1 = {}, a2 = {}, a3 = {};
      const double* base = strip.data() + static_cast<size_t>(y + jlo) * kStrip;
      for (int j = jlo; j <= jhi; ++j, base += kStrip) {
        const double k = K[j + r];
        a0 = a0 + Load8(base) * k;
        a1 = a1 + Load8(base + 8) * k;
        a2 = a2 + Load8(base + 16) * k;
        a3 = a3 + Load8(base + 24) * k;
      }
      if (jlo != -r || jhi != r) {
        const double w = rowWeight[y];
        a0 = a0 / w, a1 = a1 / w, a2 = a2 / w, a3 = a3 / w;
      }
      const v8d acc[4] = {a0, a1, a2, a3};
      BYTE* o = destination + static_cast<size_t>(y) * len + e0;
      for (int m = 0; m < width; ++m) o[m] = TruncByte(acc[m / 8][m % 8]);
    }
  }
}

}  // namespace

int KernelRadius(double sigma) {
  if (!(sigma > 0)) return 0;
  const double r = std::ceil(3 * sigma);
  return r > 1e8 ? 100000000 : static_cast<int>(r);
}

std::vector<double> BuildKernel(double sigma, int r) {
  std::vector<double> K(2 * static_cast<size_t>(r) + 1);
  K[r] = 1.0;
  if (r == 0) return K;
  const double k = 0.5 / (sigma * sigma);
  for (int i = 0; i < r; ++i) {
    const double d = i - r;
    K[i] = K[2 * r - i] = std::exp(-(d * d) * k);
  }
  double left = 0;
  for (int i = 0; i < r; ++i) left += K[i];
  const double sum = 1 + 2 * left;
  for (double& v : K) v /= sum;
  return K;
}

void BlurPlane(BYTE* destination, const BYTE* source, int width, int height, int channels,
               const double* kernel, int r) {
  if (width <= 0 || height <= 0) return;
  const int len = width * channels;
  std::vector<BYTE> work(static_cast<size_t>(len) * height);
  const double taps = 2.0 * r + 1;
  imaging::ParallelRows(height, len * taps, [&](int b, int e) {
    HorizontalRows(source, work.data(), width, channels, kernel, r, b, e);
  });
  std::vector<double> rowWeight(height);
  for (int y = 0; y < height; ++y)
    rowWeight[y] = WindowWeight(kernel, r, std::max(-r, -y), std::min(r, height - 1 - y));
  const int strips = (len + kStrip - 1) / kStrip;
  imaging::ParallelRows(strips, kStrip * height * taps, [&](int b, int e) {
    VerticalStrips(work.data(), destination, height, len, kernel, r, rowWeight.data(), b, e);
  });
}

void BlurPixels(BYTE* destination, const BYTE* source, int width, int height, double sigma) {
  if (width <= 0 || height <= 0) return;
  int r = KernelRadius(sigma);
  // Shrinking by one tap a side until 2r + 1 fits both sides ends here.
  r = std::min(r, (std::min(width, height) - 1) / 2);
  const std::vector<double> K = BuildKernel(sigma, r);
  BlurPlane(destination, source, width, height, 4, K.data(), r);
}

void BlurAlphaPixels(BYTE* destination, const BYTE* source, int width, int height, double sigma) {
  if (width <= 0 || height <= 0) return;
  // Taps beyond both ends are clipped anyway; the bound only keeps the kernel finite.
  const int r = std::min(KernelRadius(sigma), std::max(width, height));
  const std::vector<double> K = BuildKernel(sigma, r);
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<BYTE> alpha(count), blurred(count);
  for (size_t p = 0; p < count; ++p) alpha[p] = source[p * 4 + 3];
  BlurPlane(blurred.data(), alpha.data(), width, height, 1, K.data(), r);
  if (destination != source) std::memcpy(destination, source, count * 4);
  for (size_t p = 0; p < count; ++p) destination[p * 4 + 3] = blurred[p];
}

}  // namespace gaussian
