/*
 * Tests paths, regions and matrices by asking whether points are inside and comparing the answers
 * with known geometry. Shapes are built as paths, turned into regions, then combined, moved or
 * widened. The distance to a flattened outline serves as an independent measure for curves and pen
 * bands. Later tests hold two routes to the same answer against each other: spans against point
 * tests, and the flat functions against the classes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "platform/gdiplus/tests/TestImages.h"

using namespace Gdiplus;

namespace {

// The path dies on return, so the region has to stand on its own once it is built.
std::unique_ptr<Region> ClosedCurveRegion(const std::vector<Point>& pts) {
  GraphicsPath p;
  p.AddClosedCurve(pts.data(), static_cast<INT>(pts.size()));
  return std::make_unique<Region>(&p);
}

// Distance from (x, y) to the polyline.
double Distance(const std::vector<double>& xy, bool closed, double x, double y) {
  // Stays infinite when there is no segment to measure, as with an open line of fewer than two
  // points.
  double best = INFINITY;
  const size_t n = xy.size() / 2;
  // A closed line has one more segment, from the last point back to the first, which the modulo
  // below provides.
  for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
    const size_t j = (i + 1) % n;
    const double ax = xy[2 * i], ay = xy[2 * i + 1], bx = xy[2 * j], by = xy[2 * j + 1];
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    // Position of the nearest point along the segment, clamped to its ends. Two equal points give
    // length 0, and t = 0 then measures to the point itself.
    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

// Eight points within x 10 to 90 and y 20 to 105. Several tests scan fixed areas around them and
// use single coordinates in their expected values, so a change here reaches those numbers too.
const std::vector<Point> kFace = {{50, 20}, {80, 30}, {90, 60}, {75, 95}, {50, 105}, {25, 95}, {10, 60}, {20, 30}};

}  // namespace

TEST(Region, PointTestsOnSquaresIncludeLeftAndTopEdgesOnly) {
  Region r(Rect(10, 10, 20, 20));
  struct Case { int x, y; bool in; };
  const Case cases[] = {{10, 10, true}, {29, 29, true}, {30, 15, false}, {15, 30, false},
                        {9, 15, false}, {15, 9, false}, {20, 20, true}};
  for (const auto& c : cases) EXPECT_EQ(r.IsVisible(c.x, c.y) != 0, c.in) << c.x << "," << c.y;
  Rect b;
  r.GetBounds(&b);
  EXPECT_TRUE(b.Equals(Rect(10, 10, 20, 20)));
  // One scan for each of the 20 rows.
  EXPECT_EQ(r.GetRegionScansCount(nullptr), 20u);
  Region inf;
  EXPECT_TRUE(inf.IsInfinite());
  EXPECT_TRUE(inf.IsVisible(-100000, 5000000));
}

TEST(Region, RingsByExclusionAndTranslationByWholePixels) {
  GraphicsPath outer, inner;
  outer.AddEllipse(0, 0, 100, 100);
  inner.AddEllipse(30, 30, 40, 40);
  // The ellipses share the centre (50, 50) with radii 50 and 20, so the ring lies between those
  // distances. The point (2, 2) is inside the bounding box but outside the outer circle.
  Region ring(&outer);
  ring.Exclude(&inner);
  EXPECT_FALSE(ring.IsVisible(50, 50));
  EXPECT_TRUE(ring.IsVisible(50, 10));
  EXPECT_TRUE(ring.IsVisible(15, 50));
  EXPECT_FALSE(ring.IsVisible(2, 2));
  std::unique_ptr<Region> moved(ring.Clone());
  moved->Translate(7, -4);
  // Each point is compared with its partner before the move, so the outline, the hole and the
  // outside are all sampled.
  for (int y = -10; y < 110; y += 3)
    for (int x = -10; x < 110; x += 3) ASSERT_EQ(moved->IsVisible(x + 7, y - 4), ring.IsVisible(x, y)) << x << "," << y;
  // The clone shares nothing that the move changed.
  EXPECT_TRUE(ring.IsVisible(50, 10));
  EXPECT_FALSE(ring.IsVisible(57, 46 + 10));
}

TEST(Region, EvenOddOnSelfCrossingShapes) {
  // A five-pointed star drawn in one stroke: its centre is covered twice.
  const PointF star[5] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  // Alternate counts outline crossings and leaves an area out when the count is even, while
  // winding keeps it as long as the turns do not cancel.
  GraphicsPath alt(FillModeAlternate), wind(FillModeWinding);
  alt.AddPolygon(star, 5);
  wind.AddPolygon(star, 5);
  EXPECT_FALSE(Region(&alt).IsVisible(50, 50));
  EXPECT_TRUE(Region(&wind).IsVisible(50, 50));
  EXPECT_TRUE(Region(&alt).IsVisible(50, 10));  // a tip is covered once

  // The same through a closed cardinal curve: the crossing loops cancel in the middle.
  GraphicsPath curve;
  // No fill mode is given for this path; the empty centre shows that it fills by the alternate
  // rule.
  curve.AddClosedCurve(star, 5);
  EXPECT_FALSE(Region(&curve).IsVisible(50, 50));
  EXPECT_TRUE(Region(&curve).IsVisible(50, 8));
}

TEST(GraphicsPath, CardinalCurveRunsThroughItsPoints) {
  GraphicsPath p;
  ASSERT_EQ(p.AddCurve(kFace.data(), static_cast<INT>(kFace.size())), Ok);
  const INT n = p.GetPointCount();
  // Each of the 7 segments adds two control points and an end point to the start point: 3 * 7 + 1
  // = 22.
  ASSERT_EQ(n, 3 * (static_cast<INT>(kFace.size()) - 1) + 1);
  std::vector<PointF> pts(n);
  std::vector<BYTE> types(n);
  p.GetPathPoints(pts.data(), n);
  p.GetPathTypes(types.data(), n);
  // Every third path point is one of the given points; the two in between are control points.
  for (size_t i = 0; i < kFace.size(); ++i) {
    EXPECT_FLOAT_EQ(pts[3 * i].X, kFace[i].X);
    EXPECT_FLOAT_EQ(pts[3 * i].Y, kFace[i].Y);
  }
  EXPECT_EQ(types[0], PathPointTypeStart);
  EXPECT_EQ(types[1], PathPointTypeBezier);
  // Tension 0.5: the first control point is a sixth of the way towards the next neighbour's chord.
  EXPECT_FLOAT_EQ(pts[4].X, 80 + (90 - 50) / 6.0f);
  // The neighbours of (80, 30) are (50, 20) and (90, 60), so the control point is at about (86.67,
  // 36.67).
  EXPECT_FLOAT_EQ(pts[4].Y, 30 + (60 - 20) / 6.0f);

  // Flattening keeps every curve point within the flatness of the segments.
  GraphicsPath flat(p);
  flat.Flatten(nullptr, 0.25f);
  const auto lines = flat.Polylines();
  ASSERT_EQ(lines.size(), 1u);
  for (int s = 0; s + 1 < static_cast<int>(kFace.size()); ++s)
    for (double t = 0; t <= 1; t += 0.05) {
      const PointF* c = &pts[3 * s];
      const double u = 1 - t;
      const double x = u * u * u * c[0].X + 3 * u * u * t * c[1].X + 3 * u * t * t * c[2].X + t * t * t * c[3].X;
      const double y = u * u * u * c[0].Y + 3 * u * u * t * c[1].Y + 3 * u * t * t * c[2].Y + t * t * t * c[3].Y;
      // The flatness of 0.25 plus 0.01 for rounding.
      EXPECT_LE(Distance(lines[0].xy, false, x, y), 0.26);
    }

  GraphicsPath closed;
  closed.AddClosedCurve(kFace.data(), static_cast<INT>(kFace.size()));
  EXPECT_EQ(closed.GetPointCount(), 3 * static_cast<INT>(kFace.size()) + 1);
  std::vector<BYTE> ct(closed.GetPointCount());
  closed.GetPathTypes(ct.data(), closed.GetPointCount());
  // The closing flag is combined with the point type in one byte, so it is tested as a bit.
  EXPECT_TRUE(ct.back() & PathPointTypeCloseSubpath);

  GraphicsPath bad;
  // An open curve is refused with one point and a closed one with two.
  EXPECT_EQ(bad.AddCurve(kFace.data(), 1), InvalidParameter);
  EXPECT_EQ(bad.AddClosedCurve(kFace.data(), 2), InvalidParameter);
}

TEST(GraphicsPath, WidenReachesHalfThePenWidth) {
  GraphicsPath p;
  p.AddClosedCurve(kFace.data(), static_cast<INT>(kFace.size()));
  // The centre line is taken from the path, while the widening below works on a copy.
  const auto line = p.Polylines(0.25)[0];
  GraphicsPath band(p);
  Pen pen(Color(255, 0, 0, 0), 8.0f);
  ASSERT_EQ(band.Widen(&pen, nullptr, 0.25f), Ok);
  Region r(&band);
  int checked = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 110; ++x) {
      const double d = Distance(line.xy, true, x, y);
      // Half of the pen width is 4. Points between 3.8 and 4.2 are not judged, because flattened
      // curves may put the edge on either side of them.
      if (d < 3.8) {
        ASSERT_TRUE(r.IsVisible(x, y)) << x << "," << y << " at " << d;
        ++checked;
      } else if (d > 4.2) {
        ASSERT_FALSE(r.IsVisible(x, y)) << x << "," << y << " at " << d;
      }
    }
  // Makes sure that enough points really fell inside the band.
  EXPECT_GT(checked, 1000);
  // The band of an open line ends flat at its end points.
  GraphicsPath seg;
  seg.AddLine(10, 50, 90, 50);
  seg.Widen(&pen);
  // The band runs from y = 46 to 54 and starts at x = 10 without a cap, so (9, 50) is already
  // outside.
  EXPECT_TRUE(seg.IsVisible(10, 53));
  EXPECT_FALSE(seg.IsVisible(9, 50));
  EXPECT_FALSE(seg.IsVisible(50, 54));  // the bottom edge is out
  EXPECT_TRUE(seg.IsVisible(50, 46));
  RectF b;
  seg.GetBounds(&b);
  EXPECT_FLOAT_EQ(b.Height, 8.0f);
}

TEST(GraphicsPath, EllipsesPiesBoundsAndTransform) {
  GraphicsPath e;
  e.AddEllipse(10, 20, 40, 30);
  RectF b;
  e.GetBounds(&b);
  EXPECT_NEAR(b.X, 10, 0.01);
  EXPECT_NEAR(b.GetRight(), 50, 0.01);
  EXPECT_NEAR(b.GetBottom(), 50, 0.01);
  EXPECT_TRUE(e.IsVisible(30, 35));
  // Inside the bounding box, but in the corner that the ellipse leaves free.
  EXPECT_FALSE(e.IsVisible(12, 22));

  // A quarter pie from 0 to 90 degrees: clockwise on the screen, so below and right of the centre.
  GraphicsPath pie;
  pie.AddPie(0, 0, 100, 100, 0, 90);
  EXPECT_TRUE(pie.IsVisible(70, 70));
  EXPECT_FALSE(pie.IsVisible(30, 70));
  EXPECT_FALSE(pie.IsVisible(70, 30));

  Matrix m;
  m.Scale(2, 2);
  // Appended, so it applies after the scaling: the left edge goes from 10 to 20 to 25 and the
  // width from 40 to 80.
  m.Translate(5, 0, MatrixOrderAppend);
  e.Transform(&m);
  e.GetBounds(&b);
  EXPECT_NEAR(b.X, 25, 0.01);
  EXPECT_NEAR(b.Width, 80, 0.01);
}

TEST(Region, SpansEqualPointTestsOverATableOfShapes) {
  // Each case holds a function instead of a region, so its shape is built only when its turn
  // comes.
  struct Case { const char* name; std::function<std::unique_ptr<Region>()> make; };
  const Case cases[] = {
      {"rect", [] { return std::make_unique<Region>(Rect(3, 4, 20, 11)); }},
      {"fractional rect", [] { return std::make_unique<Region>(RectF(2.5f, 3.25f, 17.5f, 9.9f)); }},
      {"ellipse", [] {
         GraphicsPath p;
         p.AddEllipse(5.5f, 3.0f, 61.0f, 47.0f);
         return std::make_unique<Region>(&p);
       }},
      {"closed curve", [] { return ClosedCurveRegion(kFace); }},
      {"pie", [] {
         GraphicsPath p;
         p.AddPie(0, 0, 80, 60, 30, 250);
         return std::make_unique<Region>(&p);
       }},
      {"star winding", [] {
         const PointF star[5] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
         GraphicsPath p(FillModeWinding);
         p.AddPolygon(star, 5);
         return std::make_unique<Region>(&p);
       }},
      {"face with two holes", [] {
         auto r = ClosedCurveRegion(kFace);
         r->Exclude(ClosedCurveRegion({{30, 50}, {40, 45}, {45, 52}, {38, 56}}).get());
         r->Exclude(ClosedCurveRegion({{55, 50}, {65, 45}, {70, 52}, {62, 56}}).get());
         return r;
       }},
      {"xor union intersect", [] {
         auto r = std::make_unique<Region>(Rect(0, 0, 40, 40));
         r->Xor(ClosedCurveRegion({{20, 20}, {60, 25}, {50, 60}}).get());
         r->Union(Rect(70, 70, 5, 5));
         // Keeps y from 2.5 to 62.5, which cuts away the square just added at (70, 70).
         r->Intersect(RectF(-5, 2.5f, 100, 60));
         return r;
       }},
      {"widened curve", [] {
         GraphicsPath p;
         p.AddCurve(kFace.data(), 6);
         Pen pen(Color(), 8.0f);
         p.Widen(&pen);
         return std::make_unique<Region>(&p);
       }},
      {"translated", [] {
         auto r = ClosedCurveRegion(kFace);
         r->Translate(-13, 21);
         return r;
       }},
      {"rotated", [] {
         auto r = ClosedCurveRegion(kFace);
         Matrix m;
         m.RotateAt(33, PointF(50, 60));
         r->Transform(&m);
         return r;
       }},
  };
  for (const auto& c : cases) {
    auto r = c.make();
    // Must enclose each shape completely. Spans are asked for within this area only, and their
    // bounds are compared with the bounds of the whole region at the end.
    const Rect area(-20, -20, 160, 160);
    const SpanSet spans = r->GetSpans(area);
    int inside = 0, mismatches = 0;
    for (int y = area.Y; y < area.GetBottom(); ++y)
      for (int x = area.X; x < area.GetRight(); ++x) {
        const bool v = r->IsVisible(x, y) != 0;
        inside += v;
        // Reports at most three differing points for each shape.
        if (v != spans.Contains(x, y) && mismatches++ < 3) ADD_FAILURE() << c.name << " at " << x << "," << y;
      }
    // An empty region would agree with empty spans, so the shape must contain something.
    EXPECT_GT(inside, 0) << c.name;
    Rect b;
    r->GetBounds(&b);
    EXPECT_TRUE(b.Equals(spans.GetBounds())) << c.name;
  }
}

TEST(Matrix, OrdersAndInverse) {
  Matrix m;
  m.Translate(10, 0);
  // The point (1, 0) turns to (0, 1) and then moves to (10, 1).
  m.Rotate(90);  // prepended: rotate first
  PointF p(1, 0);
  m.TransformPoints(&p);
  EXPECT_FLOAT_EQ(p.X, 10);
  EXPECT_FLOAT_EQ(p.Y, 1);
  Matrix inv(m.Elements()[0], m.Elements()[1], m.Elements()[2], m.Elements()[3], m.Elements()[4], m.Elements()[5]);
  ASSERT_EQ(inv.Invert(), Ok);
  inv.TransformPoints(&p);
  EXPECT_NEAR(p.X, 1, 1e-6);
  EXPECT_NEAR(p.Y, 0, 1e-6);
  // The determinant is 0, so there is no inverse.
  Matrix singular(0, 0, 0, 0, 1, 1);
  EXPECT_EQ(singular.Invert(), InvalidParameter);
  const RectF r(0, 0, 10, 5);
  const PointF plg[3] = {{100, 100}, {100, 110}, {95, 100}};
  // The points are the images of the rectangle's top-left, top-right and bottom-left corners. The
  // fourth corner follows as (100, 110) + (95, 100) - (100, 100) = (95, 110).
  Matrix map(r, plg);
  PointF corner(10, 5);
  map.TransformPoints(&corner);
  EXPECT_FLOAT_EQ(corner.X, 95);
  EXPECT_FLOAT_EQ(corner.Y, 110);
}

TEST(Flat, EntryPointsBuildTheSameBand) {
  using namespace Gdiplus::DllExports;
  GpPath* path = nullptr;
  ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
  ASSERT_EQ(GdipAddPathClosedCurveI(path, kFace.data(), static_cast<INT>(kFace.size())), Ok);
  GpRegion* area = nullptr;
  // Has to come before the widening, which replaces the outline in the path itself; the same path
  // then supplies the band.
  ASSERT_EQ(GdipCreateRegionPath(path, &area), Ok);
  GpPen* pen = nullptr;
  ASSERT_EQ(GdipCreatePen1(0x00000000, 8.0f, UnitPixel, &pen), Ok);
  ASSERT_EQ(GdipWidenPath(path, pen, nullptr, 0.25f), Ok);
  GpRegion* band = nullptr;
  ASSERT_EQ(GdipCreateRegionPath(path, &band), Ok);
  GpRegion* inner = nullptr;
  // The band is cut from a clone, so the original area stays whole.
  ASSERT_EQ(GdipCloneRegion(area, &inner), Ok);
  ASSERT_EQ(GdipCombineRegionRegion(inner, band, CombineModeExclude), Ok);
  ASSERT_EQ(GdipTranslateRegionI(inner, 3, 0), Ok);

  GraphicsPath p;
  p.AddClosedCurve(kFace.data(), static_cast<INT>(kFace.size()));
  Region want(&p);
  // Widens a copy, while the region above is built from the plain outline, matching the steps of
  // the flat calls.
  GraphicsPath w(p);
  Pen cp(Color(), 8.0f);
  w.Widen(&cp);
  want.Exclude(&w);
  want.Translate(3, 0);
  for (int y = 0; y < 120; y += 2)
    for (int x = 0; x < 110; x += 2) {
      BOOL v = FALSE;
      ASSERT_EQ(GdipIsVisibleRegionPointI(inner, x, y, nullptr, &v), Ok);
      ASSERT_EQ(v, want.IsVisible(x, y)) << x << "," << y;
    }
  BOOL centre = FALSE;
  // The point (50, 60) in the middle of the shape, moved by the same 3 pixels as the region.
  GdipIsVisibleRegionPointI(inner, 53, 60, nullptr, &centre);
  EXPECT_TRUE(centre);
  // Handles from the flat functions have no destructor to release them, so each goes back through
  // the delete call for its type.
  GdipDeleteRegion(inner);
  GdipDeleteRegion(band);
  GdipDeleteRegion(area);
  GdipDeletePen(pen);
  GdipDeletePath(path);
  EXPECT_EQ(GdipCreatePath(FillModeAlternate, nullptr), InvalidParameter);
}
