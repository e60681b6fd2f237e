#include "kalyra/renderer/IrisFinder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "kalyra/renderer/PackedPixels.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// The eye is searched at one size whatever the photo's, so the search costs the same on a
// thumbnail and on a large photo: the eye this many pixels wide.
constexpr double kEyeWidth = 40.0;
// Iris radius range as shares of the eye's width (corner to corner). Real irises are about 0.2;
// the range allows for corners placed too wide or too narrow.
constexpr double kMinRadius = 0.14, kMaxRadius = 0.27;
// By the distance between the eyes: hand-marked irises lie between 0.069 and 0.100 of it (10th
// and 90th percentiles); a larger disc takes in the shade of the lids round a small iris.
constexpr double kMinRadiusByDistance = 0.065, kMaxRadiusByDistance = 0.10;
constexpr int kAngles = 48;
// A side of the rim shows where at least this many of its angles lie between the lids.
constexpr int kLeastSideAngles = 3;
// The band across the opening's outline over which a rim's angle fades out (crop pixels).
constexpr double kOutlineBand = 3.0;
// Grey levels of rim contrast plus darkness below which no disc counts as an iris.
constexpr double kLeastScore = 8.0;
// Below this the best disc is a weak one, and no iris is seen: behind dark glasses, on a closed
// lid or in a blurred, shaded eye it is a lash line or a reflection, and a lens drawn there lies
// on the lid or the glasses. Also as a share of the opening's mean grey: a closed lid is bright,
// and its lash line scores more levels than a dim open eye's iris.
constexpr double kLeastSeenScore = 20.0;
constexpr double kLeastSeenShareOfOpening = 0.25;
// A disc seen that scores less than this times the least seen is faint: an iris in a dim or
// blurred eye, or the lash line of a closed lid scoring a little more than most.
constexpr double kClearOverSeen = 1.5;
// Two irises found lie as far across their eyes as this allows (shares of the eye's width, the
// left eye's iris this much less far than the right's) or one of them is taken for a dark corner;
// that eye is searched again this far either side of the other's, and the disc found there taken
// if it keeps this share of the first one's score.
constexpr double kAcrossLeftMinusRight = -0.08, kGazeAgreement = 0.25, kSearchBeside = 0.15, kLeastKeptScore = 0.5;
// The middle of the eye where an iris is expected (IrisInEyesMiddle): this share of the eye's
// width from either corner, and no further below the line between the corners than this share.
constexpr double kIrisFromCorner = 0.25, kIrisBelowCorners = 0.02;

// A point's place against the line from an eye's left corner to its right one, in shares of the
// eye's width: across it from the left corner, and below it (the middle of a degenerate eye).
struct EyeAxis {
  double ax, ay, dx, dy, length2;
  EyeAxis(double leftX, double leftY, double rightX, double rightY)
      : ax(leftX), ay(leftY), dx(rightX - leftX), dy(rightY - leftY), length2(dx * dx + dy * dy) {}
  double Across(double x, double y) const { return length2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0.5; }
  double Below(double x, double y) const { return length2 > 0 ? ((y - ay) * dx - (x - ax) * dy) / length2 : 0.0; }
};
EyeAxis AxisOf(const POINT eye[8]) { return EyeAxis(eye[0].x, eye[0].y, eye[4].x, eye[4].y); }

struct Crop {
  int w = 0, h = 0;
  double x0 = 0, y0 = 0, scale = 1;  // photo point = (x0 + x / scale, y0 + y / scale)
  std::vector<float> grey;
  std::vector<std::uint8_t> inside;  // eye opening
  std::vector<float> depth;          // distance inside the opening's outline (negative outside)
  float At(int x, int y) const { return grey[static_cast<size_t>(y) * w + x]; }
  float Sample(double x, double y) const {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    if (ix < 0 || iy < 0 || ix >= w - 1 || iy >= h - 1) return -1.f;
    const float tx = static_cast<float>(x - ix), ty = static_cast<float>(y - iy);
    const float* p = &grey[static_cast<size_t>(iy) * w + ix];
    return (p[0] * (1 - tx) + p[1] * tx) * (1 - ty) + (p[w] * (1 - tx) + p[w + 1] * tx) * ty;
  }
  // At the pixel nearest a point (RoundHalfAway of each coordinate).
  float DepthAt(int ix, int iy) const {
    return depth[static_cast<size_t>(std::clamp(iy, 0, h - 1)) * w + std::clamp(ix, 0, w - 1)];
  }
  bool Inside(int ix, int iy) const {
    return ix >= 0 && iy >= 0 && ix < w && iy < h && inside[static_cast<size_t>(iy) * w + ix];
  }
};

// Grey-level opening (minimum, then maximum, over 3 x 3, twice): removes bright spots smaller
// than the window, the light's reflection in the eye, which would otherwise break the disc.
void RemoveHighlights(Crop& c) {
  std::vector<float> tmp(c.grey.size());
  auto pass = [&](bool takeMin) {
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        float v = c.At(x, y);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int xx = std::clamp(x + dx, 0, c.w - 1), yy = std::clamp(y + dy, 0, c.h - 1);
            v = takeMin ? std::min(v, c.At(xx, yy)) : std::max(v, c.At(xx, yy));
          }
        tmp[static_cast<size_t>(y) * c.w + x] = v;
      }
    c.grey.swap(tmp);
  };
  pass(true);
  pass(true);
  pass(false);
  pass(false);
}

}  // namespace

bool InPolygon(const double* px, const double* py, int n, double x, double y) {
  bool in = false;
  for (int i = 0, j = n - 1; i < n; j = i++)
    if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
  return in;
}

int PolygonRowCrossings(const double* px, const double* py, int n, double y, double* at) {
  int count = 0;
  for (int i = 0, j = n - 1; i < n; j = i++)
    if ((py[i] > y) != (py[j] > y)) at[count++] = (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i];
  return count;
}

bool InsideCrossings(const double* at, int count, double x) {
  bool in = false;
  for (int k = 0; k < count; ++k) in ^= x < at[k];
  return in;
}

IrisDisc FindIris(const GreyView& g, const POINT eye[8], double eyeDistance, IrisSpan span) {
  IrisDisc result;
  if (!g.pixels || g.width <= 1 || g.height <= 1) return result;
  const double ex = eye[4].x - eye[0].x, ey = eye[4].y - eye[0].y;
  const double eyeWidth = std::hypot(ex, ey);
  if (eyeWidth < 6.0) return result;

  double minX = eye[0].x, maxX = eye[0].x, minY = eye[0].y, maxY = eye[0].y;
  for (int i = 1; i < 8; ++i) {
    minX = std::min<double>(minX, eye[i].x), maxX = std::max<double>(maxX, eye[i].x);
    minY = std::min<double>(minY, eye[i].y), maxY = std::max<double>(maxY, eye[i].y);
  }
  Crop c;
  c.scale = kEyeWidth / eyeWidth;
  const double margin = 0.35 * eyeWidth;
  c.x0 = minX - margin, c.y0 = minY - margin;
  c.w = static_cast<int>((maxX - minX + 2 * margin) * c.scale) + 1;
  c.h = static_cast<int>((maxY - minY + 2 * margin) * c.scale) + 1;
  if (c.w < 8 || c.h < 8 || c.w > 400 || c.h > 400) return result;
  if (maxX < 0 || maxY < 0 || minX >= g.width || minY >= g.height) return result;

  // Area-averaged resampling: each crop pixel is the mean of the photo pixels under it.
  c.grey.assign(static_cast<size_t>(c.w) * c.h, 0.f);
  const double step = 1.0 / c.scale;
  for (int y = 0; y < c.h; ++y) {
    const double sy = c.y0 + y * step;
    const int y0 = std::clamp(static_cast<int>(std::floor(sy)), 0, g.height - 1);
    const int y1 = std::clamp(static_cast<int>(std::floor(sy + step)), y0 + 1, g.height);
    for (int x = 0; x < c.w; ++x) {
      const double sx = c.x0 + x * step;
      const int x0 = std::clamp(static_cast<int>(std::floor(sx)), 0, g.width - 1);
      const int x1 = std::clamp(static_cast<int>(std::floor(sx + step)), x0 + 1, g.width);
      unsigned sum = 0;
      for (int yy = y0; yy < y1; ++yy) {
        const std::uint8_t* row = g.pixels + static_cast<size_t>(yy) * g.stride;
        for (int xx = x0; xx < x1; ++xx) sum += row[xx];
      }
      c.grey[static_cast<size_t>(y) * c.w + x] = static_cast<float>(sum) / static_cast<float>((y1 - y0) * (x1 - x0));
    }
  }
  RemoveHighlights(c);

  double px[8], py[8];
  for (int i = 0; i < 8; ++i) px[i] = (eye[i].x - c.x0) * c.scale, py[i] = (eye[i].y - c.y0) * c.scale;
  c.inside.assign(c.grey.size(), 0);
  double openingSum = 0;
  int openingCount = 0;
  double at[8];
  for (int y = 0; y < c.h; ++y) {
    const int crossings = PolygonRowCrossings(px, py, 8, y, at);
    for (int x = 0; crossings > 0 && x < c.w; ++x)
      if (InsideCrossings(at, crossings, x)) {
        c.inside[static_cast<size_t>(y) * c.w + x] = 1;
        openingSum += c.At(x, y);
        ++openingCount;
      }
  }
  if (openingCount < 20) return result;
  // How far each crop pixel lies inside the opening's outline, for the rim's fade.
  c.depth.assign(c.grey.size(), 0.f);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      double d2 = 1e18;
      for (int i = 0, j = 7; i < 8; j = i++) {
        const double sx = px[i] - px[j], sy = py[i] - py[j], l2 = sx * sx + sy * sy;
        const double t = l2 > 0 ? std::clamp(((x - px[j]) * sx + (y - py[j]) * sy) / l2, 0.0, 1.0) : 0.0;
        d2 = std::min(d2, std::pow(x - px[j] - t * sx, 2) + std::pow(y - py[j] - t * sy, 2));
      }
      const float d = static_cast<float>(std::sqrt(d2));
      c.depth[static_cast<size_t>(y) * c.w + x] = c.inside[static_cast<size_t>(y) * c.w + x] ? d : -d;
    }
  const double openingMean = openingSum / openingCount;

  // Integral images of the opening's grey and of its area: mean grey of the disc's inner square.
  std::vector<double> sumG(static_cast<size_t>(c.w + 1) * (c.h + 1), 0.0), sumN(sumG.size(), 0.0);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const size_t i = static_cast<size_t>(y + 1) * (c.w + 1) + x + 1;
      const bool in = c.inside[static_cast<size_t>(y) * c.w + x] != 0;
      sumG[i] = (in ? c.At(x, y) : 0.0) + sumG[i - 1] + sumG[i - c.w - 1] - sumG[i - c.w - 2];
      sumN[i] = (in ? 1.0 : 0.0) + sumN[i - 1] + sumN[i - c.w - 1] - sumN[i - c.w - 2];
    }
  auto boxSum = [&](const std::vector<double>& s, int x0, int y0, int x1, int y1) {
    x0 = std::clamp(x0, 0, c.w), x1 = std::clamp(x1, 0, c.w), y0 = std::clamp(y0, 0, c.h), y1 = std::clamp(y1, 0, c.h);
    const size_t W = c.w + 1;
    return s[y1 * W + x1] - s[y0 * W + x1] - s[y1 * W + x0] + s[y0 * W + x0];
  };

  double cosA[kAngles], sinA[kAngles];
  for (int a = 0; a < kAngles; ++a) {
    const double t = 2.0 * 3.14159265358979 * a / kAngles;
    cosA[a] = std::cos(t), sinA[a] = std::sin(t);
  }
  // The limbus: the white brighter just outside the circle than the iris just inside, read
  // where both lie between the lids (the lids usually cover the top and bottom); per side, the
  // image's left [0] and right [1], the sum of the steps and how many angles show one.
  // An angle counts by how far inside the opening both its samples lie, fading over a band
  // across the outline: the annotated lids lie a pixel or two either way of the real ones, and a
  // hard cut let a pixel's move of a point add or drop several angles at once and swing the
  // search between two discs. The hard cut is still summed apart: the seen and faint levels
  // below were set on it.
  struct Rim {
    double side[2] = {0, 0}, count[2] = {0, 0};
    double cutSide[2] = {0, 0};
    int cutCount[2] = {0, 0};
  };
  auto rim = [&](double cx, double cy, double r) {
    Rim m;
    for (int a = 0; a < kAngles; ++a) {
      const double ix = cx + (r - 1.5) * cosA[a], iy = cy + (r - 1.5) * sinA[a];
      const double ox = cx + (r + 1.5) * cosA[a], oy = cy + (r + 1.5) * sinA[a];
      const int ixr = RoundHalfAway(ix), iyr = RoundHalfAway(iy), oxr = RoundHalfAway(ox), oyr = RoundHalfAway(oy);
      const double w = std::clamp(0.5 + std::min(c.DepthAt(ixr, iyr), c.DepthAt(oxr, oyr)) / kOutlineBand, 0.0, 1.0);
      if (w <= 0) continue;
      const float in = c.Sample(ix, iy), out = c.Sample(ox, oy);
      if (in < 0 || out < 0) continue;
      const int s = cosA[a] > 0 ? 1 : 0;
      const double step = std::clamp(out - in, -60.f, 120.f);
      m.side[s] += w * step;
      m.count[s] += w;
      if (c.Inside(oxr, oyr) && c.Inside(ixr, iyr)) m.cutSide[s] += step, ++m.cutCount[s];
    }
    return m;
  };
  // Rim contrast plus darkness of a circle (centre in crop pixels, fractions allowed), its rim
  // read with the fade (score) and with the hard cut (seen); -1e9 when too little of its rim
  // lies between the lids.
  struct Reading {
    double score = -1e9, seen = -1e9;
  };
  auto read = [&](double cx, double cy, double r) {
    Reading v;
    const Rim m = rim(cx, cy, r);
    const int x = RoundHalfAway(cx), y = RoundHalfAway(cy);
    const int q = static_cast<int>(r * 0.7);
    const double n = boxSum(sumN, x - q, y - q, x + q + 1, y + q + 1);
    if (n < 4) return v;
    const double dark = 0.5 * (openingMean - boxSum(sumG, x - q, y - q, x + q + 1, y + q + 1) / n);
    // Both sides when both show; a side hidden in the corner counts as the other. Between the
    // two the one blends into the other, so a side's few angles do not switch the rule.
    if (m.count[0] + m.count[1] >= 6) {
      const double oneSide = 0.75 * (m.side[0] + m.side[1]) / (m.count[0] + m.count[1]);
      const double both = std::clamp(std::min(m.count[0], m.count[1]) - (kLeastSideAngles - 1.0), 0.0, 1.0);
      double edge = oneSide;
      if (both > 0) {
        const double l = m.side[0] / m.count[0], rr = m.side[1] / m.count[1];
        edge = both * (0.5 * (l + rr) - 0.25 * std::fabs(l - rr)) + (1 - both) * oneSide;
      }
      v.score = edge + dark;
    }
    if (m.cutCount[0] + m.cutCount[1] >= 6) {
      double edge;
      if (m.cutCount[0] >= kLeastSideAngles && m.cutCount[1] >= kLeastSideAngles) {
        const double l = m.cutSide[0] / m.cutCount[0], rr = m.cutSide[1] / m.cutCount[1];
        edge = 0.5 * (l + rr) - 0.25 * std::fabs(l - rr);
      } else {
        edge = 0.75 * (m.cutSide[0] + m.cutSide[1]) / (m.cutCount[0] + m.cutCount[1]);
      }
      v.seen = edge + dark;
    }
    return v;
  };
  double rMin = kMinRadius * kEyeWidth, rMax = kMaxRadius * kEyeWidth;
  if (eyeDistance > 0) {
    // Corners placed too wide or too narrow mislead the eye's width; the eye distance less so.
    const double lo = std::max(rMin, kMinRadiusByDistance * eyeDistance * c.scale);
    const double hi = std::min(rMax, kMaxRadiusByDistance * eyeDistance * c.scale);
    if (lo <= hi) rMin = lo, rMax = hi;
  }
  // The span across the eye, from its left corner (crop pixels).
  const EyeAxis axis(px[0], py[0], px[4], py[4]);
  auto inSpan = [&](double x, double y) {
    const double t = axis.Across(x, y);
    return t >= span.from && t <= span.to && axis.Below(x, y) <= span.below;
  };
  struct Best {
    double value = -1e9, x = 0, y = 0, r = 0;
    void Take(double v, double cx, double cy, double cr) {
      if (v > value) value = v, x = cx, y = cy, r = cr;
    }
  };
  // The disc placed is the best by the soft rim; whether an iris is seen at all, and clearly,
  // is judged by the best by the hard cut, as it always was.
  Best best, seen;
  for (int cy = 0; cy < c.h; ++cy)
    for (int cx = 0; cx < c.w; ++cx) {
      if (!c.inside[static_cast<size_t>(cy) * c.w + cx] || !inSpan(cx, cy)) continue;
      for (double r = rMin; r <= rMax; r += 0.5) {
        const Reading v = read(cx, cy, r);
        best.Take(v.score, cx, cy, r);
        seen.Take(v.seen, cx, cy, r);
      }
    }
  // Then to a quarter pixel around each.
  const Best coarse = best, coarseSeen = seen;
  for (double dy = -1.0; dy <= 1.0; dy += 0.25)
    for (double dx = -1.0; dx <= 1.0; dx += 0.25)
      for (double dr = -0.5; dr <= 0.5; dr += 0.25) {
        best.Take(read(coarse.x + dx, coarse.y + dy, coarse.r + dr).score, coarse.x + dx, coarse.y + dy, coarse.r + dr);
        seen.Take(read(coarseSeen.x + dx, coarseSeen.y + dy, coarseSeen.r + dr).seen, coarseSeen.x + dx,
                  coarseSeen.y + dy, coarseSeen.r + dr);
      }
  if (seen.value < kLeastScore) return result;
  // The fade can leave too little rim where the hard cut counts just enough.
  if (best.value < kLeastScore) best = seen;
  result.score = best.value;
  if (seen.value < kLeastSeenScore || seen.value < kLeastSeenShareOfOpening * openingMean) {
    result.hidden = true;
    return result;
  }
  result.found = true;
  result.faint = seen.value < kClearOverSeen * std::max(kLeastSeenScore, kLeastSeenShareOfOpening * openingMean);
  {
    const Rim m = rim(best.x, best.y, best.r);
    result.oneSided = m.count[0] < kLeastSideAngles || m.count[1] < kLeastSideAngles;
  }
  // A crop pixel averages the photo pixels from x0 + x / scale on: its middle, counted as the
  // photo counts its pixels, lies half a crop pixel further less half a photo pixel.
  result.x = c.x0 + (best.x + 0.5) / c.scale - 0.5;
  result.y = c.y0 + (best.y + 0.5) / c.scale - 0.5;
  result.radius = best.r / c.scale;
  return result;
}

double EyeDistance(const POINT leftEye[8], const POINT rightEye[8]) {
  double lx = 0, ly = 0, rx = 0, ry = 0;
  for (int i = 0; i < 8; ++i) lx += leftEye[i].x, ly += leftEye[i].y, rx += rightEye[i].x, ry += rightEye[i].y;
  return std::hypot(rx - lx, ry - ly) / 8.0;
}

IrisDisc FindIrisInPhoto(const Gdiplus::Bitmap* photo, const POINT eye[8], double eyeDistance, IrisSpan span) {
  if (!photo || photo->GetWidth() == 0 || photo->GetHeight() == 0) return {};
  // Read where they lie (straight BGRA rows), so a photo others only read needs no lock.
  const struct {
    const BYTE* bytes;
    int width, height;
    const BYTE* At(int x, int y) const { return bytes + (static_cast<size_t>(y) * width + x) * 4; }
  } pixels{photo->PixelBytes(), static_cast<int>(photo->GetWidth()), static_cast<int>(photo->GetHeight())};
  // Grey of the eye's surroundings only; the rest of the picture stays 0 and is never read.
  int minX = eye[0].x, maxX = eye[0].x, minY = eye[0].y, maxY = eye[0].y;
  for (int i = 1; i < 8; ++i) {
    minX = std::min<int>(minX, eye[i].x), maxX = std::max<int>(maxX, eye[i].x);
    minY = std::min<int>(minY, eye[i].y), maxY = std::max<int>(maxY, eye[i].y);
  }
  const int pad = (maxX - minX) / 2 + 2;
  const int x0 = std::clamp(minX - pad, 0, pixels.width), x1 = std::clamp(maxX + pad + 1, 0, pixels.width);
  const int y0 = std::clamp(minY - pad, 0, pixels.height), y1 = std::clamp(maxY + pad + 1, 0, pixels.height);
  if (x1 - x0 < 2 || y1 - y0 < 2) return {};
  const int w = x1 - x0, h = y1 - y0;
  std::vector<std::uint8_t> grey(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const BYTE* p = pixels.At(x0 + x, y0 + y);
      grey[static_cast<size_t>(y) * w + x] = static_cast<std::uint8_t>((p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8);
    }
  POINT local[8];
  for (int i = 0; i < 8; ++i) local[i] = POINT{eye[i].x - x0, eye[i].y - y0};
  // Every lens redraw (a slider drag, a nudge) searches the same eye again: the last few
  // searches are kept by what they read, the grey around the eye and the points, so a changed
  // photo or a moved point searches anew. A rendering with lenses searches five times (each lens,
  // then both eyes before each eye's makeup, on the painted picture), so eight are kept.
  std::uint64_t key = 1469598103934665603ull;
  auto mix = [&key](std::uint64_t v) {
    for (int b = 0; b < 8; ++b) key = (key ^ ((v >> (8 * b)) & 0xFF)) * 1099511628211ull;
  };
  // The grey is taken 32 bytes at a time in four independent chains, each a word at a step that
  // spreads every bit over the whole chain: a chain of single bytes waits on every multiply.
  std::uint64_t lanes[4] = {key, key ^ 1, key ^ 2, key ^ 3};
  size_t at = 0;
  for (; at + 32 <= grey.size(); at += 32)
    for (int k = 0; k < 4; ++k) {
      std::uint64_t word;
      std::memcpy(&word, grey.data() + at + 8 * k, 8);
      lanes[k] = std::rotl(lanes[k] + word * 0xC2B2AE3D27D4EB4Full, 31) * 0x9E3779B185EBCA87ull;
    }
  for (; at < grey.size(); ++at) key = (key ^ grey[at]) * 1099511628211ull;
  for (std::uint64_t lane : lanes) mix(lane);
  mix(static_cast<std::uint64_t>(w) << 32 | static_cast<std::uint32_t>(h));
  mix(static_cast<std::uint64_t>(x0) << 32 | static_cast<std::uint32_t>(y0));
  for (const POINT& p : local) mix(static_cast<std::uint64_t>(p.x) << 32 | static_cast<std::uint32_t>(p.y));
  std::uint64_t distanceBits;
  std::memcpy(&distanceBits, &eyeDistance, sizeof distanceBits);
  mix(distanceBits);
  for (double bound : {span.from, span.to, span.below}) {
    std::memcpy(&distanceBits, &bound, sizeof distanceBits);
    mix(distanceBits);
  }
  static std::mutex cacheLock;
  static std::array<std::pair<std::uint64_t, IrisDisc>, 8> cache{};
  static size_t cacheNext = 0;
  {
    std::lock_guard<std::mutex> hold(cacheLock);
    for (const auto& [k, disc] : cache)
      if (k == key && k != 0) return disc;
  }
  IrisDisc d = FindIris(GreyView{grey.data(), w, h, w}, local, eyeDistance, span);
  if (d.found) d.x += x0, d.y += y0;
  std::lock_guard<std::mutex> hold(cacheLock);
  cache[cacheNext] = {key, d};
  cacheNext = (cacheNext + 1) % cache.size();
  return d;
}

double AcrossEye(const POINT eye[8], double x, double y) { return AxisOf(eye).Across(x, y); }

bool InEyesMiddle(const POINT eye[8], double x, double y) {
  const EyeAxis axis = AxisOf(eye);
  const double across = axis.Across(x, y);
  return across >= kIrisFromCorner && across <= 1.0 - kIrisFromCorner && axis.Below(x, y) <= kIrisBelowCorners;
}

bool IrisSeenWithConfidence(const POINT eye[8], const IrisDisc& iris, const IrisDisc* other) {
  if (!iris.found || iris.faint || iris.oneSided) return false;
  // Off a corner (an iris turned aside reaches a quarter of the way), and not low on the lower lid.
  const EyeAxis axis = AxisOf(eye);
  const double across = axis.Across(iris.x, iris.y);
  if (across < 0.18 || across > 0.82 || axis.Below(iris.x, iris.y) > kIrisBelowCorners) return false;
  double px[8], py[8];
  for (int k = 0; k < 8; ++k) px[k] = eye[k].x, py[k] = eye[k].y;
  if (!InPolygon(px, py, 8, iris.x, iris.y)) return false;
  return !other || other->found;
}

IrisDisc IrisInEyesMiddle(const Gdiplus::Bitmap* photo, const POINT eye[8], double eyeDistance, const IrisDisc& found) {
  if (!found.found || InEyesMiddle(eye, found.x, found.y)) return found;
  const IrisDisc again =
      FindIrisInPhoto(photo, eye, eyeDistance, IrisSpan{kIrisFromCorner, 1.0 - kIrisFromCorner, kIrisBelowCorners});
  // One found inside the first disc is that disc reaching in past the bound: an iris turned far
  // aside, kept.
  const bool apart = std::hypot(again.x - found.x, again.y - found.y) > found.radius;
  return again.found && !again.faint && apart ? again : found;
}

std::array<IrisDisc, 2> FindIrisPair(const Gdiplus::Bitmap* photo, const POINT leftEye[8], const POINT rightEye[8],
                                     double eyeDistance) {
  const POINT* eyes[2] = {leftEye, rightEye};
  std::array<IrisDisc, 2> pair{FindIrisInPhoto(photo, leftEye, eyeDistance),
                               FindIrisInPhoto(photo, rightEye, eyeDistance)};
  if (pair[0].found && pair[1].found) {
    const double across[2] = {AcrossEye(leftEye, pair[0].x, pair[0].y), AcrossEye(rightEye, pair[1].x, pair[1].y)};
    // The left eye's iris lies a little further left across its eye than the right's does (its
    // outer corner is the further from the iris), by this share on the hand-marked faces.
    if (std::fabs(across[0] - across[1] - kAcrossLeftMinusRight) > kGazeAgreement) {
      // The disc whose rim shows on one side only, the other lying past the corner, is the one
      // taken for a corner; between two alike, the weaker.
      int k = pair[0].score <= pair[1].score ? 0 : 1;
      if (pair[0].oneSided != pair[1].oneSided) k = pair[0].oneSided ? 0 : 1;
      const double where = across[1 - k] + (k == 0 ? kAcrossLeftMinusRight : -kAcrossLeftMinusRight);
      const IrisDisc again =
          FindIrisInPhoto(photo, eyes[k], eyeDistance, IrisSpan{where - kSearchBeside, where + kSearchBeside});
      if (again.found && (!again.faint || pair[k].faint) && again.score >= kLeastKeptScore * pair[k].score)
        pair[k] = again;
    }
  }
  for (int k = 0; k < 2; ++k) pair[k] = IrisInEyesMiddle(photo, eyes[k], eyeDistance, pair[k]);
  return pair;
}

namespace {

// Against the face's skin beside the glasses: the band from lid to below the eye darker than
// this share, its bright tenth less than this share above its dark tenth, and the opening's
// brightest tenth (an eye's white) darker than this share.
constexpr double kGlassesDarkerThan = 0.45, kGlassesFlatterThan = 0.3, kGlassesWhiteUnder = 0.6;
// A closed lid is skin: the band round each eye stays brighter than this share of the skin
// beside it, where an open eye in a shade or a blurred one without an iris seen is darker.
constexpr double kLidsLighterThan = 0.65;
// An open eye shows its white and its iris between the lids, both much less coloured than the
// skin, where a closed lid is skin: the middle of the opening the points give, clear of the
// corners, shows an eye when its typical colour (the largest channel less the smallest) is under
// this share of the cheeks'. Cheeks less coloured than this many levels (a grey photo) say nothing.
constexpr double kEyeColourUnder = 0.75, kLeastCheekColour = 16.0;
// A shade over closed lids darkens the band round them and drains the lids' colour with their
// light, but leaves their hue: the brightest quarter of each opening is as red against its green
// as the cheek below it (warmth, up to this much more for a lid's flush, where a tinted glass
// reddens far more), where the white of an open eye, neutral or bluish, is less red; and the
// opening keeps at least this share of the cheeks' colour, where a deep-set open eye shows its
// colourless white and iris. The lash line of a shut lid can score a clear disc in one eye, but
// less than this; two clear discs are irises seen. Eyes narrower than this many pixels (a
// thumbnail) blur an open eye's iris to such a score.
constexpr double kShadedLidColourOver = 0.4, kShadedLidFlushUnder = 30.0, kShadedLidScoresUnder = 40.0;
constexpr double kShadedLidsLeastWidth = 20.0;

// What a pixel is read for: its light (luma), its colour (the largest channel less the smallest),
// or its warmth (100 plus red less green in hundredths of its light, 0..255).
enum class Reading { Light, Colour, Warmth };

double EyeWidth(const POINT* e) { return std::hypot(e[4].x - e[0].x, e[4].y - e[0].y); }

double MiddleY(const POINT* e) {
  double y = 0;
  for (int i = 0; i < 8; ++i) y += e[i].y / 8.0;
  return y;
}

// The photo's pixels read as lights or colours, over the places round an eye the closed-lid and
// dark-glasses judgements compare.
struct Lights {
  const BYTE* bytes;
  int width, height;
  explicit Lights(const Gdiplus::Bitmap* photo)
      : bytes(photo->PixelBytes()), width(static_cast<int>(photo->GetWidth())), height(static_cast<int>(photo->GetHeight())) {}
  double At(int x, int y, Reading r = Reading::Light) const {
    const BYTE* q = bytes + (static_cast<size_t>(y) * width + x) * 4;
    if (r == Reading::Colour) return static_cast<double>(std::max({q[0], q[1], q[2]}) - std::min({q[0], q[1], q[2]}));
    const double light = 0.114 * q[0] + 0.587 * q[1] + 0.299 * q[2];
    if (r == Reading::Warmth)
      return light > 1 ? std::clamp(100.0 + 100.0 * (q[2] - q[1]) / light, 0.0, 255.0) : 100.0;
    return light;
  }
  // Adds the readings of a box clipped to the picture.
  void Box(double x0, double y0, double x1, double y1, Reading r, std::vector<double>& into) const {
    for (int y = std::max(0, static_cast<int>(std::ceil(y0))); y <= std::min(height - 1, static_cast<int>(y1)); ++y)
      for (int x = std::max(0, static_cast<int>(std::ceil(x0))); x <= std::min(width - 1, static_cast<int>(x1)); ++x)
        into.push_back(At(x, y, r));
  }
  // The lights at quantile q of a box clipped to the picture; -1 when none of it lies there.
  double Box(double x0, double y0, double x1, double y1, double q) const {
    std::vector<double> v;
    Box(x0, y0, x1, y1, Reading::Light, v);
    return Quantile(v, q);
  }
  // The cheek below an eye: from 0.8 to 1.1 eye widths below its middle, corner to corner.
  void Cheek(const POINT* e, Reading r, std::vector<double>& into) const {
    const double w = EyeWidth(e), y = MiddleY(e);
    Box(e[0].x, y + 0.8 * w, e[4].x, y + 1.1 * w, r, into);
  }
  // The opening the eye's points enclose, between columns x0 and x1.
  std::vector<double> Opening(const POINT* e, double x0, double x1, Reading r) const {
    const double w = EyeWidth(e), y = MiddleY(e);
    double ox[8], oy[8];
    for (int i = 0; i < 8; ++i) ox[i] = e[i].x, oy[i] = e[i].y;
    std::vector<double> v;
    // A row's edge crossings are found once, not at each of its pixels.
    double at[8];
    for (int yy = std::max(0, static_cast<int>(y - w)); yy < std::min(height, static_cast<int>(y + w)); ++yy) {
      const int crossings = PolygonRowCrossings(ox, oy, 8, yy, at);
      if (crossings == 0) continue;
      for (int x = std::max(0, static_cast<int>(std::ceil(x0))); x <= std::min(width - 1, static_cast<int>(x1)); ++x)
        if (InsideCrossings(at, crossings, x)) v.push_back(At(x, yy, r));
    }
    return v;
  }
  static double Quantile(const std::vector<double>& v, double q) { return Quantiles(v, {q})[0]; }
  // Rising quantiles of a set of lights. Lights come from bytes in thousandths: the nearest
  // thousandth orders them as the lights do, so the value sought is searched for among the few
  // in its thousandths' bucket only.
  template <size_t N>
  static std::array<double, N> Quantiles(const std::vector<double>& v, const double (&q)[N]) {
    std::array<double, N> out;
    out.fill(-1.0);
    if (v.empty()) return out;
    constexpr int kShift = 7, kBuckets = (255 * 1000 >> kShift) + 1;
    auto bucket = [](double light) { return static_cast<int>(light * 1000.0 + 0.5) >> kShift; };
    std::array<int, kBuckets> counts{};
    for (double light : v) ++counts[static_cast<size_t>(bucket(light))];
    std::vector<double> in;
    size_t below = 0, b = 0;
    for (size_t i = 0; i < N; ++i) {
      const size_t at = static_cast<size_t>(q[i] * static_cast<double>(v.size() - 1));
      const size_t before = b;
      while (below + static_cast<size_t>(counts[b]) <= at) below += static_cast<size_t>(counts[b++]);
      if (in.empty() || b != before) {
        in.clear();
        for (double light : v)
          if (static_cast<size_t>(bucket(light)) == b) in.push_back(light);
      }
      const auto it = in.begin() + static_cast<std::ptrdiff_t>(at - below);
      std::nth_element(in.begin(), it, in.end());
      out[i] = *it;
    }
    return out;
  }
};

// The median colour of the cheeks below both eyes.
double CheekColour(const Lights& l, const POINT* firstEye, const POINT* secondEye) {
  std::vector<double> cheeks;
  for (const POINT* e : {firstEye, secondEye}) l.Cheek(e, Reading::Colour, cheeks);
  return Lights::Quantile(cheeks, 0.5);
}

// The opening's middle between its corners, where the lids stand apart.
void OpeningMiddle(const POINT* e, double& from, double& to) {
  from = std::min(e[0].x, e[4].x) + 0.15 * std::fabs(e[4].x - e[0].x);
  to = std::max(e[0].x, e[4].x) - 0.15 * std::fabs(e[4].x - e[0].x);
}

}  // namespace

bool EyesShowBetweenLids(const Gdiplus::Bitmap* photo, const POINT firstEye[8], const POINT secondEye[8]) {
  if (!photo || photo->GetWidth() == 0 || photo->GetHeight() == 0 || !firstEye || !secondEye) return false;
  const Lights l(photo);
  const double cheek = CheekColour(l, firstEye, secondEye);
  if (cheek < kLeastCheekColour) return false;
  for (const POINT* e : {firstEye, secondEye}) {
    double from, to;
    OpeningMiddle(e, from, to);
    const std::vector<double> opening = l.Opening(e, from, to, Reading::Colour);
    if (opening.size() >= 8 && Lights::Quantile(opening, 0.5) < kEyeColourUnder * cheek) return true;
  }
  return false;
}

namespace {

// Whether both openings show lid skin keeping the skin's hue in a shade (kShadedLidColourOver).
bool OpeningsKeepTheSkinsHue(const Lights& l, const POINT* firstEye, const POINT* secondEye) {
  const double cheek = CheekColour(l, firstEye, secondEye);
  if (cheek < kLeastCheekColour) return false;
  for (const POINT* e : {firstEye, secondEye}) {
    double from, to;
    OpeningMiddle(e, from, to);
    const std::vector<double> colour = l.Opening(e, from, to, Reading::Colour);
    if (colour.size() < 8 || Lights::Quantile(colour, 0.5) < kShadedLidColourOver * cheek) return false;
    const std::vector<double> light = l.Opening(e, from, to, Reading::Light);
    const std::vector<double> warmth = l.Opening(e, from, to, Reading::Warmth);
    const double bright = Lights::Quantile(light, 0.75);
    std::vector<double> brightWarmth;
    for (size_t i = 0; i < light.size(); ++i)
      if (light[i] >= bright) brightWarmth.push_back(warmth[i]);
    std::vector<double> cheekWarmth;
    l.Cheek(e, Reading::Warmth, cheekWarmth);
    if (cheekWarmth.empty()) return false;
    const double flush = Lights::Quantile(brightWarmth, 0.5) - Lights::Quantile(cheekWarmth, 0.5);
    if (flush < 0 || flush >= kShadedLidFlushUnder) return false;
  }
  return true;
}

}  // namespace

EyesHidden HiddenEyes(const Gdiplus::Bitmap* photo, const POINT firstEye[8], const POINT secondEye[8]) {
  if (!photo || photo->GetWidth() == 0 || photo->GetHeight() == 0 || !firstEye || !secondEye) return EyesHidden::No;
  const double distance = EyeDistance(firstEye, secondEye);
  const IrisDisc irises[2] = {FindIrisInPhoto(photo, firstEye, distance), FindIrisInPhoto(photo, secondEye, distance)};
  int clear = 0;
  double strongest = 0;
  for (const IrisDisc& iris : irises) {
    if (iris.found && !iris.faint) ++clear;
    strongest = std::max(strongest, iris.score);
  }
  if (clear == 2 || (clear == 1 && strongest >= kShadedLidScoresUnder)) return EyesHidden::No;
  const bool anyClear = clear > 0;
  // Closed lids as the lenses take them: one eye shows only a faint disc, the other not even that.
  const bool lidsShut = irises[0].hidden || irises[1].hidden;
  // The nose lies between the image's left eye's right corner and the other's left one.
  const bool inOrder = firstEye[0].x + firstEye[4].x <= secondEye[0].x + secondEye[4].x;
  const POINT* left = inOrder ? firstEye : secondEye;
  const POINT* right = inOrder ? secondEye : firstEye;
  const Lights l(photo);
  // The skin: the nose between the lenses, or the cheeks below them, whichever is brighter (a
  // frame's bridge or large lenses darken one of them).
  const double gap = right[0].x - left[4].x, across = 0.5 * (EyeWidth(left) + EyeWidth(right));
  const double noseY = 0.5 * (left[4].y + right[0].y);
  double skin = gap > 0 ? l.Box(left[4].x + 0.3 * gap, noseY - 0.3 * across, right[0].x - 0.3 * gap, noseY + 0.2 * across, 0.5)
                        : -1.0;
  for (const POINT* e : {left, right}) {
    std::vector<double> cheek;
    l.Cheek(e, Reading::Light, cheek);
    skin = std::max(skin, Lights::Quantile(cheek, 0.5));
  }
  if (skin < 16) return EyesHidden::No;
  // Only closed lids in a shade (both bands dark) may show a clear disc, on their lash line.
  bool glasses = !anyClear, lids = lidsShut && !anyClear, shaded = true;
  for (const POINT* e : {left, right}) {
    const double w = EyeWidth(e), y = MiddleY(e);
    if (w < 6) return EyesHidden::No;
    std::vector<double> band;
    for (int yy = std::max(0, static_cast<int>(std::ceil(y - 0.4 * w))); yy <= std::min(l.height - 1, static_cast<int>(y + 0.3 * w)); ++yy)
      for (int x = std::max(0, static_cast<int>(e[0].x)); x <= std::min(l.width - 1, static_cast<int>(e[4].x)); ++x)
        band.push_back(l.At(x, yy));
    const auto [dark, middle, bright] = Lights::Quantiles(band, {0.1, 0.5, 0.9});
    if (middle < kLidsLighterThan * skin)
      lids = false;
    else
      shaded = false;
    if (middle < 0 || w < kShadedLidsLeastWidth) shaded = false;
    if (middle < 0 || middle > kGlassesDarkerThan * skin || bright - dark > kGlassesFlatterThan * skin) glasses = false;
    if (!glasses) continue;
    if (Lights::Quantile(l.Opening(e, e[0].x, e[4].x, Reading::Light), 0.9) > kGlassesWhiteUnder * skin) glasses = false;
  }
  if (glasses) return EyesHidden::DarkGlasses;
  // Lids narrowed by a smile over a pale or blurred iris look closed to the iris search, and a
  // point's move can hide its faint disc: the white and the iris between them say otherwise.
  if (lids && !EyesShowBetweenLids(photo, left, right)) return EyesHidden::ClosedLids;
  return shaded && OpeningsKeepTheSkinsHue(l, left, right) ? EyesHidden::ClosedLids : EyesHidden::No;
}
