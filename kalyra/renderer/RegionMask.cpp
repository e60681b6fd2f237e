#include "kalyra/renderer/RegionMask.h"

#include <memory>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Pen.h"
#include "platform/gdiplus/Region.h"

std::vector<uint8_t> RegionInsideMask(const Gdiplus::Region* region, int dx, int dy, int w, int h) {
  std::vector<uint8_t> inside(static_cast<size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0), 0);
  if (!region || w <= 0 || h <= 0) return inside;
  const Gdiplus::SpanSet spans = region->GetSpans(Gdiplus::Rect(-dx, -dy, w, h));
  for (int y = 0; y < h; ++y)
    spans.ForEachRun(y - dy, -dx, w - dx, [&](int x0, int x1) {
      uint8_t* row = &inside[static_cast<size_t>(y) * w];
      for (int x = x0 + dx; x < x1 + dx; ++x) row[x] = 1;
    });
  return inside;
}

namespace {
std::vector<Gdiplus::Point> ToPoints(const POINT* points, int count) {
  std::vector<Gdiplus::Point> out;
  for (int i = 0; i < count; ++i) out.emplace_back(points[i].x, points[i].y);
  return out;
}
}  // namespace

Gdiplus::Region* ClosedCurveRegion(const POINT* points, int count) {
  Gdiplus::GraphicsPath path;
  const auto pts = ToPoints(points, count);
  path.AddClosedCurve(pts.data(), count);
  return new Gdiplus::Region(&path);
}

Gdiplus::Region* WidenedPathRegion(const Gdiplus::GraphicsPath& path, float penWidth) {
  std::unique_ptr<Gdiplus::GraphicsPath> band(path.Clone());
  Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 0), penWidth);
  band->Widen(&pen, nullptr, 0.25f);
  return new Gdiplus::Region(band.get());
}

Gdiplus::Region* ClosedCurveBandRegion(const POINT* points, int count, float penWidth) {
  Gdiplus::GraphicsPath path;
  const auto pts = ToPoints(points, count);
  path.AddClosedCurve(pts.data(), count);
  return WidenedPathRegion(path, penWidth);
}
