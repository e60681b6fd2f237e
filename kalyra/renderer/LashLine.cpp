#include "kalyra/renderer/LashLine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "kalyra/renderer/Median.h"
#include "platform/gdiplus/Gdiplus.h"

double UpperLid::At(double x) const {
  int k = 0;
  while (k < 3 && x > p[k + 1].x) ++k;
  const double t = (x - p[k].x) / (p[k + 1].x - p[k].x);
  return p[k].y + t * (p[k + 1].y - p[k].y);
}

UpperLid UpperLidOf(const POINT* opening, int count) {
  UpperLid lid;
  if (count != 8) return lid;
  const int order[5] = {0, 7, 6, 5, 4};
  for (int k = 0; k < 5; ++k) lid.p[k] = opening[order[k]];
  for (int k = 1; k < 5; ++k)
    if (lid.p[k].x <= lid.p[k - 1].x) return lid;
  lid.valid = lid.Width() >= 12;
  return lid;
}

namespace {

constexpr double kLeastEdge = 8.0;  // grey levels: weaker is no lash line
// Where the lashes end and the eye begins: this share of the way from the lashes' dark to the
// eye's brightness below them.
constexpr double kLashDarkShare = 0.2;

// The photo's brightness read down its columns, rows blended.
struct Columns {
  const BYTE* in;
  int pw, ph;
  double Light(int x, double y) const {
    const int y0 = std::clamp(static_cast<int>(std::floor(y)), 0, ph - 1), y1 = std::min(y0 + 1, ph - 1);
    const double t = std::clamp(y - y0, 0.0, 1.0);
    auto at = [&](int yy) {
      const BYTE* q = in + (static_cast<size_t>(yy) * pw + x) * 4;
      return 0.114 * q[0] + 0.587 * q[1] + 0.299 * q[2];
    };
    return at(y0) * (1 - t) + at(y1) * t;
  }
  // Brighter below y than above it, capped so that a reflection in the iris counts little;
  // nothing when too near the picture's edge.
  double Edge(int x, double y) const {
    if (y < 2 || y > ph - 3) return -1e9;
    const double below = 0.5 * (Light(x, y + 0.5) + Light(x, y + 1.5));
    const double above = 0.5 * (Light(x, y - 0.5) + Light(x, y - 1.5));
    return std::clamp(below - above, -40.0, 40.0);
  }
};

// The lash line searched between the shifts over the columns across the middle of the eye, less
// those from skipFrom to skipTo (photo x).
LashLine SearchLashLine(const Gdiplus::Bitmap* photo, const UpperLid& lid, double highest, double lowest,
                        double skipFrom, double skipTo) {
  LashLine result;
  if (!photo || !lid.valid || !(lowest >= highest)) return result;
  const Columns photoColumns{photo->PixelBytes(), static_cast<int>(photo->GetWidth()),
                             static_cast<int>(photo->GetHeight())};
  const int pw = photoColumns.pw, ph = photoColumns.ph;
  const double width = lid.Width();
  std::vector<int> columns;
  for (int x = static_cast<int>(std::ceil(lid.p[0].x + 0.15 * width)); x <= lid.p[0].x + 0.85 * width; ++x)
    if (x >= 0 && x < pw && (x < skipFrom || x > skipTo)) columns.push_back(x);
  if (columns.size() < 8) return result;
  // The search reads each column's lights over and over at a few rows round the lid: they are
  // worked out once, column by column, with the rows the reads can clamp to.
  const size_t n = columns.size();
  std::vector<double> lidAt(n);
  int top = ph - 1, bottom = 0;
  for (size_t i = 0; i < n; ++i) {
    lidAt[i] = lid.At(columns[i]);
    top = std::min(top, static_cast<int>(std::floor(lidAt[i] + highest)) - 3);
    bottom = std::max(bottom, static_cast<int>(std::floor(lidAt[i] + lowest)) + 4);
  }
  top = std::clamp(top, 0, ph - 1);
  bottom = std::clamp(bottom, top, ph - 1);
  const int rows = bottom - top + 1;
  std::vector<double> lights(n * static_cast<size_t>(rows));
  for (size_t i = 0; i < n; ++i)
    for (int y = top; y <= bottom; ++y) {
      const BYTE* q = photoColumns.in + (static_cast<size_t>(y) * pw + columns[i]) * 4;
      lights[i * rows + (y - top)] = 0.114 * q[0] + 0.587 * q[1] + 0.299 * q[2];
    }
  // Columns::Light and Edge on the kept lights; rows outside them are read from the photo.
  auto light = [&](size_t i, double y) {
    const int y0 = std::clamp(static_cast<int>(std::floor(y)), 0, ph - 1), y1 = std::min(y0 + 1, ph - 1);
    if (y0 < top || y1 > bottom) return photoColumns.Light(columns[i], y);
    const double t = std::clamp(y - y0, 0.0, 1.0);
    // Indexed from the column's first kept row: a pointer moved back by `top` would lie before the
    // first column's lights.
    const double* c = lights.data() + i * rows;
    return c[y0 - top] * (1 - t) + c[y1 - top] * t;
  };
  auto edge = [&](double shift) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
      const double y = lidAt[i] + shift;
      if (y < 2 || y > ph - 3) return -1e9;
      const double below = 0.5 * (light(i, y + 0.5) + light(i, y + 1.5));
      const double above = 0.5 * (light(i, y - 0.5) + light(i, y - 1.5));
      sum += std::clamp(below - above, -40.0, 40.0);
    }
    return sum / static_cast<double>(n);
  };
  double best = -1e9;
  for (double shift = highest; shift <= lowest; shift += 0.25) {
    const double e = edge(shift);
    if (e > best) best = e, result.shift = shift;
  }
  // The edge's measure is capped, so a strong step is as strong over a row or two around it: the
  // line goes to the middle of those, not to the first of them.
  double end = result.shift;
  while (end + 0.25 <= lowest && edge(end + 0.25) >= best - 0.01) end += 0.25;
  const bool atTop = result.shift == highest;
  result.atBottom = end + 0.25 > lowest;
  result.shift = 0.5 * (result.shift + end);
  // Strongest at the top of the search, the edge grows on above it: a fold of the lid or the brow
  // over points located high, not the lash line below them.
  result.found = best >= kLeastEdge && !atTop;
  result.atTop = atTop;
  return result;
}

}  // namespace

LashLine FindLashLine(const Gdiplus::Bitmap* photo, const UpperLid& lid) {
  return FindLashLine(photo, lid, -0.12 * lid.Width(), 0.08 * lid.Width());
}

LashLine FindLashLine(const Gdiplus::Bitmap* photo, const UpperLid& lid, double highest, double lowest) {
  return SearchLashLine(photo, lid, highest, lowest, 1.0, 0.0);
}

LashLine FindLashLineBesideIris(const Gdiplus::Bitmap* photo, const UpperLid& lid, double irisX, double irisRadius) {
  return SearchLashLine(photo, lid, -0.12 * lid.Width(), 0.08 * lid.Width(), irisX - irisRadius, irisX + irisRadius);
}

LashLine OffIrisRim(const UpperLid& lid, const LashLine& lash, double irisX, double irisY) {
  if (!lid.valid || !lash.found || !lash.atBottom) return lash;
  const double x = std::clamp(irisX, static_cast<double>(lid.p[0].x), static_cast<double>(lid.p[4].x));
  return lid.At(x) + lash.shift > irisY ? LashLine{} : lash;
}

namespace {
constexpr double kHighOverIris = 0.6;                      // iris radii above its top: located high
constexpr double kOverIrisFrom = -0.4, kOverIrisTo = 0.6;  // the search round the iris's top, radii
}  // namespace

LashLine LashLineAtIrisTop(const Gdiplus::Bitmap* photo, const UpperLid& lid, const LashLine& lash, double irisX,
                           double irisY, double irisRadius) {
  if (!lid.valid) return {};
  const double x = std::clamp(irisX, static_cast<double>(lid.p[0].x), static_cast<double>(lid.p[4].x));
  const double irisTop = irisY - irisRadius, lidAt = lid.At(x);
  const double line = lidAt + (lash.found ? lash.shift : 0.0);
  if (line >= irisTop - kHighOverIris * irisRadius) return {};
  LashLine low =
      FindLashLine(photo, lid, irisTop + kOverIrisFrom * irisRadius - lidAt, irisTop + kOverIrisTo * irisRadius - lidAt);
  if (!low.found) low = LashLine{true, irisTop - lidAt};
  if (low.shift <= 0) return {};
  return low;
}

std::vector<double> LashLineColumns(const Gdiplus::Bitmap* photo, const UpperLid& lid, const LashLine& lash) {
  if (!photo || !lid.valid || !lash.found) return {};
  const Columns photoColumns{photo->PixelBytes(), static_cast<int>(photo->GetWidth()),
                             static_cast<int>(photo->GetHeight())};
  const int first = lid.p[0].x, last = lid.p[4].x;
  // Far enough for a lid's shape, near enough that the iris's lower rim is out of reach.
  const double reach = std::max(1.5, 0.05 * lid.Width());
  std::vector<double> found;
  for (int x = first; x <= last; ++x) {
    const double curve = lid.At(x) + lash.shift;
    double best = kLeastEdge, at = curve;
    if (x >= 0 && x < photoColumns.pw)
      for (double d = -reach; d <= reach; d += 0.25) {
        // Ties go to the nearer.
        const double e = photoColumns.Edge(x, curve + d) - 0.01 * std::fabs(d);
        if (e > best) best = e, at = curve + d;
      }
    // The line's lower edge is where the photo leaves the dark of the lashes: the edge's middle, on
    // a soft photo, lies a pixel or two down the brightening towards the eye, and a strong edge,
    // its measure capped, is as strong a row or two above its step as on it (the nearest was taken).
    if (best > kLeastEdge && x >= 0 && x < photoColumns.pw) {
      double dark = 1e9, darkAt = at, bright = -1e9;
      for (double d = -3; d <= 0; d += 0.25)
        if (const double l = photoColumns.Light(x, at + d); l < dark) dark = l, darkAt = at + d;
      for (double d = 0; d <= 3; d += 0.25) bright = std::max(bright, photoColumns.Light(x, at + d));
      const double threshold = dark + kLashDarkShare * (bright - dark);
      double y = darkAt;
      while (y < at + 3 && photoColumns.Light(x, y) < threshold) y += 0.25;
      // On a sharp step the share is crossed that much before the rows change.
      at = y + 0.5 - kLashDarkShare;
    }
    found.push_back(at);
  }
  // A column's edge broken by a lash or a reflection follows its neighbours: the median of five.
  return SlidingMedian(found, 2);
}
