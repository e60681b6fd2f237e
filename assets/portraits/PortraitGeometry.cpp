/*
 * Fits a rotation, uniform scale and shift to point pairs, and resamples images with the result.
 * FitSimilarity yields the source-to-output transform; WarpSimilarity inverts it and walks the
 * output pixels, so none is left unfilled. A similarity cannot reflect, so mirroring is a separate
 * step on the pixels. Failure is reported as false, with the out parameter unwritten, or as an
 * empty image.
 */
#include "assets/portraits/PortraitGeometry.h"

#include <algorithm>
#include <cmath>

namespace assets {

double Similarity::Scale() const { return std::sqrt(a * a + b * b); }

bool Similarity::Invert(Similarity& out) const {
  const double d = a * a + b * b;
  // The negated comparison refuses NaN as well as a scale below about 1e-6.
  if (!(d > 1e-12)) return false;
  out.a = a / d;
  out.b = -b / d;
  // x = A (u - t) with A the inverse of the rotation-scale part.
  out.tx = -(out.a * tx - out.b * ty);
  // This still reads tx after out.tx was written, so out must not be the object being inverted.
  out.ty = -(out.b * tx + out.a * ty);
  return true;
}

bool FitSimilarity(std::span<const PointD> from, std::span<const PointD> to, Similarity& out,
                   std::span<const double> weights) {
  const size_t n = from.size();
  if (n < 2 || to.size() != n || (!weights.empty() && weights.size() != n)) return false;
  const auto weight = [&](size_t i) { return weights.empty() ? 1.0 : weights[i]; };
  double total = 0;
  PointD mf, mt;
  for (size_t i = 0; i < n; ++i) {
    const double w = weight(i);
    if (!(w >= 0)) return false;
    total += w;
    mf.x += w * from[i].x;
    mf.y += w * from[i].y;
    mt.x += w * to[i].x;
    mt.y += w * to[i].y;
  }
  if (!(total > 0)) return false;
  mf = {mf.x / total, mf.y / total};
  mt = {mt.x / total, mt.y / total};
  double sxx = 0, sa = 0, sb = 0;
  for (size_t i = 0; i < n; ++i) {
    const double w = weight(i);
    const double x = from[i].x - mf.x, y = from[i].y - mf.y;
    const double u = to[i].x - mt.x, v = to[i].y - mt.y;
    sxx += w * (x * x + y * y);
    sa += w * (x * u + y * v);
    sb += w * (x * v - y * u);
  }
  // Comparing with total makes this a test of the mean squared spread, whatever the size of the
  // weights. If only one point has weight, the mean falls on it and sxx is 0.
  if (!(sxx > 1e-12 * total)) return false;
  // Closed-form least squares about the weighted means. If all target points coincide, a and b
  // become 0 and the fit still succeeds, but Invert then refuses it.
  out.a = sa / sxx;
  out.b = sb / sxx;
  // The shift carries the weighted source mean exactly onto the target mean.
  out.tx = mt.x - (out.a * mf.x - out.b * mf.y);
  out.ty = mt.y - (out.b * mf.x + out.a * mf.y);
  return true;
}

BgraImage MirrorHorizontal(const BgraImage& src) {
  BgraImage out = src;
  for (int y = 0; y < src.height; ++y) {
    const std::uint8_t* row = &src.pixels[static_cast<size_t>(y) * src.width * 4];
    std::uint8_t* dst = &out.pixels[static_cast<size_t>(y) * src.width * 4];
    for (int x = 0; x < src.width; ++x) std::copy_n(row + (src.width - 1 - x) * 4, 4, dst + x * 4);
  }
  return out;
}

BgraImage WarpSimilarity(const BgraImage& src, const Similarity& sourceToOut, int outWidth, int outHeight) {
  Similarity back;
  BgraImage out;
  if (src.width <= 0 || src.height <= 0 || outWidth <= 0 || outHeight <= 0 || !sourceToOut.Invert(back)) return out;
  out.width = outWidth;
  out.height = outHeight;
  out.pixels.resize(static_cast<size_t>(outWidth) * outHeight * 4);
  const auto at = [&](int x, int y) {
    x = std::clamp(x, 0, src.width - 1);
    y = std::clamp(y, 0, src.height - 1);
    return &src.pixels[(static_cast<size_t>(y) * src.width + x) * 4];
  };
  for (int y = 0; y < outHeight; ++y) {
    for (int x = 0; x < outWidth; ++x) {
      const PointD p = back.Apply({static_cast<double>(x), static_cast<double>(y)});
      // floor, not truncation, keeps the fractions in 0..1 left of the origin: -0.25 gives cell -1
      // and fraction 0.75.
      const double fx = std::floor(p.x), fy = std::floor(p.y);
      const double wx = p.x - fx, wy = p.y - fy;
      const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
      const std::uint8_t *p00 = at(x0, y0), *p10 = at(x0 + 1, y0), *p01 = at(x0, y0 + 1), *p11 = at(x0 + 1, y0 + 1);
      std::uint8_t* d = &out.pixels[(static_cast<size_t>(y) * outWidth + x) * 4];
      for (int c = 0; c < 4; ++c) {
        // Doubling a row with 10 at x 1 and 20 at x 2 puts output x 3 at 1.5, which gives 15.
        const double top = p00[c] + (p10[c] - p00[c]) * wx;
        const double bottom = p01[c] + (p11[c] - p01[c]) * wx;
        d[c] = static_cast<std::uint8_t>(std::clamp(std::lround(top + (bottom - top) * wy), 0L, 255L));
      }
    }
  }
  return out;
}

}  // namespace assets
