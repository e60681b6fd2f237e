#include "platform/gdiplus/ImageDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdiplus/Compositing.h"

namespace Gdiplus::draw {
namespace {

// Positions that land on an edge within this distance count as on it (left/top in, right/bottom out),
// so that exact edges survive rounding in the inverse map.
constexpr double kEdge = 1e-7;

inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((a & 0xFF00FF) * g + (b & 0xFF00FF) * f + 0x800080) >> 8) & 0xFF00FF;
  const std::uint32_t ag = (((a >> 8) & 0xFF00FF) * g + ((b >> 8) & 0xFF00FF) * f + 0x800080) & 0xFF00FF00;
  return rb | ag;
}

// Bilinear of four straight pixels; fx, fy in 0..256. Mixed alphas are weighted by alpha so that
// transparent neighbours do not darken the colour.
inline std::uint32_t Bilerp(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10, std::uint32_t p11, std::uint32_t fx,
                            std::uint32_t fy) {
  if (((p00 ^ p01) | (p00 ^ p10) | (p00 ^ p11)) == 0) return p00;
  const std::uint32_t a00 = p00 >> 24, a01 = p01 >> 24, a10 = p10 >> 24, a11 = p11 >> 24;
  if (a00 == a01 && a00 == a10 && a00 == a11) {
    if (a00 == 0) return 0;
    return Lerp(Lerp(p00, p01, fx), Lerp(p10, p11, fx), fy);
  }
  const std::uint32_t w00 = (256 - fx) * (256 - fy), w01 = fx * (256 - fy), w10 = (256 - fx) * fy, w11 = fx * fy;
  if ((((p00 ^ p01) | (p00 ^ p10) | (p00 ^ p11)) & 0xFFFFFF) == 0) {
    // One colour under varying alpha (how layers are built): only alpha needs mixing.
    const std::uint32_t a = (a00 * w00 + a01 * w01 + a10 * w10 + a11 * w11 + 32768) >> 16;
    return a == 0 ? 0 : (p00 & 0xFFFFFF) | (a << 24);
  }
  const std::uint32_t q00 = w00 * a00, q01 = w01 * a01, q10 = w10 * a10, q11 = w11 * a11;
  const std::uint32_t A = q00 + q01 + q10 + q11;
  if (A < 32768) return 0;  // rounds to alpha 0
  const double half = A / 2, inv = 1.0 / A;
  std::uint32_t out = ((A + 32768) >> 16) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t c = ((p00 >> shift) & 0xFF) * q00 + ((p01 >> shift) & 0xFF) * q01 +
                            ((p10 >> shift) & 0xFF) * q10 + ((p11 >> shift) & 0xFF) * q11;
    out |= static_cast<std::uint32_t>((c + half) * inv + 1e-9) << shift;
  }
  return out;
}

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
  double lo = xmin, hi = xmax;
  auto limit = [&](double a, double c, double s0, double s1) {
    // s0 <= a x + c < s1
    if (a == 0) {
      if (!(c >= s0 - kEdge && c < s1 - kEdge)) hi = lo - 1;
      return;
    }
    double x0 = (s0 - c) / a, x1 = (s1 - c) / a;
    if (a < 0) std::swap(x0, x1);
    lo = std::max(lo, x0 - 1);
    hi = std::min(hi, x1 + 1);
  };
  const double cu = m.uy * y + m.u0, cv = m.vy * y + m.v0;
  limit(m.ux, cu, m.su0, m.su1);
  limit(m.vx, cv, m.sv0, m.sv1);
  if (!(hi >= lo)) return false;
  xa = static_cast<int>(std::max<double>(xmin, std::floor(lo)));
  xb = static_cast<int>(std::min<double>(xmax, std::ceil(hi) + 1));
  auto inside = [&](int x) {
    const double u = m.ux * x + cu, v = m.vx * x + cv;
    return u >= m.su0 - kEdge && u < m.su1 - kEdge && v >= m.sv0 - kEdge && v < m.sv1 - kEdge;
  };
  while (xa < xb && !inside(xa)) ++xa;
  while (xb > xa && !inside(xb - 1)) --xb;
  return xa < xb;
}

inline void Split(double u, int lo, int hi, int& i0, int& i1, std::uint32_t& f) {
  double fl = std::floor(u);
  int i = static_cast<int>(fl);
  int frac = static_cast<int>((u - fl) * 256.0 + 0.5);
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

inline int Nearest(double u, int lo, int hi) {
  int i = static_cast<int>(std::floor(u + 0.5));
  return std::clamp(i, lo, hi);
}

}  // namespace

std::uint32_t SampleBilinear(const Source& src, const ImageMapping& m, double u, double v) {
  const auto* s = reinterpret_cast<const std::uint32_t*>(src.pixels);
  int x0, x1, y0, y1;
  std::uint32_t fx, fy;
  Split(u, m.clampX0, m.clampX1, x0, x1, fx);
  Split(v, m.clampY0, m.clampY1, y0, y1, fy);
  const std::uint32_t* r0 = s + static_cast<size_t>(y0) * src.width;
  const std::uint32_t* r1 = s + static_cast<size_t>(y1) * src.width;
  return Bilerp(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
}

void DrawMapped(const Surface& dst, const SpanSet& clip, const Source& src, const ImageMapping& m, bool bilinear,
                bool copy) {
  if (src.width <= 0 || src.height <= 0 || m.su1 <= m.su0 || m.sv1 <= m.sv0) return;
  const auto* s = reinterpret_cast<const std::uint32_t*>(src.pixels);
  // Whole-pixel translation: every sample is exactly one source pixel.
  const bool direct = m.ux == 1 && m.uy == 0 && m.vx == 0 && m.vy == 1 && m.u0 == std::floor(m.u0) &&
                      m.v0 == std::floor(m.v0);
  const int yTop = std::max(0, clip.Top()), yEnd = std::min(dst.height, clip.Bottom());
  for (int y = yTop; y < yEnd; ++y) {
    const auto& runs = clip.Row(y);
    if (runs.empty()) continue;
    int xa, xb;
    if (!RowRange(m, y, std::max(0, runs.front().x0), std::min(dst.width, runs.back().x1), xa, xb)) continue;
    std::uint8_t* drow = dst.pixels + static_cast<size_t>(y) * dst.width * 4;
    clip.ForEachRun(y, xa, xb, [&](int r0, int r1) {
      if (direct) {
        const int sy = static_cast<int>(m.v0) + y;
        const std::uint32_t* srow = s + static_cast<size_t>(sy) * src.width + static_cast<int>(m.u0);
        for (int x = r0; x < r1; ++x) Put(drow + x * 4, srow[x], copy, dst.opaque);
        return;
      }
      const double cu = m.uy * y + m.u0, cv = m.vy * y + m.v0;
      if (!bilinear) {
        for (int x = r0; x < r1; ++x) {
          const int sx = Nearest(m.ux * x + cu, m.clampX0, m.clampX1);
          const int sy = Nearest(m.vx * x + cv, m.clampY0, m.clampY1);
          Put(drow + x * 4, s[static_cast<size_t>(sy) * src.width + sx], copy, dst.opaque);
        }
        return;
      }
      // Positions stepped in 32.32 fixed point from the run's first pixel (rounded to 1/256 for the weights).
      const double fu = m.ux * r0 + cu, fv = m.vx * r0 + cv;
      std::int64_t u = static_cast<std::int64_t>(std::llround(fu * 4294967296.0)) + (1ll << 23);
      std::int64_t v = static_cast<std::int64_t>(std::llround(fv * 4294967296.0)) + (1ll << 23);
      const std::int64_t du = std::llround(m.ux * 4294967296.0), dv = std::llround(m.vx * 4294967296.0);
      const int cx0 = m.clampX0, cx1 = m.clampX1, cy0 = m.clampY0, cy1 = m.clampY1;
      const int sw = src.width;
      for (int x = r0; x < r1; ++x, u += du, v += dv) {
        int x0 = static_cast<int>(u >> 32), y0 = static_cast<int>(v >> 32);
        std::uint32_t fx = static_cast<std::uint32_t>(u >> 24) & 0xFF, fy = static_cast<std::uint32_t>(v >> 24) & 0xFF;
        int x1 = x0 + 1, y1 = y0 + 1;
        if (x0 < cx0) { x0 = x1 = cx0; fx = 0; } else if (x0 >= cx1) { x0 = x1 = cx1; fx = 0; }
        if (y0 < cy0) { y0 = y1 = cy0; fy = 0; } else if (y0 >= cy1) { y0 = y1 = cy1; fy = 0; }
        const std::uint32_t* row0 = s + static_cast<size_t>(y0) * sw;
        const std::uint32_t* row1 = s + static_cast<size_t>(y1) * sw;
        const std::uint32_t p00 = row0[x0], p01 = row0[x1], p10 = row1[x0], p11 = row1[x1];
        if ((p00 | p01 | p10 | p11) >> 24 == 0 && !copy) continue;
        Put(drow + x * 4, Bilerp(p00, p01, p10, p11, fx, fy), copy, dst.opaque);
      }
    });
  }
}

}  // namespace Gdiplus::draw
