// Point tests and row-span rasterisation of filled polylines (internal). Both use one crossing
// rule: an edge meets row y when min(y0, y1) <= y < max(y0, y1), at x = x0 + (y - y0)(x1 - x0)/(y1 - y0),
// and point (x, y) counts the crossings at or left of x; so a polygon's left and top edges are in,
// its right and bottom edges out, and the spans of a row are exactly the points the test accepts.
#pragma once
#include <vector>
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/gdiplus/SpanSet.h"

namespace Gdiplus::raster {

struct Edge {
  double x0, y0, x1, y1;
  int dir;  // +1 downwards, -1 upwards
};

// Edges of polygons given as flat x, y lists (each polygon closed implicitly).
class EdgeList {
 public:
  void AddPolygon(const std::vector<double>& xy);
  void AddEdge(double x0, double y0, double x1, double y1);
  void Translate(double dx, double dy);
  bool Empty() const { return edges_.empty(); }
  const std::vector<Edge>& Edges() const { return edges_; }
  // Bounds of all edges: x0, y0, x1, y1.
  bool Bounds(double& x0, double& y0, double& x1, double& y1) const;

  // Sorts the edges and indexes them by whole rows, so that later queries (from any thread) only
  // read. Call once the edges are complete.
  void Finish();

  bool Contains(double x, double y, FillMode mode) const;
  // The pixels (x, y) with whole coordinates inside clip that Contains accepts.
  SpanSet Rasterize(FillMode mode, const Rect& clip) const;

 private:
  std::vector<Edge> edges_;
  // Edge indices sorted by their top (from Finish).
  std::vector<int> byTop_;
  // For whole rows rowTop_ .. rowTop_ + rowStart_.size() - 2: the edges meeting each row are
  // rowEdges_[rowStart_[i] .. rowStart_[i + 1]).
  int rowTop_ = 0;
  std::vector<int> rowStart_;
  std::vector<int> rowEdges_;
};

inline double CrossingX(const Edge& e, double y) { return e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0); }
inline bool Meets(const Edge& e, double y) {
  return (e.y0 <= y && y < e.y1) || (e.y1 <= y && y < e.y0);
}

}  // namespace Gdiplus::raster
