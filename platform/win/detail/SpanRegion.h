// An area of whole pixels kept as sorted, disjoint spans per row: window regions, update and
// clip areas. Spans are [x0, x1) on row y.
#pragma once
#include <functional>
#include <map>
#include <utility>
#include <vector>
#include "platform/core/Geometry.h"

namespace platform::win {

class SpanRegion {
 public:
  using Spans = std::vector<std::pair<int, int>>;
  SpanRegion() = default;
  explicit SpanRegion(const RECT& r) { AddRect(r); }
  static SpanRegion RoundRect(const RECT& r, int ellipseWidth, int ellipseHeight);
  static SpanRegion Ellipse(const RECT& r);

  bool Empty() const { return rows_.empty(); }
  RECT Box() const;
  bool Contains(int x, int y) const;
  void Offset(int dx, int dy);
  void AddRect(const RECT& r);
  SpanRegion Intersect(const SpanRegion& o) const { return Combine(o, 1); }
  SpanRegion Union(const SpanRegion& o) const { return Combine(o, 2); }
  SpanRegion Xor(const SpanRegion& o) const { return Combine(o, 3); }
  SpanRegion Subtract(const SpanRegion& o) const { return Combine(o, 4); }
  SpanRegion IntersectRect(const RECT& r) const { return Intersect(SpanRegion(r)); }
  SpanRegion SubtractRect(const RECT& r) const { return Subtract(SpanRegion(r)); }
  // Calls f(y, x0, x1) for every span of the region inside [x0, x1) of row y... in row order.
  void ForEach(const std::function<void(int, int, int)>& f) const;
  // The region as rectangles (rows with equal spans merged).
  std::vector<RECT> Rects() const;
  const std::map<int, Spans>& Rows() const { return rows_; }

 private:
  SpanRegion Combine(const SpanRegion& o, int mode) const;
  std::map<int, Spans> rows_;
};

}  // namespace platform::win
