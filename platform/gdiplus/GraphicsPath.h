// GraphicsPath: figures of lines and Bezier segments (cardinal curves, ellipses, arcs and pies are
// turned into Beziers as they are added), with the alternate or winding fill rule.
#pragma once
#include <vector>
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/gdiplus/Matrix.h"
#include "platform/gdiplus/Pen.h"

namespace Gdiplus {

enum PathPointType {
  PathPointTypeStart = 0,
  PathPointTypeLine = 1,
  PathPointTypeBezier = 3,
  PathPointTypePathTypeMask = 0x07,
  PathPointTypeDashMode = 0x10,
  PathPointTypePathMarker = 0x20,
  PathPointTypeCloseSubpath = 0x80,
  PathPointTypeBezier3 = 3,
};

constexpr REAL FlatnessDefault = 0.25f;

class Graphics;

class GraphicsPath {
 public:
  explicit GraphicsPath(FillMode fillMode = FillModeAlternate) : fillMode_(fillMode) {}
  GraphicsPath(const PointF* points, const BYTE* types, INT count, FillMode fillMode = FillModeAlternate);
  GraphicsPath* Clone() const { return new GraphicsPath(*this); }
  Status GetLastStatus() const;

  Status Reset();
  FillMode GetFillMode() const { return fillMode_; }
  Status SetFillMode(FillMode mode) { fillMode_ = mode; return Ok; }
  Status StartFigure();
  Status CloseFigure();
  Status CloseAllFigures();

  Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
  Status AddLine(INT x1, INT y1, INT x2, INT y2);
  Status AddLine(const PointF& a, const PointF& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
  Status AddLine(const Point& a, const Point& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
  Status AddLines(const PointF* points, INT count);
  Status AddLines(const Point* points, INT count);
  Status AddPolygon(const PointF* points, INT count);
  Status AddPolygon(const Point* points, INT count);
  Status AddRectangle(const RectF& rect);
  Status AddRectangle(const Rect& rect) { return AddRectangle(RectF(rect)); }
  Status AddRectangles(const RectF* rects, INT count);
  Status AddRectangles(const Rect* rects, INT count);
  Status AddEllipse(REAL x, REAL y, REAL width, REAL height);
  Status AddEllipse(INT x, INT y, INT width, INT height);
  Status AddEllipse(const RectF& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
  Status AddEllipse(const Rect& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
  // Angles in degrees, clockwise from the x axis, measured on the ellipse itself.
  Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
  Status AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
  Status AddArc(const RectF& r, REAL startAngle, REAL sweepAngle) {
    return AddArc(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
  }
  Status AddArc(const Rect& r, REAL startAngle, REAL sweepAngle) {
    return AddArc(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
  }
  Status AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
  Status AddPie(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
  Status AddPie(const RectF& r, REAL startAngle, REAL sweepAngle) {
    return AddPie(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
  }
  Status AddPie(const Rect& r, REAL startAngle, REAL sweepAngle) {
    return AddPie(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
  }
  Status AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4);
  Status AddBezier(const Point& p1, const Point& p2, const Point& p3, const Point& p4);
  Status AddBeziers(const PointF* points, INT count);
  Status AddBeziers(const Point* points, INT count);
  // Cardinal splines through the points; tension 0.5 by default.
  Status AddCurve(const PointF* points, INT count, REAL tension = 0.5f);
  Status AddCurve(const Point* points, INT count, REAL tension = 0.5f);
  Status AddCurve(const PointF* points, INT count, INT offset, INT numberOfSegments, REAL tension);
  Status AddCurve(const Point* points, INT count, INT offset, INT numberOfSegments, REAL tension);
  Status AddClosedCurve(const PointF* points, INT count, REAL tension = 0.5f);
  Status AddClosedCurve(const Point* points, INT count, REAL tension = 0.5f);
  Status AddPath(const GraphicsPath* path, BOOL connect);

  INT GetPointCount() const { return static_cast<INT>(points_.size()); }
  Status GetPathPoints(PointF* points, INT count) const;
  Status GetPathPoints(Point* points, INT count) const;
  Status GetPathTypes(BYTE* types, INT count) const;
  Status GetLastPoint(PointF* point) const;
  Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
  Status GetBounds(Rect* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
  Status Transform(const Matrix* matrix);
  // Replaces every Bezier by line segments no farther than flatness from the curve.
  Status Flatten(const Matrix* matrix = nullptr, REAL flatness = FlatnessDefault);
  // Replaces the path by the outline of the area the pen covers along it (filled by the winding rule).
  Status Widen(const Pen* pen, const Matrix* matrix = nullptr, REAL flatness = FlatnessDefault);
  Status Reverse();
  // Point tests on the area (fill rule) and on the pen's outline.
  BOOL IsVisible(REAL x, REAL y, const Graphics* g = nullptr) const;
  BOOL IsVisible(INT x, INT y, const Graphics* g = nullptr) const;
  BOOL IsVisible(const PointF& p, const Graphics* g = nullptr) const { return IsVisible(p.X, p.Y, g); }
  BOOL IsVisible(const Point& p, const Graphics* g = nullptr) const { return IsVisible(p.X, p.Y, g); }
  BOOL IsOutlineVisible(REAL x, REAL y, const Pen* pen, const Graphics* g = nullptr) const;
  BOOL IsOutlineVisible(INT x, INT y, const Pen* pen, const Graphics* g = nullptr) const;

  // For our own code.
  const std::vector<PointF>& Points() const { return points_; }
  const std::vector<BYTE>& Types() const { return types_; }
  // The figures as closed or open polylines in double precision.
  struct Polyline {
    std::vector<double> xy;  // x0, y0, x1, y1, ...
    bool closed = false;
  };
  std::vector<Polyline> Polylines(double flatness = FlatnessDefault, const Matrix* matrix = nullptr) const;

 private:
  void AppendPoint(const PointF& p, BYTE type);
  void AddBezierPoints(const PointF* ctrl, INT count);  // count = 3 * n + 1, the first joins the figure
  void AddCardinal(const PointF* points, INT count, REAL tension, bool closed, INT offset, INT segments);
  void AddArcBeziers(double x, double y, double w, double h, double start, double sweep, bool joinWithLine);

  std::vector<PointF> points_;
  std::vector<BYTE> types_;
  FillMode fillMode_;
  bool newFigure_ = true;
  mutable Status lastStatus_ = Ok;
};

}  // namespace Gdiplus
