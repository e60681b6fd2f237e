// Region: an area made of rectangles and paths combined by intersection, union, xor, exclusion
// and complement; tested at points and rasterised into row spans (whole-pixel coordinates, the
// pixel centre rule of the paths: left and top edges in, right and bottom edges out).
#pragma once
#include <memory>
#include <vector>
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Matrix.h"
#include "platform/gdiplus/SpanSet.h"

namespace Gdiplus {

class Graphics;

class Region {
 public:
  Region();  // infinite
  explicit Region(const RectF& rect);
  explicit Region(const Rect& rect);
  explicit Region(const GraphicsPath* path);
  ~Region();
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  Region* Clone() const;
  Status GetLastStatus() const;

  Status MakeInfinite();
  Status MakeEmpty();
  Status Intersect(const Rect& rect);
  Status Intersect(const RectF& rect);
  Status Intersect(const GraphicsPath* path);
  Status Intersect(const Region* region);
  Status Union(const Rect& rect);
  Status Union(const RectF& rect);
  Status Union(const GraphicsPath* path);
  Status Union(const Region* region);
  Status Xor(const Rect& rect);
  Status Xor(const RectF& rect);
  Status Xor(const GraphicsPath* path);
  Status Xor(const Region* region);
  Status Exclude(const Rect& rect);
  Status Exclude(const RectF& rect);
  Status Exclude(const GraphicsPath* path);
  Status Exclude(const Region* region);
  Status Complement(const Rect& rect);
  Status Complement(const RectF& rect);
  Status Complement(const GraphicsPath* path);
  Status Complement(const Region* region);
  Status Translate(REAL dx, REAL dy);
  Status Translate(INT dx, INT dy);
  Status Transform(const Matrix* matrix);

  Status GetBounds(Rect* rect, const Graphics* g = nullptr) const;
  Status GetBounds(RectF* rect, const Graphics* g = nullptr) const;
  BOOL IsEmpty(const Graphics* g = nullptr) const;
  BOOL IsInfinite(const Graphics* g = nullptr) const;
  BOOL Equals(const Region* region, const Graphics* g = nullptr) const;
  BOOL IsVisible(INT x, INT y, const Graphics* g = nullptr) const;
  BOOL IsVisible(REAL x, REAL y, const Graphics* g = nullptr) const;
  BOOL IsVisible(const Point& p, const Graphics* g = nullptr) const { return IsVisible(p.X, p.Y, g); }
  BOOL IsVisible(const PointF& p, const Graphics* g = nullptr) const { return IsVisible(p.X, p.Y, g); }
  // True when any pixel of the rectangle is inside.
  BOOL IsVisible(const Rect& rect, const Graphics* g = nullptr) const;
  UINT GetRegionScansCount(const Matrix* matrix) const;
  // One rectangle per run of each row (rows of equal runs are not merged).
  Status GetRegionScans(const Matrix* matrix, Rect* rects, INT* count) const;

  // The pixels inside, limited to clip: one pass over the edges per row, no per-pixel tests.
  SpanSet GetSpans(const Rect& clip) const;

  struct Node;

 private:
  Status Combine(std::shared_ptr<const Node> other, CombineMode mode);
  std::shared_ptr<const Node> root_;
  mutable Status lastStatus_ = Ok;
};

}  // namespace Gdiplus
