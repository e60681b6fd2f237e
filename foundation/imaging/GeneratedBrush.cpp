/*
 * Turns shape parameters into an 8-bit mask and resamples that mask to other sizes.
 * RenderBrushMask gets the extent from HalfSize, builds a table of opacity against distance with
 * BrushFalloffTable, then looks up the folded and squeezed distance of each pixel. ScaleBrushMask
 * reads the mask stored in the brush, so a render has to come first, and passes it to ReduceMask
 * or EnlargeMask. The brush owns its stored mask, while a scaled mask belongs to the caller.
 */
#include "foundation/imaging/GeneratedBrush.h"

#include <algorithm>
#include <cmath>

namespace {

// The program's turn constants: degrees and spikes are turned with these, not with 2 pi.
constexpr double kTurn = 6.28314;
constexpr double kHalfTurn = 3.14157;

// Parabolas joined at 0.5 make a bell: 1 at f = 0, 0.5 at 0.5 from either formula, and 0 at 1.
// Past 1 the last formula would climb again, so f must stay within -1 to 1.
double ShapeFalloff(double f) {
  if (f < -0.5) return 2.0 * (-1.0 - f) * (-1.0 - f);
  if (f < 0.5) return 1.0 - 2.0 * f * f;
  return 2.0 * (1.0 - f) * (1.0 - f);
}

// Writes the turned axes and half the size of the bounding box, rounded up so that the rim is not
// cut off. A square needs the sum of both axes' reaches, a diamond only the larger since its
// corners are the axis tips, and an ellipse the root of the summed squares.
void HalfSize(int shape, double radius, int spikes, double aspect, double angle, double xAxis[2], double yAxis[2],
              int* hw, int* hh) {
  const double s = std::sin(angle * kTurn / 360.0);
  const double c = std::cos(angle * kTurn / 360.0);
  xAxis[0] = c * radius;
  xAxis[1] = -s * radius;
  yAxis[0] = s * radius / aspect;
  yAxis[1] = c * radius / aspect;
  const double xx = xAxis[0], xy = xAxis[1], yx = yAxis[0], yy = yAxis[1];
  switch (shape) {
    case kBrushSquare:
      *hw = static_cast<int>(std::ceil(std::fabs(xx) + std::fabs(yx)));
      *hh = static_cast<int>(std::ceil(std::fabs(xy) + std::fabs(yy)));
      break;
    case kBrushDiamond:
      *hw = static_cast<int>(std::ceil(std::max(std::fabs(xx), std::fabs(yx))));
      *hh = static_cast<int>(std::ceil(std::max(std::fabs(xy), std::fabs(yy))));
      break;
    default:
      *hw = static_cast<int>(std::ceil(std::sqrt(xx * xx + yx * yx)));
      *hh = static_cast<int>(std::ceil(std::sqrt(xy * xy + yy * yy)));
      break;
  }
  // Spikes point in many directions, so the box becomes a square with the diagonal reach as its
  // half side. Radius 9.5, aspect 1 and 20 spikes give a root of 13.43, hence 14 and a mask 29
  // pixels wide.
  if (spikes > 2) {
    const double r2 = radius / aspect;
    *hw = *hh = static_cast<int>(std::ceil(std::sqrt(radius * radius + r2 * r2)));
    yAxis[0] = s * radius;
    yAxis[1] = c * radius;
  }
}

}  // namespace

MaskBuffer* CreateMaskBuffer(int width, int height, int bytes, int x, int y, const std::uint8_t* fill) {
  if (width < 1 || height < 1 || bytes < 1) return nullptr;
  auto* b = new MaskBuffer;
  b->bytes = bytes;
  b->width = width;
  b->height = height;
  b->x = x;
  b->y = y;
  b->data.resize(static_cast<size_t>(width) * height * bytes);
  if (fill) {
    for (size_t i = 0; i < b->data.size(); i += static_cast<size_t>(bytes))
      std::copy(fill, fill + bytes, b->data.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return b;
}

// Bytes are not rearranged for the new width, so old pixels lose their places and have to be
// redrawn. A refused size leaves the passed buffer untouched and still the caller's.
MaskBuffer* ResizeMaskBuffer(MaskBuffer* buffer, int bytes, int x, int y, int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  if (!buffer) return CreateMaskBuffer(width, height, bytes, x, y, nullptr);
  const size_t size = static_cast<size_t>(width) * height * bytes;
  if (size != buffer->data.size()) buffer->data.resize(size);
  buffer->bytes = bytes;
  buffer->x = x;
  buffer->y = y;
  buffer->width = width;
  buffer->height = height;
  return buffer;
}

void FreeMaskBuffer(MaskBuffer* buffer) { delete buffer; }

GeneratedBrush* CreateGeneratedBrush(const char* name, int shape, double spacing, float radius, int spikes,
                                     float hardness, float aspectRatio, float angle) {
  if (!name || !*name) return nullptr;
  auto* b = new GeneratedBrush;
  b->name = name;
  b->shape = shape;
  b->spacing = static_cast<int>(spacing);
  b->radius = radius;
  b->spikes = spikes;
  b->hardness = hardness;
  b->aspectRatio = aspectRatio;
  b->angle = angle;
  return b;
}

void FreeGeneratedBrush(GeneratedBrush* brush) {
  if (!brush) return;
  FreeMaskBuffer(brush->mask);
  FreeMaskBuffer(brush->pixmap);
  delete brush;
}

GeneratedBrush* CreateCircleFuzzyBrush() {
  GeneratedBrush* b = CreateGeneratedBrush(kCircleFuzzyName, kBrushCircle, 25, 9.5f, 20, 0.5f, 1.0f, 0.0f);
  if (b) RenderBrushMask(b, b->shape, b->radius, b->spikes, b->hardness, b->aspectRatio, b->angle);
  return b;
}

// Keeps a running sum of four weights taken a quarter pixel apart, replacing one per step, so that
// an entry averages across about one pixel. Entry 4, for example, averages the distances 0.625,
// 0.875, 1.125 and 1.375, which centre on 1.
std::vector<std::uint8_t> BrushFalloffTable(double radius, double hardness) {
  constexpr int kOversampling = 4;
  const double r1 = std::ceil(radius + 1.0);
  const size_t length = static_cast<size_t>(kOversampling * std::ceil(1.0 + std::sqrt(2.0 * r1 * r1)));
  std::vector<std::uint8_t> table(length, 0);
  // Hardness bends the distance before the bell is applied: 0.5 gives an exponent of 0.8. Near 1
  // the quotient would blow up, so a huge exponent replaces it and keeps the weight at 1 almost to
  // the rim.
  const double exponent = (1.0 - hardness < 0.0000004) ? 1000000.0 : 0.4 / (1.0 - hardness);
  auto weight = [&](double d) { return d > radius ? 0.0 : ShapeFalloff(std::pow(d / radius, exponent)); };
  double w[kOversampling];
  double sum = 0.0;
  double d = 0.0;
  for (int x = 0; x < kOversampling; ++x) {
    d = std::fabs((x + 0.5) / kOversampling - 0.5);
    w[x] = weight(d);
    sum += w[x];
  }
  // Runs on past the radius until the old weights have drained from the sum, which softens the
  // rim; later entries stay 0. A full sum of 4 maps to 255.
  for (size_t x = 0; (d < radius || sum > 0.00001) && x < length; d += 1.0 / kOversampling, ++x) {
    sum -= w[x % kOversampling];
    w[x % kOversampling] = weight(d);
    sum += w[x % kOversampling];
    table[x] = static_cast<std::uint8_t>(std::floor(sum * (255.0 / kOversampling) + 0.5));
  }
  return table;
}

MaskBuffer* RenderBrushMask(GeneratedBrush* brush, int shape, float radius, int spikes, float hardness,
                            float aspectRatio, float angle) {
  const double r = radius, a = aspectRatio;
  int hw = 0, hh = 0;
  HalfSize(shape, r, spikes, a, angle, brush->xAxis, brush->yAxis, &hw, &hh);
  const std::uint8_t zero = 0;
  MaskBuffer* mask = CreateMaskBuffer(2 * hw + 1, 2 * hh + 1, 1, hw, hh, &zero);
  FreeMaskBuffer(brush->mask);
  brush->mask = mask;
  if (!mask) return nullptr;

  const std::vector<std::uint8_t> table = BrushFalloffTable(r, hardness);
  const double s = std::sin(angle * kTurn / 360.0);
  const double c = std::cos(angle * kTurn / 360.0);
  const double k = spikes;
  const double cs = spikes > 0 ? std::cos(-kTurn / k) : 1.0;
  const double ss = spikes > 0 ? std::sin(-kTurn / k) : 0.0;
  // With an even count the shape is unchanged by half a turn, so only rows from the centre down
  // are computed and each value is also written to the opposite pixel. An odd count needs every
  // row.
  const bool even = spikes % 2 == 0;
  std::uint8_t* centre = mask->data.data() + static_cast<size_t>(hh) * mask->width + hw;
  for (int y = even ? 0 : -hh; y <= hh; ++y) {
    for (int x = -hw; x <= hw; ++x) {
      double tx = c * x - s * y;
      double ty = std::fabs(s * x + c * y);
      if (spikes > 2) {
        double phi = std::atan2(ty, tx);
        // Turns the point back one spike at a time until it lies in the wedge around the axis.
        // With 20 spikes a step is about 0.314: an angle of 1.0 goes to 0.686, 0.372 and 0.058,
        // below the limit of 0.157. Turning one way is enough because the absolute value in ty
        // keeps the starting angle from being negative.
        while (phi > kHalfTurn / k) {
          const double nx = cs * tx - ss * ty;
          const double ny = ss * tx + cs * ty;
          tx = nx;
          ty = ny;
          phi -= kTurn / k;
        }
      }
      ty *= a;
      double d;
      switch (shape) {
        case kBrushSquare: d = std::max(std::fabs(tx), std::fabs(ty)); break;
        case kBrushDiamond: d = std::fabs(tx) + std::fabs(ty); break;
        default: d = std::sqrt(tx * tx + ty * ty); break;
      }
      std::uint8_t value = 0;
      if (d < r + 1) {
        // Rounds to the nearest quarter pixel, the spacing of the table: a distance of 2.3 reads
        // entry 9.
        const size_t index = static_cast<size_t>(std::floor(4.0 * d + 0.5));
        value = index < table.size() ? table[index] : 0;
      }
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * mask->width + x;
      centre[at] = value;
      if (even) centre[-at] = value;
    }
  }
  return mask;
}

// Rounds to the nearest pixel, so 29 at scale 0.5 gives 15. A tiny scale can give 0 and still
// return true.
bool BrushScaledSize(const GeneratedBrush* brush, double scale, int* width, int* height) {
  if (!brush || !brush->mask || scale <= 0) return false;
  *width = static_cast<int>(brush->mask->width * scale + 0.5);
  *height = static_cast<int>(brush->mask->height * scale + 0.5);
  return true;
}

namespace {

// Box reduction in 1/256 fixed point: each destination pixel averages the source area it covers,
// carrying partly used columns and rows to its neighbours.
void ReduceMask(const MaskBuffer& src, MaskBuffer* dst) {
  const int sw = src.width, sh = src.height, dw = dst->width, dh = dst->height;
  // Source pixels per destination pixel in 256ths, rounded down so the walk stays inside the
  // source: 29 to 15 gives 494. The area is then 494 * 494 >> 8 = 953, matching a sum in which a
  // whole pixel weighs 256.
  const int fx0 = (sw * 256) / dw;
  const int fy0 = (sh * 256) / dh;
  const int area = std::max((fx0 * fy0) >> 8, 1);
  auto at = [&](int x, int y) -> int {
    return (x >= 0 && x < sw && y >= 0 && y < sh) ? src.data[static_cast<size_t>(y) * sw + x] : 0;
  };
  int y0 = 0, dy0 = 0;
  for (int i = 0; i < dh; ++i) {
    int x0 = 0, dx0 = 0;
    int lastDy = dy0, lastY = y0;
    for (int j = 0; j < dw; ++j) {
      long long value = 0;
      int y = y0, dy = dy0, fy = fy0;
      int endX = x0, endDx = dx0;
      // Walks the columns of one source row; `part(weight, src)` scales partial columns.
      auto walk = [&](int row, auto&& first, auto&& whole, auto&& last) {
        int x = x0, fx = fx0, dx = dx0;
        // dx is what the previous pixel left of this column. With a step of 494 the first pixel
        // takes column 0 and 238 parts of column 1, so the next one starts with the remaining 18.
        if (dx != 0) {
          value += first(dx, at(x, row));
          ++x;
          fx -= dx;
          dx = 0;
        }
        while (fx >= 256) {
          value += whole(at(x, row));
          ++x;
          fx -= 256;
        }
        if (fx != 0) {
          value += last(fx, at(x, row));
          dx = 256 - fx;
        }
        endX = x;
        endDx = dx;
      };
      if (dy != 0) {
        const int wy = dy;
        walk(
            y, [wy](int w, int s) { return (static_cast<long long>(w) * wy * s) >> 8; },
            [wy](int s) { return static_cast<long long>(wy) * s; },
            [wy](int w, int s) { return (static_cast<long long>(w) * wy * s) >> 8; });
        ++y;
        fy -= dy;
        dy = 0;
      }
      while (fy >= 256) {
        walk(
            y, [](int w, int s) { return static_cast<long long>(w) * s; },
            [](int s) { return 256LL * s; }, [](int w, int s) { return static_cast<long long>(w) * s; });
        ++y;
        fy -= 256;
      }
      if (fy != 0) {
        const int wy = fy;
        walk(
            y, [wy](int w, int s) { return (static_cast<long long>(w) * wy * s) >> 8; },
            [wy](int s) { return static_cast<long long>(wy) * s; },
            [wy](int w, int s) { return (static_cast<long long>(w) * wy * s) >> 8; });
        dy = 256 - fy;
      }
      dst->data[static_cast<size_t>(i) * dw + j] = static_cast<std::uint8_t>(std::min<long long>(value / area, 255));
      x0 = endX;
      dx0 = endDx;
      lastY = y;
      lastDy = dy;
    }
    // Moved on only after a full destination row, since every pixel in it starts from the same
    // source row.
    y0 = lastY;
    dy0 = lastDy;
  }
}

// Blends the four source pixels around each position. At the right and bottom edges the neighbour
// is clamped, so going from 29 to 58, column 57 reads 28.5 and blends column 28 with itself.
void EnlargeMask(const MaskBuffer& src, MaskBuffer* dst) {
  const int sw = src.width, sh = src.height, dw = dst->width, dh = dst->height;
  const double sx = static_cast<double>(sw) / dw;
  const double sy = static_cast<double>(sh) / dh;
  for (int i = 0; i < dh; ++i) {
    const double y = i * sy;
    const int y0 = static_cast<int>(std::floor(y));
    const int y1 = std::min(y0 + 1, sh - 1);
    const double fy = y - y0;
    for (int j = 0; j < dw; ++j) {
      const double x = j * sx;
      const int x0 = static_cast<int>(std::floor(x));
      const int x1 = std::min(x0 + 1, sw - 1);
      const double fx = x - x0;
      const double tl = src.data[static_cast<size_t>(y0) * sw + x0], tr = src.data[static_cast<size_t>(y0) * sw + x1];
      const double bl = src.data[static_cast<size_t>(y1) * sw + x0], br = src.data[static_cast<size_t>(y1) * sw + x1];
      const double v = (1 - fy) * ((1 - fx) * tl + fx * tr) + fy * ((1 - fx) * bl + fx * br);
      dst->data[static_cast<size_t>(i) * dw + j] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
    }
  }
}

}  // namespace

MaskBuffer* ScaleBrushMask(const GeneratedBrush* brush, double scale) {
  int w = 0, h = 0;
  if (!BrushScaledSize(brush, scale, &w, &h) || w < 1 || h < 1) return nullptr;
  const MaskBuffer& src = *brush->mask;
  MaskBuffer* dst = CreateMaskBuffer(w, h, 1, w / 2, h / 2, nullptr);
  if (scale <= 1) ReduceMask(src, dst);
  else EnlargeMask(src, dst);
  return dst;
}
