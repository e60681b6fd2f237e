/*
 * Builds regions from curves through points and turns regions into numbers per pixel.
 * RegionInsideMask gives a yes or no for each pixel, while CutByOpening scales alpha by how much
 * of each pixel an opening covers; both walk the region's row runs. The region builders return new
 * objects that the caller must free. The two public cover methods differ only in which side of the
 * opening keeps its alpha.
 */
#include "kalyra/renderer/RegionMask.h"

#include <algorithm>
#include <memory>

#include "kalyra/renderer/PackedPixels.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Pen.h"
#include "platform/gdiplus/Region.h"
#include "platform/gdiplus/SpanSet.h"

std::vector<uint8_t> RegionInsideMask(const Gdiplus::Region* region, int dx, int dy, int w, int h) {
  // Negative sizes count as 0 here, before the conversion to size_t could turn them into huge
  // ones.
  std::vector<uint8_t> inside(static_cast<size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0), 0);
  if (!region || w <= 0 || h <= 0) return inside;
  // The grid is asked for in the region's own coordinates: with dx = -100, grid column 0 is region
  // column 100. The runs come back in those coordinates, so dx is added again when the flags are
  // set.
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
  // Widen replaces the path's outline, so it works on a clone. Of the pen only the width matters.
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

namespace {

// Alpha times the share of each pixel inside the opening (keep) or outside it.
void CutByOpening(Gdiplus::Bitmap* image, const RECT& rect, const POINT* opening, int count, bool keepInside) {
  if (!image || !opening || count < 3) return;
  const int w = static_cast<int>(image->GetWidth()), h = static_cast<int>(image->GetHeight());
  if (rect.right <= rect.left || rect.bottom <= rect.top || w <= 0 || h <= 0) return;
  RECT box{opening[0].x, opening[0].y, opening[0].x, opening[0].y};
  for (int i = 1; i < count; ++i) {
    box.left = std::min(box.left, opening[i].x);
    box.top = std::min(box.top, opening[i].y);
    box.right = std::max(box.right, opening[i].x);
    box.bottom = std::max(box.bottom, opening[i].y);
  }
  // An eye away from the layer (or no eye found: all points at one place) leaves it as it is.
  if (box.right <= box.left || box.bottom <= box.top) return;
  // When clearing, an opening outside the rectangle has nothing to cut. When keeping, the work
  // must go on, because every pixel then lies outside the opening and loses its alpha.
  if (!keepInside && (box.right < rect.left || box.left >= rect.right || box.bottom < rect.top || box.top >= rect.bottom))
    return;
  constexpr int kFine = 8;
  std::vector<POINT> fine(static_cast<size_t>(count));
  // Maps photo pixels to eighths of an image pixel. With a rectangle from 100 to 200, an image 50
  // wide and a point at 110, 10 * 50 * 8 / 100 = 40, which is pixel 5. The product is taken in 64
  // bits because it could overflow a LONG.
  for (int i = 0; i < count; ++i)
    fine[i] = POINT{static_cast<LONG>((opening[i].x - rect.left) * static_cast<long long>(w) * kFine / (rect.right - rect.left)),
                    static_cast<LONG>((opening[i].y - rect.top) * static_cast<long long>(h) * kFine / (rect.bottom - rect.top))};
  std::unique_ptr<Gdiplus::Region> region(ClosedCurveRegion(fine.data(), count));
  const int fineWidth = w * kFine;
  const Gdiplus::SpanSet spans = region->GetSpans(Gdiplus::Rect(0, 0, fineWidth, h * kFine));
  PackedPixels p;
  if (!ReadPixels(image, p)) return;
  // Each pixel's share is counted from the fine runs that cross it, without a fine mask.
  std::vector<int> covered(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    std::fill(covered.begin(), covered.end(), 0);
    for (int fy = y * kFine; fy < (y + 1) * kFine; ++fy) {
      // The end of what this fine row has counted so far. Trimming each run to it keeps
      // overlapping runs from counting twice, which could push a pixel past 64 and make the
      // outside share negative.
      int done = 0;
      spans.ForEachRun(fy, 0, fineWidth, [&](int x0, int x1) {
        x0 = std::max(x0, done);
        if (x1 <= x0) return;
        done = x1;
        // Splits a run over the pixels it crosses: [5, 21) adds 3 to pixel 0, 8 to pixel 1 and 5
        // to pixel 2.
        const int first = x0 / kFine, last = (x1 - 1) / kFine;
        if (first == last) {
          covered[first] += x1 - x0;
          return;
        }
        covered[first] += (first + 1) * kFine - x0;
        for (int x = first + 1; x < last; ++x) covered[x] += kFine;
        covered[last] += x1 - last * kFine;
      });
    }
    for (int x = 0; x < w; ++x) {
      BYTE* q = p.At(x, y);
      // Full cover is 8 * 8 = 64. With 16 covered, an alpha of 200 becomes 50 when the inside is
      // kept and 150 when it is cleared.
      q[3] = static_cast<BYTE>(q[3] * (keepInside ? covered[x] : kFine * kFine - covered[x]) / (kFine * kFine));
    }
  }
  WritePixels(image, p);
}

}  // namespace

void ClearOpeningCover(Gdiplus::Bitmap* image, const RECT& rect, const POINT* opening, int count) {
  CutByOpening(image, rect, opening, count, false);
}

void KeepOpeningCover(Gdiplus::Bitmap* image, const RECT& rect, const POINT* opening, int count) {
  CutByOpening(image, rect, opening, count, true);
}
