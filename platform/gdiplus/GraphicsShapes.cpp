// Graphics: lines, curves, ellipses, pies, paths and regions; coverage from cairo A8 surfaces
// (anti-aliased or not), compositing by our own code.
#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/TextLayout.h"

namespace Gdiplus {
namespace {

// Replays the stored points into cairo's current path in world units. The caller must set the
// transform beforehand, because cairo maps each point as it is added. The type array runs parallel
// to the points, and a Bezier segment takes three consecutive entries.
void AddToCairo(cairo_t* cr, const GraphicsPath& path) {
  const auto& pts = path.Points();
  const auto& types = path.Types();
  size_t figureStart = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    // The type byte also carries flags such as close, so they are masked off before the kind is
    // compared.
    const BYTE t = types[i] & PathPointTypePathTypeMask;
    if (t == PathPointTypeStart) {
      cairo_move_to(cr, pts[i].X, pts[i].Y);
      figureStart = i;
    } else if (t == PathPointTypeBezier && i + 2 < pts.size()) {
      cairo_curve_to(cr, pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, pts[i + 2].X, pts[i + 2].Y);
      // Skipping the two consumed points before the close test makes types[i] the entry of the
      // curve's end point. For Start followed by three Beziers, i goes from 1 to 3 and the close
      // flag is read from entry 3.
      i += 2;
    } else {
      // A Bezier entry with fewer than two points after it also lands here, so leftovers become
      // straight segments instead of reads past the array's end.
      cairo_line_to(cr, pts[i].X, pts[i].Y);
    }
    if (types[i] & PathPointTypeCloseSubpath) {
      cairo_close_path(cr);
      (void)figureStart;
    }
  }
}

}  // namespace

// Only these two modes give grey edge coverage for paths; every other smoothing mode gets hard
// edges. Text does not consult this and goes by textHint_.
bool Graphics::AntiAlias() const {
  return smoothing_ == SmoothingModeAntiAlias || smoothing_ == SmoothingModeHighQuality;
}

// Common end of the path-based draw and fill calls: rasterises the path into an 8-bit mask no
// larger than the clip's bounding box, then composites a brush through it. A non-null pen selects
// stroking, and then the colour comes from the pen's own brush while the brush argument is only
// checked for null. An empty path is a successful no-op.
Status Graphics::RenderPath(const GraphicsPath& path, const Pen* pen, const Brush* brush) {
  if (target_ == nullptr || brush == nullptr) return SetStatus(InvalidParameter);
  if (path.GetPointCount() == 0) return Ok;
  // Device bounds of the path, grown by the pen's reach.
  RectF b;
  path.GetBounds(&b, &device_);
  const double* m = device_.Elements();
  // The square root of the determinant is the geometric mean of the two axis scales: a matrix
  // scaling by 2 and 8 gives sqrt(16) = 4. It turns pen widths into approximate device pixels.
  const double scale = std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
  double grow = 2;
  if (pen) {
    // A miter tip can reach half the line width times the miter limit. With width 4, scale 2 and
    // limit 10, hw is 4 and grow ends at 2 + 40 + 1 = 43 pixels. Widths below one pixel count as
    // one, matching the thin pen case further down.
    const double hw = std::max(1.0, pen->GetWidth() * scale) / 2;
    grow += hw * std::max(1.0, static_cast<double>(pen->GetMiterLimit())) + 1;
  }
  const Rect clipBounds = deviceClip_->GetBounds();
  // Converting a double outside the range of int is undefined, so the edges are clamped first.
  // With both ends limited to 1e8 in magnitude, the width is at most 2e8 and still fits an int.
  const double lim = 1e8;
  const int x0 = static_cast<int>(std::clamp(std::floor(b.X - grow), -lim, lim));
  const int y0 = static_cast<int>(std::clamp(std::floor(b.Y - grow), -lim, lim));
  const int x1 = static_cast<int>(std::clamp(std::ceil(b.GetRight() + grow), -lim, lim));
  const int y1 = static_cast<int>(std::clamp(std::ceil(b.GetBottom() + grow), -lim, lim));
  Rect area;
  // Only the clip's bounding rectangle limits the mask, so a huge shape costs no more memory than
  // its visible part. A shape wholly outside it counts as success.
  if (!Rect::Intersect(area, Rect(x0, y0, x1 - x0, y1 - y0), clipBounds)) return Ok;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, area.Width, area.Height);
  // cairo hands back an error surface rather than null when creation fails, so the status has to
  // be asked for, and that surface is still released.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return SetStatus(OutOfMemory);
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, AntiAlias() ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // Our pixel centres lie on whole coordinates, cairo's on halves.
  const double off = 0.5 - PixelOffset();
  // The shift is set before the world matrix, so it acts in device pixels. With PixelOffset() at 0
  // and area.X at 10, device x = 10 lands on 0.5, the centre of the mask's first column.
  cairo_translate(cr, off - area.X, off - area.Y);
  cairo_matrix_t cm;
  // The six elements go over in the same order, since cairo's xx, yx, xy, yy, x0, y0 matches the
  // layout of the GDI+ matrix. Points pass through this matrix first and through the shift above
  // second.
  cairo_matrix_init(&cm, m[0], m[1], m[2], m[3], m[4], m[5]);
  cairo_transform(cr, &cm);
  AddToCairo(cr, path);
  // An A8 surface keeps only alpha, so opaque black just means full coverage; the real colour is
  // applied in CompositeMask().
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  if (pen == nullptr) {
    cairo_set_fill_rule(cr, path.GetFillMode() == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
  } else {
    const double width = pen->GetWidth();
    switch (pen->GetLineJoin()) {
      case LineJoinRound: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
      case LineJoinBevel: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
      // Joins other than round and bevel are drawn as miters, and cairo turns those beyond the
      // miter limit into bevels.
      default: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    }
    cairo_set_miter_limit(cr, pen->GetMiterLimit());
    // The low four bits select the base shape, so a cap value with higher bits set is matched by
    // that shape alone. cairo has one cap setting for both ends of a line, and the start cap
    // supplies it.
    const LineCap cap = static_cast<LineCap>(pen->GetStartCap() & 0x0F);
    cairo_set_line_cap(cr, cap == LineCapRound ? CAIRO_LINE_CAP_ROUND
                           : cap == LineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                  : CAIRO_LINE_CAP_BUTT);
    const auto dashes = pen->DashLengths();
    if (!dashes.empty()) {
      std::vector<double> d;
      // Dash lengths are multiples of the pen width, while cairo wants absolute ones: {3, 1} with
      // width 3 becomes {9, 3}. Widths under 1 count as 1. The floor of 0.01 matters because cairo
      // puts the context into an error state for negative or all-zero dashes.
      for (REAL v : dashes) d.push_back(std::max(0.01, static_cast<double>(v)) * std::max(width, 1.0));
      cairo_set_dash(cr, d.data(), static_cast<int>(d.size()), pen->GetDashOffset() * std::max(width, 1.0));
    }
    if (width * scale < 1) {
      // Thin pens draw one device pixel wide.
      cairo_identity_matrix(cr);
      cairo_set_line_width(cr, 1.0);
    } else {
      // The world matrix stays in force here, so an uneven scale also stretches the stroke, making
      // it thicker along one axis.
      cairo_set_line_width(cr, width);
    }
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  // cairo requires a flush before the pixels are read directly. The surface owns the data pointer,
  // so it may be destroyed only after CompositeMask() has returned.
  cairo_surface_flush(surface);
  CompositeMask(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), area.X, area.Y,
                area.Width, area.Height, pen ? pen->GetBrush() : brush);
  cairo_surface_destroy(surface);
  return Ok;
}

// Passing the pen's own brush lets the null test in RenderPath() also catch a pen without one.
Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
  if (pen == nullptr || path == nullptr) return SetStatus(InvalidParameter);
  return RenderPath(*path, pen, pen->GetBrush());
}

// The null pen is what tells RenderPath() to fill, using the fill mode stored in the path.
Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
  if (brush == nullptr || path == nullptr) return SetStatus(InvalidParameter);
  return RenderPath(*path, nullptr, brush);
}

// The casts select the REAL overload; with plain INT arguments the call would resolve to this
// function again. The other integer overloads follow the same pattern.
Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
  return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  GraphicsPath p;
  p.AddLine(x1, y1, x2, y2);
  return DrawPath(pen, &p);
}

// Fewer than two points make no segment and are refused. The figure stays open: the last point is
// not joined to the first, unlike in DrawPolygon().
Status Graphics::DrawLines(const Pen* pen, const Point* pts, INT count) {
  if (pts == nullptr || count < 2) return SetStatus(InvalidParameter);
  GraphicsPath p;
  p.AddLines(pts, count);
  return DrawPath(pen, &p);
}

Status Graphics::DrawLines(const Pen* pen, const PointF* pts, INT count) {
  if (pts == nullptr || count < 2) return SetStatus(InvalidParameter);
  GraphicsPath p;
  p.AddLines(pts, count);
  return DrawPath(pen, &p);
}

// Checking the pointer and count is left to AddPolygon(), and whatever error it gives is reported
// as InvalidParameter.
Status Graphics::DrawPolygon(const Pen* pen, const Point* pts, INT count) {
  GraphicsPath p;
  if (p.AddPolygon(pts, count) != Ok) return SetStatus(InvalidParameter);
  return DrawPath(pen, &p);
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* pts, INT count) {
  GraphicsPath p;
  if (p.AddPolygon(pts, count) != Ok) return SetStatus(InvalidParameter);
  return DrawPath(pen, &p);
}

// The mode travels inside the path, and RenderPath() maps it to cairo's fill rule. It matters
// where the outline crosses itself: the middle of a five-pointed star is filled with winding and
// left open with alternate.
Status Graphics::FillPolygon(const Brush* brush, const Point* pts, INT count, FillMode mode) {
  GraphicsPath p(mode);
  if (p.AddPolygon(pts, count) != Ok) return SetStatus(InvalidParameter);
  return FillPath(brush, &p);
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* pts, INT count, FillMode mode) {
  GraphicsPath p(mode);
  if (p.AddPolygon(pts, count) != Ok) return SetStatus(InvalidParameter);
  return FillPath(brush, &p);
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT w, INT h) {
  return DrawRectangle(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

// The stroke is centred on the outline, so it reaches past the given size. With an identity
// transform, PixelOffset() at 0, x = 0, w = 10 and a pen of width 1, it covers pixel columns 0 to
// 10, which is 11 columns.
Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL w, REAL h) {
  GraphicsPath p;
  p.AddRectangle(RectF(x, y, w, h));
  return DrawPath(pen, &p);
}

// Each rectangle is rendered and composited by itself, so a translucent pen darkens where outlines
// overlap. A count of zero is valid and draws nothing.
Status Graphics::DrawRectangles(const Pen* pen, const Rect* rects, INT count) {
  if (rects == nullptr || count < 0) return SetStatus(InvalidParameter);
  for (INT i = 0; i < count; ++i) DrawRectangle(pen, rects[i]);
  return Ok;
}

Status Graphics::DrawEllipse(const Pen* pen, INT x, INT y, INT w, INT h) {
  return DrawEllipse(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

// The four numbers give the bounding box, not a centre and radii; the stroke straddles the curve
// that touches it.
Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL w, REAL h) {
  GraphicsPath p;
  p.AddEllipse(x, y, w, h);
  return DrawPath(pen, &p);
}

Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT w, INT h) {
  return FillEllipse(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h));
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
  GraphicsPath p;
  p.AddEllipse(x, y, w, h);
  return FillPath(brush, &p);
}

Status Graphics::DrawArc(const Pen* pen, INT x, INT y, INT w, INT h, REAL start, REAL sweep) {
  return DrawArc(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h), start,
                 sweep);
}

// Strokes just the curve and leaves the figure open. The two angles keep their REAL type in the
// integer overload as well.
Status Graphics::DrawArc(const Pen* pen, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  GraphicsPath p;
  if (p.AddArc(x, y, w, h, start, sweep) != Ok) return SetStatus(InvalidParameter);
  return DrawPath(pen, &p);
}

Status Graphics::DrawPie(const Pen* pen, INT x, INT y, INT w, INT h, REAL start, REAL sweep) {
  return DrawPie(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h), start,
                 sweep);
}

// Unlike DrawArc(), the outline includes the two radii that join the arc's ends to the centre.
Status Graphics::DrawPie(const Pen* pen, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  GraphicsPath p;
  if (p.AddPie(x, y, w, h, start, sweep) != Ok) return SetStatus(InvalidParameter);
  return DrawPath(pen, &p);
}

Status Graphics::FillPie(const Brush* brush, INT x, INT y, INT w, INT h, REAL start, REAL sweep) {
  return FillPie(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(w), static_cast<REAL>(h), start,
                 sweep);
}

Status Graphics::FillPie(const Brush* brush, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  GraphicsPath p;
  if (p.AddPie(x, y, w, h, start, sweep) != Ok) return SetStatus(InvalidParameter);
  return FillPath(brush, &p);
}

// The curve runs from p1 to p4, with p2 and p3 as control points that it normally does not touch.
// It reaches cairo through the Bezier branch of AddToCairo().
Status Graphics::DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4) {
  GraphicsPath p;
  p.AddBezier(p1, p2, p3, p4);
  return DrawPath(pen, &p);
}

// Draws an open spline through the points. A tension of 0 gives straight segments, and larger
// values bend the curve more strongly.
Status Graphics::DrawCurve(const Pen* pen, const Point* pts, INT count, REAL tension) {
  GraphicsPath p;
  if (p.AddCurve(pts, count, tension) != Ok) return SetStatus(InvalidParameter);
  return DrawPath(pen, &p);
}

Status Graphics::DrawCurve(const Pen* pen, const PointF* pts, INT count, REAL tension) {
  GraphicsPath p;
  if (p.AddCurve(pts, count, tension) != Ok) return SetStatus(InvalidParameter);
  return DrawPath(pen, &p);
}

// Like DrawCurve(), but the spline also runs from the last point back to the first.
Status Graphics::DrawClosedCurve(const Pen* pen, const Point* pts, INT count, REAL tension) {
  GraphicsPath p;
  if (p.AddClosedCurve(pts, count, tension) != Ok) return SetStatus(InvalidParameter);
  return DrawPath(pen, &p);
}

Status Graphics::DrawClosedCurve(const Pen* pen, const PointF* pts, INT count, REAL tension) {
  GraphicsPath p;
  if (p.AddClosedCurve(pts, count, tension) != Ok) return SetStatus(InvalidParameter);
  return DrawPath(pen, &p);
}

// The mode belongs to the path and the tension to the curve, so they go to different calls. The
// mode shows only where the curve crosses itself.
Status Graphics::FillClosedCurve(const Brush* brush, const Point* pts, INT count, FillMode mode, REAL tension) {
  GraphicsPath p(mode);
  if (p.AddClosedCurve(pts, count, tension) != Ok) return SetStatus(InvalidParameter);
  return FillPath(brush, &p);
}

Status Graphics::FillClosedCurve(const Brush* brush, const PointF* pts, INT count, FillMode mode, REAL tension) {
  GraphicsPath p(mode);
  if (p.AddClosedCurve(pts, count, tension) != Ok) return SetStatus(InvalidParameter);
  return FillPath(brush, &p);
}

// Turns a region in world coordinates into runs of device pixels limited to bounds_, which keeps
// even an infinite region finite. Transform() works in place, so a clone is transformed and the
// caller's region stays unchanged. An identity transform skips the copy.
SpanSet Graphics::RegionToDeviceSpans(const Region& region) const {
  if (device_.IsIdentity()) return region.GetSpans(bounds_);
  std::unique_ptr<Region> r(region.Clone());
  r->Transform(&device_);
  return r->GetSpans(bounds_);
}

// Goes round cairo and the coverage mask: the region becomes runs of whole pixels, so the
// smoothing mode has no influence on how they are formed.
Status Graphics::FillRegion(const Brush* brush, const Region* region) {
  if (brush == nullptr || region == nullptr || target_ == nullptr) return SetStatus(InvalidParameter);
  FillSpans(RegionToDeviceSpans(*region), brush);
  return Ok;
}

Status Graphics::SetClip(const Region* region, CombineMode mode) {
  if (region == nullptr) return SetStatus(InvalidParameter);
  // Going through spans would cut an infinite region to bounds_ and store that as a clip.
  // Replacing with infinity means having no clip at all, so it takes the reset route; other modes
  // still use spans.
  if (region->IsInfinite() && mode == CombineModeReplace) return ResetClip();
  SetClipSpans(RegionToDeviceSpans(*region), mode);
  return Ok;
}

// The temporary region needs to live only for this call, because SetClip() reduces it to device
// spans before returning.
Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode) {
  if (path == nullptr) return SetStatus(InvalidParameter);
  Region r(path);
  return SetClip(&r, mode);
}

// Null is caught in SetClip(), here and in ExcludeClip().
Status Graphics::IntersectClip(const Region* region) { return SetClip(region, CombineModeIntersect); }
Status Graphics::ExcludeClip(const Region* region) { return SetClip(region, CombineModeExclude); }

Status Graphics::GetClip(Region* region) const {
  if (region == nullptr) return SetStatus(InvalidParameter);
  // An unset clip_ stands for no clipping and is reported as an infinite region, not an empty one.
  if (!clip_) {
    region->MakeInfinite();
    return Ok;
  }
  // The clip's runs as disjoint rectangles, back in world coordinates.
  GraphicsPath runs;
  // Bottom and x1 are exclusive: a span from 2 to 5 becomes a rectangle 3 wide and 1 high. Rows
  // are not merged, so a plain clip 50 rows high yields 50 rectangles.
  for (int y = clip_->Top(); y < clip_->Bottom(); ++y)
    for (const Span& s : clip_->Row(y)) runs.AddRectangle(Rect(s.x0, y, s.x1 - s.x0, 1));
  Matrix inv = device_;
  if (inv.Invert() == Ok) runs.Transform(&inv);
  // Union() adds to what the region already holds, so the caller's old contents must be cleared
  // first.
  region->MakeEmpty();
  region->Union(&runs);
  return Ok;
}

// ---- Text ----

namespace {
// Bundles the arguments shared by the drawing and measuring calls. The font and format are kept as
// the pointers given, so both must outlive the request. Position and size are filled in by the
// caller.
text::Request MakeRequest(const WCHAR* s, INT length, const Font* font, const StringFormat* format) {
  text::Request r;
  // A negative length means the string is terminated; otherwise exactly that many characters are
  // read, so the buffer must hold them. With length 5, the characters a, b, terminator, c, d end
  // up as "ab" after the cut below.
  if (s != nullptr) r.text = length < 0 ? std::wstring(s) : std::wstring(s, static_cast<size_t>(length));
  // The layout stops at an embedded terminator, as the platform does.
  const size_t nul = r.text.find(L'\0');
  if (nul != std::wstring::npos) r.text.resize(nul);
  r.font = font;
  r.format = format;
  return r;
}
}  // namespace

Status Graphics::DrawString(const WCHAR* s, INT length, const Font* font, const PointF& origin, const Brush* brush) {
  return DrawString(s, length, font, origin, nullptr, brush);
}

// Follows the same route as RenderPath() with text::Render() in cairo's place: measure in world
// units, map the box to device pixels, cut it to the clip, render coverage, composite the brush.
Status Graphics::DrawString(const WCHAR* s, INT length, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush) {
  if (s == nullptr || font == nullptr || brush == nullptr || target_ == nullptr) return SetStatus(InvalidParameter);
  text::Request r = MakeRequest(s, length, font, format);
  // Marks x and y as an anchor point instead of the corner of a layout box; width and height are
  // left as they are.
  r.fromPoint = true;
  r.x = origin.X;
  r.y = origin.Y;
  text::Placed p;
  if (!text::Measure(r, &p)) return SetStatus(InvalidParameter);
  // Tested after measuring, so a request that cannot be measured is an error even when its text is
  // empty.
  if (r.text.empty()) return Ok;
  // Device box of the laid-out text, with room for overhanging glyphs.
  PointF c[4] = {PointF(static_cast<REAL>(p.x), static_cast<REAL>(p.y)),
                 PointF(static_cast<REAL>(p.x + p.width), static_cast<REAL>(p.y)),
                 PointF(static_cast<REAL>(p.x), static_cast<REAL>(p.y + p.height)),
                 PointF(static_cast<REAL>(p.x + p.width), static_cast<REAL>(p.y + p.height))};
  device_.TransformPoints(c, 4);
  // With a pixel size of 20 the margin is 12 device pixels on each side.
  const double margin = font->PixelSize() / 2 + 2;
  double x0 = c[0].X, x1 = c[0].X, y0 = c[0].Y, y1 = c[0].Y;
  // All four corners are needed because rotation can make any of them the extreme one: a box of
  // 100 by 20 turned by 90 degrees covers 20 by 100.
  for (const auto& q : c) {
    x0 = std::min<double>(x0, q.X);
    x1 = std::max<double>(x1, q.X);
    y0 = std::min<double>(y0, q.Y);
    y1 = std::max<double>(y1, q.Y);
  }
  const Rect box(static_cast<int>(std::floor(x0 - margin)), static_cast<int>(std::floor(y0 - margin)),
                 static_cast<int>(std::ceil(x1 - x0 + 2 * margin)), static_cast<int>(std::ceil(y1 - y0 + 2 * margin)));
  Rect area;
  if (!Rect::Intersect(area, box, deviceClip_->GetBounds())) return Ok;
  std::vector<unsigned char> cov;
  int stride = 0;
  // Only the two single-bit hints turn smoothing off; the default hint and the remaining ones give
  // grey coverage.
  const bool aa = !(textHint_ == TextRenderingHintSingleBitPerPixel || textHint_ == TextRenderingHintSingleBitPerPixelGridFit);
  if (!text::Render(r, device_.Elements(), 0.5 - PixelOffset(), aa, area.X, area.Y, area.Width, area.Height, cov, stride))
    return SetStatus(GenericError);
  CompositeMask(cov.data(), stride, area.X, area.Y, area.Width, area.Height, brush);
  return Ok;
}

// Lays the text out inside a rectangle instead of from a point; the box's size goes into the
// request, so alignment and wrapping can use it.
Status Graphics::DrawString(const WCHAR* s, INT length, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush) {
  if (s == nullptr || font == nullptr || brush == nullptr || target_ == nullptr) return SetStatus(InvalidParameter);
  text::Request r = MakeRequest(s, length, font, format);
  r.x = layout.X;
  r.y = layout.Y;
  r.width = layout.Width;
  r.height = layout.Height;
  text::Placed p;
  if (!text::Measure(r, &p)) return SetStatus(InvalidParameter);
  if (r.text.empty()) return Ok;
  // Wrapped text may run below the box when it is not clipped: cover the larger of the two.
  double bx0 = std::min<double>(p.x, layout.X), by0 = std::min<double>(p.y, layout.Y);
  // If the layout is 20 high at y = 0 and the wrapped text measures 60, by1 becomes 60. If the
  // text is shorter than the box, the layout's edge wins.
  double bx1 = std::max<double>(p.x + p.width, layout.X + layout.Width);
  double by1 = std::max<double>(p.y + p.height, layout.Y + layout.Height);
  PointF c[4] = {PointF(static_cast<REAL>(bx0), static_cast<REAL>(by0)), PointF(static_cast<REAL>(bx1), static_cast<REAL>(by0)),
                 PointF(static_cast<REAL>(bx0), static_cast<REAL>(by1)), PointF(static_cast<REAL>(bx1), static_cast<REAL>(by1))};
  // From here the steps are the same as in the point overload, so a change to margin, clipping or
  // rendering belongs in both.
  device_.TransformPoints(c, 4);
  const double margin = font->PixelSize() / 2 + 2;
  double x0 = c[0].X, x1 = c[0].X, y0 = c[0].Y, y1 = c[0].Y;
  for (const auto& q : c) {
    x0 = std::min<double>(x0, q.X);
    x1 = std::max<double>(x1, q.X);
    y0 = std::min<double>(y0, q.Y);
    y1 = std::max<double>(y1, q.Y);
  }
  const Rect box(static_cast<int>(std::floor(x0 - margin)), static_cast<int>(std::floor(y0 - margin)),
                 static_cast<int>(std::ceil(x1 - x0 + 2 * margin)), static_cast<int>(std::ceil(y1 - y0 + 2 * margin)));
  Rect area;
  if (!Rect::Intersect(area, box, deviceClip_->GetBounds())) return Ok;
  std::vector<unsigned char> cov;
  int stride = 0;
  const bool aa = !(textHint_ == TextRenderingHintSingleBitPerPixel || textHint_ == TextRenderingHintSingleBitPerPixelGridFit);
  if (!text::Render(r, device_.Elements(), 0.5 - PixelOffset(), aa, area.X, area.Y, area.Width, area.Height, cov, stride))
    return SetStatus(GenericError);
  CompositeMask(cov.data(), stride, area.X, area.Y, area.Width, area.Height, brush);
  return Ok;
}

// Reports the laid-out box in world units; the device transform is not applied and no target is
// needed. The outputs are written only after measuring succeeds, and fitted and lines may be null.
Status Graphics::MeasureString(const WCHAR* s, INT length, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* box, INT* fitted, INT* lines) const {
  if (s == nullptr || font == nullptr || box == nullptr) return SetStatus(InvalidParameter);
  text::Request r = MakeRequest(s, length, font, format);
  r.x = layout.X;
  r.y = layout.Y;
  r.width = layout.Width;
  r.height = layout.Height;
  text::Placed p;
  if (!text::Measure(r, &p)) return SetStatus(InvalidParameter);
  *box = RectF(static_cast<REAL>(p.x), static_cast<REAL>(p.y), static_cast<REAL>(p.width), static_cast<REAL>(p.height));
  if (fitted) *fitted = p.codepoints;
  if (lines) *lines = p.lines;
  return Ok;
}

Status Graphics::MeasureString(const WCHAR* s, INT length, const Font* font, const RectF& layout, RectF* box) const {
  return MeasureString(s, length, font, layout, nullptr, box);
}

// Measures with the same fromPoint request that the point form of DrawString() builds, so box and
// drawing agree.
Status Graphics::MeasureString(const WCHAR* s, INT length, const Font* font, const PointF& origin,
                               const StringFormat* format, RectF* box) const {
  if (s == nullptr || font == nullptr || box == nullptr) return SetStatus(InvalidParameter);
  text::Request r = MakeRequest(s, length, font, format);
  r.fromPoint = true;
  r.x = origin.X;
  r.y = origin.Y;
  text::Placed p;
  if (!text::Measure(r, &p)) return SetStatus(InvalidParameter);
  *box = RectF(static_cast<REAL>(p.x), static_cast<REAL>(p.y), static_cast<REAL>(p.width), static_cast<REAL>(p.height));
  return Ok;
}

Status Graphics::MeasureString(const WCHAR* s, INT length, const Font* font, const PointF& origin, RectF* box) const {
  return MeasureString(s, length, font, origin, nullptr, box);
}

// Lays the text out at the origin and returns only the extent. If alignment puts the box at x = 30
// with a width of 40, the caller gets 40 and the offset is dropped. The other pointers are checked
// by the call below, and size stays unchanged on failure.
Status Graphics::MeasureString(const WCHAR* s, INT length, const Font* font, const SizeF& layout,
                               const StringFormat* format, SizeF* size, INT* fitted, INT* lines) const {
  if (size == nullptr) return SetStatus(InvalidParameter);
  RectF box;
  const Status st = MeasureString(s, length, font, RectF(0, 0, layout.Width, layout.Height), format, &box, fitted, lines);
  if (st == Ok) *size = SizeF(box.Width, box.Height);
  return st;
}

}  // namespace Gdiplus
