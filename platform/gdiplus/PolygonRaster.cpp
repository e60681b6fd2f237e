/*
 * Collects polygon edges, then either tests single points against them or turns them into rows of
 * pixel spans, under the alternate or the winding fill rule. Pixels are sampled at whole
 * coordinates, and a crossing exactly on a sample counts as being to its left. Finish prepares a
 * top-sorted order and a per-row edge index; adding or moving edges discards both, so it belongs
 * after the last change. Without them, Contains scans the whole edge list and Rasterize sorts for
 * itself.
 */
#include "platform/gdiplus/PolygonRaster.h"

#include <algorithm>
#include <cmath>

namespace Gdiplus::raster {

void EdgeList::AddPolygon(const std::vector<double>& xy) {
  const size_t n = xy.size() / 2;
  if (n < 2) return;
  for (size_t i = 0; i < n; ++i) {
    // The modulo joins the last point back to the first, so callers need not repeat it.
    const size_t j = (i + 1) % n;
    AddEdge(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]);
  }
}

void EdgeList::AddEdge(double x0, double y0, double x1, double y1) {
  // A horizontal edge separates no rows and is left out. An edge with a non-finite end is dropped
  // alone, while the polygon's other edges stay.
  if (y0 == y1 || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  edges_.push_back({x0, y0, x1, y1, y1 > y0 ? 1 : -1});
  byTop_.clear();
  rowStart_.clear();
  rowEdges_.clear();
}

void EdgeList::Finish() {
  byTop_.resize(edges_.size());
  for (size_t i = 0; i < edges_.size(); ++i) byTop_[i] = static_cast<int>(i);
  std::sort(byTop_.begin(), byTop_.end(), [&](int a, int b) {
    return std::min(edges_[a].y0, edges_[a].y1) < std::min(edges_[b].y0, edges_[b].y1);
  });
  rowStart_.clear();
  rowEdges_.clear();
  double x0, y0, x1, y1;
  // The comparisons are negated so that NaN fails them too. The limits keep the row numbers within
  // int. Returning here leaves byTop_ usable and the row index empty, which sends Contains to its
  // full scan.
  if (!Bounds(x0, y0, x1, y1) || !(y1 - y0 < 1e6) || !(std::fabs(y0) < 1e8 && std::fabs(y1) < 1e8)) return;
  // Rows an edge meets: ceil(top) .. ceil(bottom) - 1. Skip the index when it would be huge.
  long long total = 0;
  // An edge from y = 1.2 to 4.0 covers rows 2 and 3: the top is inclusive and the bottom
  // exclusive.
  for (const auto& e : edges_) total += static_cast<long long>(std::ceil(std::max(e.y0, e.y1)) - std::ceil(std::min(e.y0, e.y1)));
  if (total > (1ll << 22)) return;
  rowTop_ = static_cast<int>(std::ceil(y0));
  const int rows = static_cast<int>(std::ceil(y1)) - rowTop_ + 1;
  // Row r is counted in slot r + 1, so the running sum turns counts[r] into the start of row r.
  // Rows with 2, 0 and 3 edges give 0, 2, 0, 3 and then 0, 2, 2, 5.
  std::vector<int> counts(static_cast<size_t>(rows) + 1, 0);
  for (const auto& e : edges_) {
    const int a = static_cast<int>(std::ceil(std::min(e.y0, e.y1))) - rowTop_;
    const int b = static_cast<int>(std::ceil(std::max(e.y0, e.y1))) - rowTop_;
    for (int r = a; r < b; ++r) ++counts[r + 1];
  }
  for (int r = 0; r < rows; ++r) counts[r + 1] += counts[r];
  // The starts are copied now because the fill loop advances counts as its write positions.
  rowStart_ = counts;
  rowEdges_.resize(static_cast<size_t>(counts[rows]));
  for (size_t i = 0; i < edges_.size(); ++i) {
    const Edge& e = edges_[i];
    const int a = static_cast<int>(std::ceil(std::min(e.y0, e.y1))) - rowTop_;
    const int b = static_cast<int>(std::ceil(std::max(e.y0, e.y1))) - rowTop_;
    for (int r = a; r < b; ++r) rowEdges_[counts[r]++] = static_cast<int>(i);
  }
}

void EdgeList::Translate(double dx, double dy) {
  for (auto& e : edges_) {
    e.x0 += dx;
    e.x1 += dx;
    e.y0 += dy;
    e.y1 += dy;
  }
  byTop_.clear();
  rowStart_.clear();
  rowEdges_.clear();
}

bool EdgeList::Bounds(double& x0, double& y0, double& x1, double& y1) const {
  // With no edges the outputs are left unset, so callers must check the result first.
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
  // The index knows only whole rows. An edge from 1.2 to 1.8 is filed under none, yet spans y =
  // 1.5, so fractional y needs the full scan.
  if (!rowStart_.empty() && y == std::floor(y)) {
    // Whole rows: only the edges indexed for the row can meet it.
    const double r = y - rowTop_;
    // The range is checked as a double, before the cast, so a distant y cannot overflow int.
    if (r < 0 || r >= static_cast<double>(rowStart_.size()) - 1) return false;
    const int row = static_cast<int>(r);
    for (int k = rowStart_[row]; k < rowStart_[row + 1]; ++k) {
      const Edge& e = edges_[rowEdges_[k]];
      if (!Meets(e, y)) continue;
      if (CrossingX(e, y) <= x) {
        winding += e.dir;
        ++crossings;
      }
    }
    return mode == FillModeAlternate ? (crossings & 1) != 0 : winding != 0;
  }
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
  // Rows are limited while still doubles, because converting an out-of-range value to int is
  // undefined.
  const int yStart = std::max(clip.Y, static_cast<int>(std::max(-1e9, std::ceil(by0))));
  const int yEnd = std::min(clip.GetBottom(), static_cast<int>(std::min(1e9, std::ceil(by1))));
  if (yStart >= yEnd) return out;
  std::vector<int> sorted;
  const std::vector<int>* order = &byTop_;
  // A size mismatch means the stored order was discarded; this const method then sorts into a
  // local list.
  if (byTop_.size() != edges_.size()) {
    sorted.resize(edges_.size());
    for (size_t i = 0; i < edges_.size(); ++i) sorted[i] = static_cast<int>(i);
    std::sort(sorted.begin(), sorted.end(), [&](int a, int b) {
      return std::min(edges_[a].y0, edges_[a].y1) < std::min(edges_[b].y0, edges_[b].y1);
    });
    order = &sorted;
  }
  const std::vector<int>& byTop = *order;
  std::vector<int> active;
  size_t next = 0;
  struct Cross {
    int x;  // first whole x at or right of the crossing
    int dir;
  };
  std::vector<Cross> xs;
  std::vector<Span> row;
  for (int y = yStart; y < yEnd; ++y) {
    // Since edges come sorted by top, the first pass also picks up those that start above the
    // clip.
    while (next < byTop.size() && std::min(edges_[byTop[next]].y0, edges_[byTop[next]].y1) <= y)
      active.push_back(byTop[next++]);
    xs.clear();
    size_t keep = 0;
    for (size_t i = 0; i < active.size(); ++i) {
      const Edge& e = edges_[active[i]];
      // The bottom row is excluded, so two edges meeting at a vertex on a row are not both
      // counted. Survivors are packed to the front in place.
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
      // A span opens on going from outside to inside and closes on the way back. Crossings at 0,
      // 2, 5, 8 with directions +1, +1, -1, -1 give one span 0 to 8 by winding, but 0 to 2 and 5
      // to 8 by alternate.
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
        // Touching spans are joined, so 0 to 2 and 2 to 5 become 0 to 5 and the row stays sorted
        // with gaps between spans.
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
