#include "kalyra/renderer/LashLine.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

LashLine FindLashLine(const Gdiplus::Bitmap* photo, const UpperLid& lid) {
  LashLine result;
  if (!photo || !lid.valid) return result;
  const int pw = static_cast<int>(photo->GetWidth()), ph = static_cast<int>(photo->GetHeight());
  const BYTE* in = photo->PixelBytes();
  auto light = [&](int x, double y) {
    const int y0 = std::clamp(static_cast<int>(std::floor(y)), 0, ph - 1), y1 = std::min(y0 + 1, ph - 1);
    const double t = std::clamp(y - y0, 0.0, 1.0);
    auto at = [&](int yy) {
      const BYTE* q = in + (static_cast<size_t>(yy) * pw + x) * 4;
      return 0.114 * q[0] + 0.587 * q[1] + 0.299 * q[2];
    };
    return at(y0) * (1 - t) + at(y1) * t;
  };
  const double width = lid.Width();
  std::vector<int> columns;
  for (int x = static_cast<int>(std::ceil(lid.p[0].x + 0.15 * width)); x <= lid.p[0].x + 0.85 * width; ++x)
    if (x >= 0 && x < pw) columns.push_back(x);
  if (columns.size() < 8) return result;
  // Brighter below than above, per column, capped so that a reflection in the iris counts little.
  auto edge = [&](double shift) {
    double sum = 0;
    for (int x : columns) {
      const double y = lid.At(x) + shift;
      if (y < 2 || y > ph - 3) return -1e9;
      const double below = 0.5 * (light(x, y + 0.5) + light(x, y + 1.5));
      const double above = 0.5 * (light(x, y - 0.5) + light(x, y - 1.5));
      sum += std::clamp(below - above, -40.0, 40.0);
    }
    return sum / static_cast<double>(columns.size());
  };
  constexpr double kLeastEdge = 8.0;  // grey levels: weaker is no lash line
  double best = -1e9;
  for (double shift = -0.12 * width; shift <= 0.08 * width; shift += 0.25) {
    const double e = edge(shift);
    if (e > best) best = e, result.shift = shift;
  }
  result.found = best >= kLeastEdge;
  return result;
}
