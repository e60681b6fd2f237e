/*
 * Stores a path as two parallel arrays, one of points and one of type bytes that mark figure
 * starts, segment kinds and figure ends, and edits, measures and widens it. Curves, arcs and
 * ellipses are reduced to cubic Bezier points and pass through AddBezierPoints, straight shapes
 * pass through AddLines, and both consult newFigure_ to choose between opening a figure and
 * joining the current one. Bounds, hit tests, flattening and widening first turn the arrays into
 * line strips with Polylines. The two arrays must keep equal length, and a rejected argument in a
 * Status method stays in lastStatus_ until GetLastStatus reads it.
 */
#include "platform/gdiplus/GraphicsPath.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/PolygonRaster.h"

namespace Gdiplus {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct P2 {
  double x, y;
};

// Halves the curve recursively at its midpoint until each part is flat enough, and appends only
// the end point of each part. The caller must already have stored p0, or the polyline lacks its
// first vertex.
void FlattenBezier(P2 p0, P2 p1, P2 p2, P2 p3, double flatness, std::vector<double>& out, int depth = 0) {
  // Control points within flatness of the chord: the chord stands for the curve.
  const double dx = p3.x - p0.x, dy = p3.y - p0.y;
  const double len = std::hypot(dx, dy);
  double d1, d2;
  // With start and end together there is no chord direction to measure against and len would be a
  // zero divisor, so the distances are taken from p0 itself. A loop that returns to its start is
  // thus still subdivided.
  if (len < 1e-12) {
    d1 = std::hypot(p1.x - p0.x, p1.y - p0.y);
    d2 = std::hypot(p2.x - p0.x, p2.y - p0.y);
  } else {
    // The cross product divided by the chord length is the perpendicular distance of the control
    // point from the line through p0 and p3.
    d1 = std::fabs((p1.x - p0.x) * dy - (p1.y - p0.y) * dx) / len;
    d2 = std::fabs((p2.x - p0.x) * dy - (p2.y - p0.y) * dx) / len;
  }
  // The depth limit bounds one curve to 2^16 parts. The isfinite test ends the recursion at once
  // for NaN or infinite coordinates, which could otherwise fail the flatness comparison at every
  // level.
  if (depth >= 16 || std::max(d1, d2) <= flatness || !std::isfinite(d1 + d2)) {
    out.push_back(p3.x);
    out.push_back(p3.y);
    return;
  }
  // De Casteljau's construction at t = 1/2: repeated midpoints give m on the curve, and p0, a, ab,
  // m and m, bc, c, p3 are the control points of the two halves.
  const P2 a{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2}, b{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2},
      c{(p2.x + p3.x) / 2, (p2.y + p3.y) / 2};
  const P2 ab{(a.x + b.x) / 2, (a.y + b.y) / 2}, bc{(b.x + c.x) / 2, (b.y + c.y) / 2};
  const P2 m{(ab.x + bc.x) / 2, (ab.y + bc.y) / 2};
  // The first half must be emitted before the second, since the order in out is the order along
  // the curve.
  FlattenBezier(p0, a, ab, m, flatness, out, depth + 1);
  FlattenBezier(m, bc, c, p3, flatness, out, depth + 1);
}

// Shoelace formula over the implicitly closed polygon. The sign tells the turning direction, and
// an empty list gives 0.
double SignedArea(const std::vector<double>& xy) {
  double a = 0;
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    a += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
  }
  return a / 2;
}

// Reverses the vertex order when the area is negative, so every piece ends up with an area of zero
// or more. The x and y of a vertex are swapped as a pair to keep the interleaved layout.
void Orient(std::vector<double>& xy) {
  if (SignedArea(xy) >= 0) return;
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i < n / 2; ++i) {
    std::swap(xy[2 * i], xy[2 * (n - 1 - i)]);
    std::swap(xy[2 * i + 1], xy[2 * (n - 1 - i) + 1]);
  }
}

// A polygon approximating a circle within flatness.
std::vector<double> Disc(double cx, double cy, double r, double flatness) {
  int n = 8;
  // A chord spanning the angle 2a departs from the circle by r(1 - cos a), which is solved here
  // for the number of sides. For r = 10 and flatness 0.25, acos(0.975) is about 0.224 and pi /
  // 0.224 about 14.02, so n is 15. The test r > flatness keeps the acos argument between 0 and 1.
  if (r > flatness) n = std::max(8, static_cast<int>(std::ceil(kPi / std::acos(1 - flatness / r))));
  // Bounds the vertex count for a very large radius or a tiny flatness, at the price of a coarser
  // circle.
  n = std::min(n, 256);
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    xy.push_back(cx + r * std::cos(a));
    xy.push_back(cy + r * std::sin(a));
  }
  return xy;
}

}  // namespace

// Copies both arrays as given, without checking that the types form a valid sequence. Null or
// empty input leaves an empty path and records no error.
GraphicsPath::GraphicsPath(const PointF* points, const BYTE* types, INT count, FillMode fillMode) : fillMode_(fillMode) {
  if (points == nullptr || types == nullptr || count <= 0) return;
  points_.assign(points, points + count);
  types_.assign(types, types + count);
  // After a closed last figure the next segment must open a new one; otherwise it continues the
  // last figure.
  newFigure_ = (types_.back() & PathPointTypeCloseSubpath) != 0;
}

// Reading the status also resets it to Ok, so a second call in a row returns Ok. The method can do
// this while const because lastStatus_ is mutable.
Status GraphicsPath::GetLastStatus() const {
  Status s = lastStatus_;
  lastStatus_ = Ok;
  return s;
}

// Also puts the fill mode back to alternate, whatever the constructor was given, but leaves a
// recorded error in lastStatus_.
Status GraphicsPath::Reset() {
  points_.clear();
  types_.clear();
  fillMode_ = FillModeAlternate;
  newFigure_ = true;
  return Ok;
}

Status GraphicsPath::StartFigure() {
  newFigure_ = true;
  return Ok;
}

// The close mark sits on the last point of a figure, not on its start. An empty path has no point
// to mark, so there only newFigure_ changes.
Status GraphicsPath::CloseFigure() {
  if (!types_.empty()) types_.back() |= PathPointTypeCloseSubpath;
  newFigure_ = true;
  return Ok;
}

Status GraphicsPath::CloseAllFigures() {
  // A point is the last of its figure when the array ends there or the next point is a start, so
  // figures left open earlier are closed too.
  for (size_t i = 0; i < types_.size(); ++i)
    if (i + 1 == types_.size() || (types_[i + 1] & PathPointTypePathTypeMask) == PathPointTypeStart)
      types_[i] |= PathPointTypeCloseSubpath;
  newFigure_ = true;
  return Ok;
}

void GraphicsPath::AppendPoint(const PointF& p, BYTE type) {
  points_.push_back(p);
  types_.push_back(type);
}

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
  const PointF pts[2] = {PointF(x1, y1), PointF(x2, y2)};
  return AddLines(pts, 2);
}

Status GraphicsPath::AddLine(INT x1, INT y1, INT x2, INT y2) {
  return AddLine(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

// Appends to the current figure or opens one. If the path ends at (5,5), adding (5,5), (9,5)
// stores only (9,5), while adding (6,5), (9,5) stores both, the first as a connecting line.
Status GraphicsPath::AddLines(const PointF* pts, INT count) {
  if (pts == nullptr || count <= 0) return lastStatus_ = InvalidParameter;
  for (INT i = 0; i < count; ++i) {
    if (i == 0 && newFigure_) {
      AppendPoint(pts[0], PathPointTypeStart);
      newFigure_ = false;
      continue;
    }
    // A line that starts where the figure ends does not repeat the point.
    if (i == 0 && !points_.empty() && points_.back().Equals(pts[0])) continue;
    AppendPoint(pts[i], PathPointTypeLine);
  }
  return Ok;
}

Status GraphicsPath::AddLines(const Point* pts, INT count) {
  // The check has to come before the conversion, because pts + count is no valid range for a null
  // pointer or a negative count.
  if (pts == nullptr || count <= 0) return lastStatus_ = InvalidParameter;
  std::vector<PointF> f(pts, pts + count);
  return AddLines(f.data(), count);
}

Status GraphicsPath::AddPolygon(const PointF* pts, INT count) {
  if (pts == nullptr || count < 3) return lastStatus_ = InvalidParameter;
  // Keeps the polygon from being joined by a line to a figure that is still open. That earlier
  // figure stays open, as CloseFigure marks only the polygon's last point.
  newFigure_ = true;
  AddLines(pts, count);
  return CloseFigure();
}

Status GraphicsPath::AddPolygon(const Point* pts, INT count) {
  if (pts == nullptr || count < 3) return lastStatus_ = InvalidParameter;
  std::vector<PointF> f(pts, pts + count);
  return AddPolygon(f.data(), count);
}

Status GraphicsPath::AddRectangle(const RectF& r) {
  // A rectangle without area is skipped and still reports Ok. Negative sizes are not filtered and
  // produce corners to the left of or above X, Y.
  if (r.Width == 0 || r.Height == 0) return Ok;
  const PointF pts[4] = {PointF(r.X, r.Y), PointF(r.X + r.Width, r.Y), PointF(r.X + r.Width, r.Y + r.Height),
                         PointF(r.X, r.Y + r.Height)};
  return AddPolygon(pts, 4);
}

Status GraphicsPath::AddRectangles(const RectF* rects, INT count) {
  if (rects == nullptr || count < 0) return lastStatus_ = InvalidParameter;
  for (INT i = 0; i < count; ++i) AddRectangle(rects[i]);
  return Ok;
}

Status GraphicsPath::AddRectangles(const Rect* rects, INT count) {
  if (rects == nullptr || count < 0) return lastStatus_ = InvalidParameter;
  for (INT i = 0; i < count; ++i) AddRectangle(rects[i]);
  return Ok;
}

// Common end of the path for all curve shapes. The first control point opens a figure, is joined
// by a line, or is dropped when it equals the current end; the rest must come in threes, because
// Polylines reads Bezier points that way.
void GraphicsPath::AddBezierPoints(const PointF* c, INT count) {
  if (newFigure_) {
    AppendPoint(c[0], PathPointTypeStart);
    newFigure_ = false;
  } else if (points_.empty() || !points_.back().Equals(c[0])) {
    AppendPoint(c[0], PathPointTypeLine);
  }
  for (INT i = 1; i < count; ++i) AppendPoint(c[i], PathPointTypeBezier);
}

Status GraphicsPath::AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4) {
  const PointF c[4] = {p1, p2, p3, p4};
  AddBezierPoints(c, 4);
  return Ok;
}

Status GraphicsPath::AddBezier(const Point& p1, const Point& p2, const Point& p3, const Point& p4) {
  return AddBezier(PointF(p1), PointF(p2), PointF(p3), PointF(p4));
}

Status GraphicsPath::AddBeziers(const PointF* pts, INT count) {
  // One start point plus three points per segment: 4, 7 and 10 are accepted, 5 and 6 are not.
  if (pts == nullptr || count < 4 || (count - 1) % 3 != 0) return lastStatus_ = InvalidParameter;
  AddBezierPoints(pts, count);
  return Ok;
}

Status GraphicsPath::AddBeziers(const Point* pts, INT count) {
  if (pts == nullptr) return lastStatus_ = InvalidParameter;
  // A negative count becomes an empty range here, so building the vector is valid; the original
  // count is then rejected by the other overload.
  std::vector<PointF> f(pts, pts + std::max(count, 0));
  return AddBeziers(f.data(), count);
}

// Cardinal spline: the Bezier between p[i] and p[i+1] has controls p[i] + t/3 (p[i+1] - p[i-1]) and
// p[i+1] - t/3 (p[i+2] - p[i]); open ends repeat the end point, closed curves wrap around.
void GraphicsPath::AddCardinal(const PointF* p, INT n, REAL tension, bool closed, INT offset, INT segments) {
  const double k = tension / 3.0;
  auto at = [&](INT i) -> PointF {
    // The second modulo makes a negative index wrap: -1 gives n - 1, where a single % would stay
    // at -1.
    if (closed) return p[((i % n) + n) % n];
    return p[std::clamp(i, 0, n - 1)];
  };
  std::vector<PointF> c;
  c.push_back(at(offset));
  for (INT s = 0; s < segments; ++s) {
    const INT i = offset + s;
    const PointF a = at(i - 1), b = at(i), d = at(i + 1), e = at(i + 2);
    c.push_back(PointF(static_cast<REAL>(b.X + k * (static_cast<double>(d.X) - a.X)),
                       static_cast<REAL>(b.Y + k * (static_cast<double>(d.Y) - a.Y))));
    c.push_back(PointF(static_cast<REAL>(d.X - k * (static_cast<double>(e.X) - b.X)),
                       static_cast<REAL>(d.Y - k * (static_cast<double>(e.Y) - b.Y))));
    c.push_back(d);
  }
  AddBezierPoints(c.data(), static_cast<INT>(c.size()));
}

Status GraphicsPath::AddCurve(const PointF* pts, INT count, REAL tension) {
  if (pts == nullptr || count < 2) return lastStatus_ = InvalidParameter;
  AddCardinal(pts, count, tension, false, 0, count - 1);
  return Ok;
}

Status GraphicsPath::AddCurve(const Point* pts, INT count, REAL tension) {
  if (pts == nullptr || count < 2) return lastStatus_ = InvalidParameter;
  std::vector<PointF> f(pts, pts + count);
  return AddCurve(f.data(), count, tension);
}

Status GraphicsPath::AddCurve(const PointF* pts, INT count, INT offset, INT segments, REAL tension) {
  // Count points have count - 1 segments between them, so offset + segments may reach count - 1 at
  // most. The whole array is still passed on, so that neighbours outside the chosen part shape its
  // end tangents.
  if (pts == nullptr || count < 2 || offset < 0 || segments < 1 || offset + segments > count - 1)
    return lastStatus_ = InvalidParameter;
  AddCardinal(pts, count, tension, false, offset, segments);
  return Ok;
}

Status GraphicsPath::AddCurve(const Point* pts, INT count, INT offset, INT segments, REAL tension) {
  if (pts == nullptr || count < 2) return lastStatus_ = InvalidParameter;
  std::vector<PointF> f(pts, pts + count);
  return AddCurve(f.data(), count, offset, segments, tension);
}

Status GraphicsPath::AddClosedCurve(const PointF* pts, INT count, REAL tension) {
  if (pts == nullptr || count < 3) return lastStatus_ = InvalidParameter;
  newFigure_ = true;
  // Uses count segments, one more than an open curve, so the last one returns to pts[0] before the
  // figure is marked closed.
  AddCardinal(pts, count, tension, true, 0, count);
  return CloseFigure();
}

Status GraphicsPath::AddClosedCurve(const Point* pts, INT count, REAL tension) {
  if (pts == nullptr || count < 3) return lastStatus_ = InvalidParameter;
  std::vector<PointF> f(pts, pts + count);
  return AddClosedCurve(f.data(), count, tension);
}

// Splits the sweep into pieces of at most 90 degrees and approximates each by one Bezier. Angles
// refer to rays from the centre and are converted to the ellipse's parameter before sine and
// cosine are taken.
void GraphicsPath::AddArcBeziers(double x, double y, double w, double h, double start, double sweep, bool joinLine) {
  const double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
  sweep = std::clamp(sweep, -360.0, 360.0);
  // The small subtraction stops rounding noise from adding a piece: 90 degrees gives 1 and 360
  // gives 4. A zero sweep still gets one piece, with all its points in one place.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 90.0 - 1e-9)));
  auto param = [&](double deg) {
    // The ellipse's own parameter for the point that lies on the ray at this angle.
    const double t = deg * kPi / 180;
    // For rx = 2, ry = 1 and 45 degrees this gives about 63.4 degrees, and the point (0.894,
    // 0.894) does lie on the 45 degree ray.
    const double phi = std::atan2(rx * std::sin(t), ry * std::cos(t));
    // atan2 returns values within half a turn of zero, so whole turns are added back to stay next
    // to t. At 270 degrees phi is -pi/2 and becomes 3pi/2; without this the parameter would jump
    // in mid-sweep and a piece would run the wrong way round.
    return phi + 2 * kPi * std::round((t - phi) / (2 * kPi));
  };
  std::vector<PointF> c;
  double a0 = param(start);
  auto pt = [&](double a) { return PointF(static_cast<REAL>(cx + rx * std::cos(a)), static_cast<REAL>(cy + ry * std::sin(a))); };
  c.push_back(pt(a0));
  for (int i = 1; i <= pieces; ++i) {
    const double a1 = param(start + sweep * i / pieces);
    // Length of the control arms relative to the radius, about 0.5523 for a quarter circle. A
    // negative sweep makes k negative, which turns the arms round with it.
    const double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4);
    c.push_back(PointF(static_cast<REAL>(cx + rx * (std::cos(a0) - k * std::sin(a0))),
                       static_cast<REAL>(cy + ry * (std::sin(a0) + k * std::cos(a0)))));
    c.push_back(PointF(static_cast<REAL>(cx + rx * (std::cos(a1) + k * std::sin(a1))),
                       static_cast<REAL>(cy + ry * (std::sin(a1) - k * std::cos(a1)))));
    c.push_back(pt(a1));
    a0 = a1;
  }
  // When joinLine is set, newFigure_ is left as it was, so the arc still opens a figure if one is
  // due.
  if (!joinLine) newFigure_ = true;
  AddBezierPoints(c.data(), static_cast<INT>(c.size()));
}

Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL w, REAL h) {
  if (w == 0 || h == 0) return Ok;
  // Stores 13 points, the start and four Beziers, whose last point returns to the start. A zero
  // width or height adds nothing and reports Ok, whereas AddArc and AddPie reject it.
  AddArcBeziers(x, y, w, h, 0, 360, false);
  return CloseFigure();
}

Status GraphicsPath::AddEllipse(INT x, INT y, INT w, INT h) {
  return AddEllipse(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

Status GraphicsPath::AddArc(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  if (w == 0 || h == 0) return lastStatus_ = InvalidParameter;
  AddArcBeziers(x, y, w, h, start, sweep, !newFigure_);
  return Ok;
}

Status GraphicsPath::AddArc(INT x, INT y, INT w, INT h, REAL start, REAL sweep) {
  return AddArc(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h), start, sweep);
}

Status GraphicsPath::AddPie(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  if (w == 0 || h == 0) return lastStatus_ = InvalidParameter;
  newFigure_ = true;
  // The figure starts at the centre. Clearing newFigure_ then makes the arc join it with a line as
  // the first radius, and closing the figure supplies the second. With a zero sweep only the
  // centre point remains.
  AppendPoint(PointF(x + w / 2, y + h / 2), PathPointTypeStart);
  newFigure_ = false;
  if (sweep != 0) AddArcBeziers(x, y, w, h, start, sweep, true);
  return CloseFigure();
}

Status GraphicsPath::AddPie(INT x, INT y, INT w, INT h, REAL start, REAL sweep) {
  return AddPie(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h), start, sweep);
}

Status GraphicsPath::AddPath(const GraphicsPath* path, BOOL connect) {
  if (path == nullptr) return lastStatus_ = InvalidParameter;
  if (path->points_.empty()) return Ok;
  const size_t first = points_.size();
  // Decided before the insertion, while points_ still shows whether there is an open figure to
  // connect to.
  const bool join = connect && !newFigure_ && !points_.empty();
  points_.insert(points_.end(), path->points_.begin(), path->points_.end());
  types_.insert(types_.end(), path->types_.begin(), path->types_.end());
  // Turning the first appended start into a line point merges its figure with the open one; later
  // figures of the added path keep their own starts.
  if (join) types_[first] = PathPointTypeLine;
  newFigure_ = (types_.back() & PathPointTypeCloseSubpath) != 0;
  return Ok;
}

Status GraphicsPath::GetPathPoints(PointF* pts, INT count) const {
  if (pts == nullptr || count < GetPointCount()) return lastStatus_ = InvalidParameter;
  std::copy(points_.begin(), points_.end(), pts);
  return Ok;
}

Status GraphicsPath::GetPathPoints(Point* pts, INT count) const {
  if (pts == nullptr || count < GetPointCount()) return lastStatus_ = InvalidParameter;
  // lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
  for (size_t i = 0; i < points_.size(); ++i)
    pts[i] = Point(static_cast<INT>(std::lround(points_[i].X)), static_cast<INT>(std::lround(points_[i].Y)));
  return Ok;
}

Status GraphicsPath::GetPathTypes(BYTE* types, INT count) const {
  if (types == nullptr || count < GetPointCount()) return lastStatus_ = InvalidParameter;
  std::copy(types_.begin(), types_.end(), types);
  return Ok;
}

Status GraphicsPath::GetLastPoint(PointF* p) const {
  if (p == nullptr || points_.empty()) return lastStatus_ = InvalidParameter;
  *p = points_.back();
  return Ok;
}

// Yields one polyline per figure, each with at least one point. Points are transformed before the
// curves are split, so flatness is measured in the transformed space.
std::vector<GraphicsPath::Polyline> GraphicsPath::Polylines(double flatness, const Matrix* matrix) const {
  std::vector<Polyline> out;
  // Written as a negation so that NaN also falls back to the default, along with zero and negative
  // values.
  if (!(flatness > 0)) flatness = FlatnessDefault;
  auto tp = [&](size_t i) {
    double x = points_[i].X, y = points_[i].Y;
    if (matrix) matrix->Apply(points_[i].X, points_[i].Y, x, y);
    return P2{x, y};
  };
  for (size_t i = 0; i < points_.size();) {
    Polyline pl;
    P2 p = tp(i);
    pl.xy = {p.x, p.y};
    size_t j = i + 1;
    bool closed = (types_[i] & PathPointTypeCloseSubpath) != 0;
    // A figure ends at the next start or right after a close mark. A point following a close mark
    // therefore begins a new polyline whatever its type says.
    while (j < points_.size() && (types_[j] & PathPointTypePathTypeMask) != PathPointTypeStart && !closed) {
      const BYTE t = types_[j] & PathPointTypePathTypeMask;
      // A Bezier needs three points. If fewer are left in the array, the remaining ones are taken
      // as line points, which avoids reading past the end.
      if (t == PathPointTypeBezier && j + 2 < points_.size()) {
        FlattenBezier(p, tp(j), tp(j + 1), tp(j + 2), flatness, pl.xy);
        p = tp(j + 2);
        // The close mark of a Bezier is read from its third point, the end of the segment.
        closed = (types_[j + 2] & PathPointTypeCloseSubpath) != 0;
        j += 3;
      } else {
        p = tp(j);
        pl.xy.push_back(p.x);
        pl.xy.push_back(p.y);
        closed = (types_[j] & PathPointTypeCloseSubpath) != 0;
        ++j;
      }
    }
    pl.closed = closed;
    out.push_back(std::move(pl));
    i = j;
  }
  return out;
}

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const Pen* pen) const {
  if (bounds == nullptr) return lastStatus_ = InvalidParameter;
  // Starting from inverted infinities, the first point sets all four limits. Without points x1
  // stays below x0, which the test after the loop turns into an empty rectangle.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const auto& pl : Polylines(FlatnessDefault, matrix))
    for (size_t i = 0; i + 1 < pl.xy.size(); i += 2) {
      x0 = std::min(x0, pl.xy[i]);
      x1 = std::max(x1, pl.xy[i]);
      y0 = std::min(y0, pl.xy[i + 1]);
      y1 = std::max(y1, pl.xy[i + 1]);
    }
  if (!(x1 >= x0)) {
    *bounds = RectF();
    return Ok;
  }
  const double grow = pen ? pen->GetWidth() / 2.0 : 0;
  *bounds = RectF(static_cast<REAL>(x0 - grow), static_cast<REAL>(y0 - grow), static_cast<REAL>(x1 - x0 + 2 * grow),
                  static_cast<REAL>(y1 - y0 + 2 * grow));
  return Ok;
}

Status GraphicsPath::GetBounds(Rect* bounds, const Matrix* matrix, const Pen* pen) const {
  if (bounds == nullptr) return lastStatus_ = InvalidParameter;
  RectF f;
  GetBounds(&f, matrix, pen);
  // Left and top round down and right and bottom round up, so the result encloses the exact
  // bounds: 1.2 to 3.5 becomes left 1 and width 3.
  const INT l = static_cast<INT>(std::floor(f.X)), t = static_cast<INT>(std::floor(f.Y));
  *bounds = Rect(l, t, static_cast<INT>(std::ceil(f.GetRight())) - l, static_cast<INT>(std::ceil(f.GetBottom())) - t);
  return Ok;
}

Status GraphicsPath::Transform(const Matrix* matrix) {
  if (matrix == nullptr) return Ok;
  if (!points_.empty()) matrix->TransformPoints(points_.data(), GetPointCount());
  return Ok;
}

Status GraphicsPath::Flatten(const Matrix* matrix, REAL flatness) {
  std::vector<PointF> pts;
  std::vector<BYTE> types;
  for (const auto& pl : Polylines(flatness, matrix)) {
    const size_t n = pl.xy.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      pts.push_back(PointF(static_cast<REAL>(pl.xy[2 * i]), static_cast<REAL>(pl.xy[2 * i + 1])));
      types.push_back(i == 0 ? PathPointTypeStart : PathPointTypeLine);
    }
    if (pl.closed && !types.empty()) types.back() |= PathPointTypeCloseSubpath;
  }
  // The arrays are replaced only after the loop, as Polylines has to read the old ones. newFigure_
  // is untouched, so an open last figure can still be continued.
  points_ = std::move(pts);
  types_ = std::move(types);
  return Ok;
}

// The pen's area as pieces, all turning the same way so that the winding rule unites them: a
// quadrilateral per segment, a join piece at each inner vertex and the caps at open ends.
Status GraphicsPath::Widen(const Pen* pen, const Matrix* matrix, REAL flatness) {
  if (pen == nullptr) return lastStatus_ = InvalidParameter;
  if (!(flatness > 0)) flatness = FlatnessDefault;
  // The minimum width gives even a zero-width pen an area that can be filled and hit.
  const double hw = std::max(static_cast<double>(pen->GetWidth()), 1e-3) / 2;
  std::vector<std::vector<double>> pieces;
  for (auto& pl : Polylines(flatness, matrix)) {
    std::vector<P2> v;
    for (size_t i = 0; i + 1 < pl.xy.size(); i += 2) {
      P2 p{pl.xy[i], pl.xy[i + 1]};
      // Drops points that coincide with the previous one, because dirOf divides by the segment
      // length.
      if (v.empty() || std::hypot(p.x - v.back().x, p.y - v.back().y) > 1e-9) v.push_back(p);
    }
    // A closed figure often repeats its first point at the end. Left in, it would make the
    // wrap-around segment zero length.
    if (pl.closed && v.size() > 1 && std::hypot(v[0].x - v.back().x, v[0].y - v.back().y) <= 1e-9) v.pop_back();
    if (v.size() < 2) {
      // A figure shrunk to one point has no direction, so it leaves a mark only with a round cap.
      if (v.size() == 1 && (pen->GetStartCap() == LineCapRound || pen->GetEndCap() == LineCapRound))
        pieces.push_back(Disc(v[0].x, v[0].y, hw, flatness));
      continue;
    }
    // Two points marked closed would cover the same segment there and back, so they are handled as
    // an open line with caps.
    const bool closed = pl.closed && v.size() > 2;
    const size_t nseg = closed ? v.size() : v.size() - 1;
    auto dirOf = [&](size_t s) {
      const P2 a = v[s], b = v[(s + 1) % v.size()];
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      return P2{(b.x - a.x) / len, (b.y - a.y) / len};
    };
    for (size_t s = 0; s < nseg; ++s) {
      const P2 a = v[s], b = v[(s + 1) % v.size()], d = dirOf(s);
      // The direction turned by 90 degrees and scaled to half the width. For a segment from (0,0)
      // to (10,0) with hw = 2, n is (0,2) and the quadrilateral spans y from -2 to 2.
      const P2 n{-d.y * hw, d.x * hw};
      double ext0 = 0, ext1 = 0;
      // A square cap is made by lengthening the end segment by half the width; in the example
      // above the quadrilateral would start at x = -2.
      if (!closed && s == 0 && pen->GetStartCap() == LineCapSquare) ext0 = hw;
      if (!closed && s + 1 == nseg && pen->GetEndCap() == LineCapSquare) ext1 = hw;
      pieces.push_back({a.x - d.x * ext0 + n.x, a.y - d.y * ext0 + n.y, b.x + d.x * ext1 + n.x, b.y + d.y * ext1 + n.y,
                        b.x + d.x * ext1 - n.x, b.y + d.y * ext1 - n.y, a.x - d.x * ext0 - n.x, a.y - d.y * ext0 - n.y});
    }
    // Every vertex of a closed figure has a join, including the first; an open one has joins only
    // between its ends.
    const size_t firstJoin = closed ? 0 : 1, lastJoin = closed ? v.size() : v.size() - 1;
    for (size_t k = firstJoin; k < lastJoin; ++k) {
      const P2 p = v[k];
      // Adding v.size() before subtracting 1 keeps the unsigned index from wrapping below zero at
      // k = 0.
      const P2 d0 = dirOf((k + v.size() - 1) % v.size()), d1 = dirOf(k % v.size());
      // Both directions have unit length, so cross and dot are the sine and cosine of the turn.
      const double cross = d0.x * d1.y - d0.y * d1.x, dot = d0.x * d1.x + d0.y * d1.y;
      // Only a continuation in the same direction is skipped. A full reversal also has a cross of
      // about 0 but a negative dot, and still gets its join.
      if (std::fabs(cross) < 1e-12 && dot > 0) continue;  // straight on
      if (pen->GetLineJoin() == LineJoinRound) {
        pieces.push_back(Disc(p.x, p.y, hw, flatness));
        continue;
      }
      // The outer side is where the path turns away from.
      const double side = cross > 0 ? -1 : 1;
      const P2 n0{-d0.y * hw * side, d0.x * hw * side}, n1{-d1.y * hw * side, d1.x * hw * side};
      // Cosine of half the turn angle. The max guards the square root against a dot that rounding
      // has pushed just below -1.
      const double cosHalf = std::sqrt(std::max(0.0, (1 + dot) / 2));
      // 1 / cosHalf is the miter length relative to the pen width, about 1.41 for a right angle.
      // Above the limit, or near a reversal where it grows without bound, the join becomes a bevel
      // triangle.
      const bool miter = (pen->GetLineJoin() == LineJoinMiter || pen->GetLineJoin() == LineJoinMiterClipped) &&
                         cosHalf > 1e-9 && 1 / cosHalf <= pen->GetMiterLimit();
      if (miter) {
        const double mx = n0.x + n1.x, my = n0.y + n1.y, ml = std::hypot(mx, my);
        // The tip lies on the bisector of the two outer normals. Turning from (1,0) to (0,1), they
        // are (0,-hw) and (hw,0), and the tip is at p + (hw, -hw), where the outer edges meet.
        const double reach = hw / cosHalf;
        pieces.push_back({p.x, p.y, p.x + n0.x, p.y + n0.y, p.x + mx / ml * reach, p.y + my / ml * reach, p.x + n1.x,
                          p.y + n1.y});
      } else {
        pieces.push_back({p.x, p.y, p.x + n0.x, p.y + n0.y, p.x + n1.x, p.y + n1.y});
      }
    }
    if (!closed) {
      const LineCap caps[2] = {pen->GetStartCap(), pen->GetEndCap()};
      const P2 ends[2] = {v.front(), v.back()};
      const P2 dirs[2] = {dirOf(0), dirOf(v.size() - 2)};
      for (int e = 0; e < 2; ++e) {
        const LineCap cap = static_cast<LineCap>(caps[e] & 0x0F);
        if (cap == LineCapRound) pieces.push_back(Disc(ends[e].x, ends[e].y, hw, flatness));
        if (cap == LineCapTriangle) {
          // The tip has to point out of the line: against the direction at the start, along it at
          // the end.
          const double s = e == 0 ? -1 : 1;
          const P2 d = dirs[e], n{-d.y * hw, d.x * hw};
          pieces.push_back({ends[e].x + n.x, ends[e].y + n.y, ends[e].x + s * d.x * hw, ends[e].y + s * d.y * hw,
                            ends[e].x - n.x, ends[e].y - n.y});
        }
      }
    }
  }
  // The old figures can go only now, since the pieces were computed from them. If no piece was
  // made, the path ends up empty.
  points_.clear();
  types_.clear();
  for (auto& piece : pieces) {
    // With mixed directions, two overlapping pieces could count +1 and -1 and leave a hole under
    // the winding rule.
    Orient(piece);
    for (size_t i = 0; i + 1 < piece.size(); i += 2)
      AppendPoint(PointF(static_cast<REAL>(piece[i]), static_cast<REAL>(piece[i + 1])),
                  i == 0 ? PathPointTypeStart : PathPointTypeLine);
    types_.back() |= PathPointTypeCloseSubpath;
  }
  fillMode_ = FillModeWinding;
  newFigure_ = true;
  return Ok;
}

// Types describe the segment that leads to a point, so they shift by one place when reversed. The
// types 0, 1, 3, 3, 3 become 0, 3, 3, 3, 1.
Status GraphicsPath::Reverse() {
  // Keeps figure boundaries: each figure's points run backwards.
  std::vector<PointF> pts;
  std::vector<BYTE> types;
  for (size_t i = 0; i < points_.size();) {
    size_t j = i + 1;
    while (j < points_.size() && (types_[j] & PathPointTypePathTypeMask) != PathPointTypeStart) ++j;
    const bool closed = (types_[j - 1] & PathPointTypeCloseSubpath) != 0;
    // The decrement happens inside the test, so k runs from j - 1 down to i without an unsigned
    // index passing below zero.
    for (size_t k = j; k-- > i;) {
      pts.push_back(points_[k]);
      // The segment type of k (from k-1 to k) now describes the segment from k+1 to k.
      BYTE t = k == j - 1 ? PathPointTypeStart : (types_[k + 1] & PathPointTypePathTypeMask);
      types.push_back(t);
    }
    // The mask above removed the close mark from its old place; it belongs on the figure's new
    // last point.
    if (closed) types.back() |= PathPointTypeCloseSubpath;
    i = j;
  }
  points_ = std::move(pts);
  types_ = std::move(types);
  return Ok;
}

// Tests the point against the flattened figures with the path's own fill rule, in the path's
// coordinates.
BOOL GraphicsPath::IsVisible(REAL x, REAL y, const Graphics*) const {
  raster::EdgeList edges;
  for (const auto& pl : Polylines()) edges.AddPolygon(pl.xy);
  return edges.Contains(x, y, fillMode_) ? TRUE : FALSE;
}

BOOL GraphicsPath::IsVisible(INT x, INT y, const Graphics* g) const {
  return IsVisible(static_cast<REAL>(x), static_cast<REAL>(y), g);
}

BOOL GraphicsPath::IsOutlineVisible(REAL x, REAL y, const Pen* pen, const Graphics* g) const {
  if (pen == nullptr) return FALSE;
  // Widening replaces the figures and the fill mode, so it is done on a copy. The copy then
  // answers by the winding rule that Widen sets.
  GraphicsPath wide(*this);
  wide.Widen(pen);
  return wide.IsVisible(x, y, g);
}

BOOL GraphicsPath::IsOutlineVisible(INT x, INT y, const Pen* pen, const Graphics* g) const {
  return IsOutlineVisible(static_cast<REAL>(x), static_cast<REAL>(y), pen, g);
}

}  // namespace Gdiplus
