#include "platform/gdiplus/PolygonRaster.h"

#include <algorithm>
#include <cmath>

namespace Gdiplus::raster {

void EdgeList::AddPolygon(const std::vector<double>& xy) {
  const size_t n = xy.size() / 2;
  if (n < 2) return;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    AddEdge(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]);
  }
}

void EdgeList::AddEdge(double x0, double y0, double x1, double y1) {
  if (y0 == y1 || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  edges_.push_back({x0, y0, x1, y1, y1 > y0 ? 1 : -1});
  byTop_.clear();
}

void EdgeList::Translate(double dx, double dy) {
  for (auto& e : edges_) {
    e.x0 += dx;
    e.x1 += dx;
    e.y0 += dy;
    e.y1 += dy;
  }
  byTop_.clear();
}

bool EdgeList::Bounds(double& x0, double& y0, double& x1, double& y1) const {
  if (edges_.empty()) return false;
  x0 = y0 = INFINITY;
  x1 = y1 = -INFINITY;
  for (const auto& e : edges_) {
    x0 = std::min({x0, e.x0, e.x1});
    x1 = std::max({x1, e.x0, e.x1});
    y0 = std::min({y0, e.y0, e.y1});
    y1 = std::max({y1, e.y0, e.y1});
  }
  return true;
}

bool EdgeList::Contains(double x, double y, FillMode mode) const {
  int winding = 0, crossings = 0;
  for (const auto& e : edges_) {
    if (!Meets(e, y)) continue;
    if (CrossingX(e, y) <= x) {
      winding += e.dir;
      ++crossings;
    }
  }
  return mode == FillModeAlternate ? (crossings & 1) != 0 : winding != 0;
}

SpanSet EdgeList::Rasterize(FillMode mode, const Rect& clip) const {
  SpanSet out;
  double bx0, by0, bx1, by1;
  if (!Bounds(bx0, by0, bx1, by1) || clip.IsEmptyArea()) return out;
  const int yStart = std::max(clip.Y, static_cast<int>(std::max(-1e9, std::ceil(by0))));
  const int yEnd = std::min(clip.GetBottom(), static_cast<int>(std::min(1e9, std::ceil(by1))));
  if (yStart >= yEnd) return out;
  if (byTop_.size() != edges_.size()) {
    byTop_.resize(edges_.size());
    for (size_t i = 0; i < edges_.size(); ++i) byTop_[i] = static_cast<int>(i);
    std::sort(byTop_.begin(), byTop_.end(), [&](int a, int b) {
      return std::min(edges_[a].y0, edges_[a].y1) < std::min(edges_[b].y0, edges_[b].y1);
    });
  }
  std::vector<int> active;
  size_t next = 0;
  struct Cross {
    int x;  // first whole x at or right of the crossing
    int dir;
  };
  std::vector<Cross> xs;
  std::vector<Span> row;
  for (int y = yStart; y < yEnd; ++y) {
    while (next < byTop_.size() && std::min(edges_[byTop_[next]].y0, edges_[byTop_[next]].y1) <= y)
      active.push_back(byTop_[next++]);
    xs.clear();
    size_t keep = 0;
    for (size_t i = 0; i < active.size(); ++i) {
      const Edge& e = edges_[active[i]];
      if (std::max(e.y0, e.y1) <= y) continue;  // finished
      active[keep++] = active[i];
      if (!Meets(e, y)) continue;
      const double cx = std::ceil(CrossingX(e, y));
      xs.push_back({static_cast<int>(std::clamp(cx, -1e9, 1e9)), e.dir});
    }
    active.resize(keep);
    if (xs.empty()) continue;
    std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
    row.clear();
    int winding = 0, count = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
      const bool wasIn = mode == FillModeAlternate ? (count & 1) : winding != 0;
      winding += xs[i].dir;
      ++count;
      const bool isIn = mode == FillModeAlternate ? (count & 1) : winding != 0;
      if (!wasIn && isIn) {
        row.push_back({xs[i].x, xs[i].x});
      } else if (wasIn && !isIn) {
        row.back().x1 = xs[i].x;
      }
    }
    std::vector<Span> clipped;
    for (const Span& s : row) {
      const int a = std::max(s.x0, clip.X), b = std::min(s.x1, clip.GetRight());
      if (a < b) {
        if (!clipped.empty() && clipped.back().x1 >= a)
          clipped.back().x1 = std::max(clipped.back().x1, b);
        else
          clipped.push_back({a, b});
      }
    }
    if (!clipped.empty()) out.SetRow(y, std::move(clipped));
  }
  return out;
}

}  // namespace Gdiplus::raster
