/*
 * Draws images, fills and coverage masks into the 32-bit pixels of a target bitmap. Two derived
 * values steer all drawing: device_, the world transform followed by the shift to the origin, and
 * deviceClip_, the target bounds cut by the optional user clip. Whatever changes world_ must call
 * UpdateDevice afterwards, and whatever changes clip_ must call UpdateClip, or drawing goes on
 * with old values. The DrawImage overloads narrow down to DrawImageMapped, which builds an inverse
 * mapping from target to source; fills become spans for FillSpans. Failures are returned and also
 * kept for GetLastStatus.
 */
#include "platform/gdiplus/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdiplus/Compositing.h"
#include "platform/gdiplus/ImageDraw.h"

namespace Gdiplus {
namespace {

// Shared by the whole process. While it is null, ResolveDeviceTarget fails and a Graphics made
// from a device context has no target.
DeviceTargetResolver g_resolver = nullptr;

std::uint32_t Pack(const Color& c) {
  // Alpha is cast before its shift, since 255 << 24 does not fit a signed int.
  return c.GetB() | (c.GetG() << 8) | (c.GetR() << 16) | (static_cast<std::uint32_t>(c.GetA()) << 24);
}

std::uint32_t PackArgb(ARGB v) {
  // ARGB values and our packed pixels share the layout (B lowest, A highest).
  return v;
}

}  // namespace

void SetDeviceTargetResolver(DeviceTargetResolver resolver) { g_resolver = resolver; }

bool ResolveDeviceTarget(HDC hdc, DeviceTarget* target) {
  // The order of the tests matters: target is checked before the resolver fills it and before its
  // bitmap is read. A resolver that returns true but leaves the bitmap null counts as a failure,
  // so the constructor can use the bitmap without a test.
  return g_resolver != nullptr && target != nullptr && g_resolver(hdc, target) && target->bitmap != nullptr;
}

Graphics::Graphics(Image* image) {
  // The cast gives null both for a null image and for an image that is not a Bitmap. Init runs
  // even then, because deviceClip_ must exist: IsClipEmpty and others dereference it without a
  // test.
  auto* bitmap = dynamic_cast<Bitmap*>(image);
  if (bitmap == nullptr) {
    Init(nullptr, Point(), Rect());
    SetStatus(InvalidParameter);
    return;
  }
  // Only the pointer is kept and the destructor releases nothing, so the bitmap must outlive this
  // object.
  Init(bitmap, Point(), Rect(0, 0, static_cast<INT>(bitmap->GetWidth()), static_cast<INT>(bitmap->GetHeight())));
}

Graphics::Graphics(HDC hdc) {
  DeviceTarget t;
  if (!ResolveDeviceTarget(hdc, &t)) {
    Init(nullptr, Point(), Rect());
    SetStatus(InvalidParameter);
    return;
  }
  Rect whole(0, 0, static_cast<INT>(t.bitmap->GetWidth()), static_cast<INT>(t.bitmap->GetHeight()));
  // Drawing writes wherever the clip allows, so the resolver's rectangle is cut to the bitmap
  // here: a clip of (-5, 0, 50, 50) on a 40 by 40 bitmap becomes (0, 0, 40, 40).
  Rect::Intersect(whole, whole, t.clip);
  Init(t.bitmap, t.origin, whole);
}

Graphics::~Graphics() = default;

// Fields first, derived values second: UpdateDevice reads origin_ and UpdateClip reads bounds_.
void Graphics::Init(Bitmap* target, Point origin, Rect bounds) {
  target_ = target;
  origin_ = origin;
  bounds_ = bounds;
  UpdateDevice();
  UpdateClip();
}

void Graphics::UpdateDevice() {
  device_ = world_;
  // Appended, so the origin is added after the world transform and is not scaled by it: with a
  // scale of 2 and an origin at x = 10, world x = 3 lands on 2 * 3 + 10 = 16.
  device_.Translate(static_cast<REAL>(origin_.X), static_cast<REAL>(origin_.Y), MatrixOrderAppend);
}

void Graphics::UpdateClip() {
  SpanSet b = SpanSet::FromRect(bounds_);
  // A null clip_ means no user clip, which differs from an empty set, where nothing can be drawn.
  deviceClip_ = std::make_shared<const SpanSet>(clip_ ? SpanSet::Combine(b, *clip_, CombineModeIntersect) : b);
}

Status Graphics::SetStatus(Status s) const {
  // Successful calls don't come through here, so an earlier failure stays recorded until
  // GetLastStatus reads it.
  lastStatus_ = s;
  return s;
}

Status Graphics::GetLastStatus() const {
  Status s = lastStatus_;
  // Reading clears the record; a second call returns Ok unless something failed in between.
  lastStatus_ = Ok;
  return s;
}

double Graphics::PixelOffset() const {
  return (pixelOffset_ == PixelOffsetModeHalf || pixelOffset_ == PixelOffsetModeHighQuality) ? 0.5 : 0.0;
}

// Overwrites the pixels inside the clip whatever the compositing mode, so clearing with a
// transparent colour erases them.
Status Graphics::Clear(const Color& color) {
  if (target_ == nullptr) return SetStatus(InvalidParameter);
  std::uint32_t px = Pack(color);
  // A format without alpha keeps 255 in the fourth byte, so that later blending sees an opaque
  // destination.
  if (target_->IsOpaqueFormat()) px |= 0xFF000000u;
  BYTE* base = target_->PixelBytes();
  const int w = static_cast<int>(target_->GetWidth());
  const SpanSet& clip = *deviceClip_;
  for (int y = clip.Top(); y < clip.Bottom(); ++y)
    for (const Span& s : clip.Row(y)) {
      // Rows are packed at four bytes per pixel without padding. The offset is computed in size_t
      // to keep large bitmaps from overflowing int.
      auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<size_t>(y) * w * 4);
      std::fill(row + s.x0, row + s.x1, px);
    }
  return Ok;
}

// ---- Images ----

Status Graphics::DrawImageMapped(Image* image, double sx, double sy, double sw, double sh, const PointF* dst) {
  // dst holds three corners of the target parallelogram: upper left, upper right and lower left;
  // the fourth follows from them.
  if (image == nullptr || dst == nullptr) return SetStatus(InvalidParameter);
  if (target_ == nullptr) return SetStatus(InvalidParameter);
  const int iw = static_cast<int>(image->GetWidth()), ih = static_cast<int>(image->GetHeight());
  if (iw <= 0 || ih <= 0) return SetStatus(InvalidParameter);
  if (image->locked_ || target_->locked_) return SetStatus(WrongState);
  // An empty source rectangle draws nothing, and leaving here keeps the divisions by sw and sh
  // below defined.
  if (sw == 0 || sh == 0) return Ok;
  // Source -> target pixels: (u, v) -> P0 + (u - sx) / sw * (P1 - P0) + (v - sy) / sh * (P2 - P0), then the transform.
  PointF p[3] = {dst[0], dst[1], dst[2]};
  double px[3], py[3];
  for (int i = 0; i < 3; ++i) device_.Apply(p[i].X, p[i].Y, px[i], py[i]);
  const double a = (px[1] - px[0]) / sw, b = (py[1] - py[0]) / sw;  // d(target)/du
  const double c = (px[2] - px[0]) / sh, d = (py[2] - py[0]) / sh;  // d(target)/dv
  const double det = a * d - b * c;
  // A zero determinant means the corners lie on one line, so there is no area to fill and no
  // inverse. The finite test also stops infinite or NaN coordinates.
  if (det == 0 || !std::isfinite(det)) return Ok;
  const double e = px[0] - a * sx - c * sy, f = py[0] - b * sx - d * sy;
  draw::ImageMapping m;
  // Inverse, written so that whole-number maps stay exact.
  if (b == 0 && c == 0) {
    // Upright images, scaled or mirrored: each source axis depends on one target axis. Drawing 100
    // source pixels across 200 gives a = 2 and ux = 0.5, half a source pixel per target pixel.
    m.ux = 1 / a;
    m.uy = 0;
    m.vx = 0;
    m.vy = 1 / d;
    m.u0 = a == 1 ? -e : -e / a;
    m.v0 = d == 1 ? -f : -f / d;
  } else if (a == 0 && d == 0) {
    // Quarter turns: target x depends only on v and target y only on u, so the axes swap and no
    // cross terms bring in rounding.
    m.ux = 0;
    m.uy = 1 / b;
    m.vx = 1 / c;
    m.vy = 0;
    m.u0 = -f / b;
    m.v0 = -e / c;
  } else {
    // The general case inverts the 2 by 2 matrix through its determinant, then chooses u0 and v0
    // so that the target point (e, f) maps back to source (0, 0).
    m.ux = d / det;
    m.uy = -c / det;
    m.vx = -b / det;
    m.vy = a / det;
    m.u0 = -(e * m.ux + f * m.uy);
    m.v0 = -(e * m.vx + f * m.vy);
  }
  const double off = PixelOffset();
  // For an upright image at its own size the two shifts cancel, 0.5 * 1 - 0.5 = 0. At double size
  // ux is 0.5, and u0 moves by 0.25 - 0.5 = -0.25.
  if (off != 0) {
    // Pixel centres at +0.5 in target space and source samples at +0.5 in source space.
    m.u0 += off * (m.ux + m.uy) - off;
    m.v0 += off * (m.vx + m.vy) - off;
  }
  // Source rectangle inside the image; negative sizes mirror.
  double su0 = std::min(sx, sx + sw), su1 = std::max(sx, sx + sw);
  double sv0 = std::min(sy, sy + sh), sv1 = std::max(sy, sy + sh);
  // The limits move by the same half pixel as the sample positions; otherwise the source rectangle
  // would be cut half a pixel off.
  if (off != 0) {
    su0 -= off;
    su1 -= off;
    sv0 -= off;
    sv1 -= off;
  }
  m.su0 = std::max(su0, -off);
  m.su1 = std::min(su1, iw - off);
  m.sv0 = std::max(sv0, -off);
  m.sv1 = std::min(sv1, ih - off);
  // The whole source pixels that the rectangle touches, kept inside the image. With sx = 2.5, sw =
  // 3 and a width of 10 they run from floor(2.5) = 2 to ceil(5.5) - 1 = 5. The last index is
  // clamped against the first, so the range never turns round.
  m.clampX0 = std::clamp(static_cast<int>(std::floor(std::min(sx, sx + sw))), 0, iw - 1);
  m.clampX1 = std::clamp(static_cast<int>(std::ceil(std::max(sx, sx + sw))) - 1, m.clampX0, iw - 1);
  m.clampY0 = std::clamp(static_cast<int>(std::floor(std::min(sy, sy + sh))), 0, ih - 1);
  m.clampY1 = std::clamp(static_cast<int>(std::ceil(std::max(sy, sy + sh))) - 1, m.clampY0, ih - 1);
  draw::Surface surface{target_->PixelBytes(), static_cast<int>(target_->GetWidth()),
                        static_cast<int>(target_->GetHeight()), target_->IsOpaqueFormat()};
  draw::Source source{image->PixelBytes(), iw, ih};
  const bool nearest = interpolation_ == InterpolationModeNearestNeighbor;
  if (image == target_) {
    // Drawing a bitmap onto itself reads a snapshot.
    std::vector<BYTE> copy(image->pixels_);
    source.pixels = copy.data();
    draw::DrawMapped(surface, *deviceClip_, source, m, !nearest, compositing_ == CompositingModeSourceCopy);
    return Ok;
  }
  draw::DrawMapped(surface, *deviceClip_, source, m, !nearest, compositing_ == CompositingModeSourceCopy);
  return Ok;
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
  return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y) {
  if (image == nullptr) return SetStatus(InvalidParameter);
  // The natural size is one world unit per image pixel; the transform may still scale it.
  const REAL w = static_cast<REAL>(image->GetWidth()), h = static_cast<REAL>(image->GetHeight());
  return DrawImage(image, RectF(x, y, w, h));
}

Status Graphics::DrawImage(Image* image, const Point& p) { return DrawImage(image, p.X, p.Y); }
Status Graphics::DrawImage(Image* image, const PointF& p) { return DrawImage(image, p.X, p.Y); }

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
  return DrawImage(image, RectF(Rect(x, y, width, height)));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height) {
  return DrawImage(image, RectF(x, y, width, height));
}

Status Graphics::DrawImage(Image* image, const Rect& rect) { return DrawImage(image, RectF(rect)); }

Status Graphics::DrawImage(Image* image, const RectF& rect) {
  if (image == nullptr) return SetStatus(InvalidParameter);
  return DrawImage(image, rect, 0, 0, static_cast<REAL>(image->GetWidth()), static_cast<REAL>(image->GetHeight()),
                   UnitPixel);
}

Status Graphics::DrawImage(Image* image, const Point* pts, INT count) {
  // Four points are told apart as a known but unsupported form, NotImplemented; a null array or
  // another count is InvalidParameter.
  if (pts == nullptr || count != 3) return SetStatus(pts == nullptr || count != 4 ? InvalidParameter : NotImplemented);
  PointF f[3] = {PointF(pts[0]), PointF(pts[1]), PointF(pts[2])};
  return DrawImage(image, f, 3);
}

Status Graphics::DrawImage(Image* image, const PointF* pts, INT count) {
  // Tested here because the image size is read before the next overload could check the pointer.
  if (image == nullptr) return SetStatus(InvalidParameter);
  return DrawImage(image, pts, count, 0, 0, static_cast<REAL>(image->GetWidth()),
                   static_cast<REAL>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit unit) {
  return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(srcx), static_cast<REAL>(srcy),
                   static_cast<REAL>(srcwidth), static_cast<REAL>(srcheight), unit);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                           Unit unit) {
  // The target takes its size from the source rectangle, so only the transform can scale the
  // image.
  return DrawImage(image, RectF(x, y, srcwidth, srcheight), srcx, srcy, srcwidth, srcheight, unit);
}

Status Graphics::DrawImage(Image* image, const Rect& r, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit unit,
                           const ImageAttributes* attributes, DrawImageAbort callback, void* data) {
  return DrawImage(image, RectF(r), static_cast<REAL>(srcx), static_cast<REAL>(srcy), static_cast<REAL>(srcwidth),
                   static_cast<REAL>(srcheight), unit, attributes, callback, data);
}

Status Graphics::DrawImage(Image* image, const RectF& r, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight, Unit unit,
                           const ImageAttributes*, DrawImageAbort, void*) {
  if (image == nullptr || image->GetWidth() == 0 || image->GetHeight() == 0) return SetStatus(InvalidParameter);
  if (unit != UnitPixel) return SetStatus(NotImplemented);
  // The rectangle becomes its three corners. A negative width puts the second corner left of the
  // first, and the image comes out mirrored.
  PointF p[3] = {PointF(r.X, r.Y), PointF(r.X + r.Width, r.Y), PointF(r.X, r.Y + r.Height)};
  if (r.Width == 0 || r.Height == 0) return Ok;
  return DrawImageMapped(image, srcx, srcy, srcwidth, srcheight, p);
}

Status Graphics::DrawImage(Image* image, const RectF& destRect, const RectF& src, Unit unit,
                           const ImageAttributes* attributes) {
  return DrawImage(image, destRect, src.X, src.Y, src.Width, src.Height, unit, attributes);
}

Status Graphics::DrawImage(Image* image, const Point* pts, INT count, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                           Unit unit, const ImageAttributes* attributes, DrawImageAbort callback, void* data) {
  if (pts == nullptr || count != 3) return SetStatus(InvalidParameter);
  PointF f[3] = {PointF(pts[0]), PointF(pts[1]), PointF(pts[2])};
  return DrawImage(image, f, 3, static_cast<REAL>(srcx), static_cast<REAL>(srcy), static_cast<REAL>(srcwidth),
                   static_cast<REAL>(srcheight), unit, attributes, callback, data);
}

Status Graphics::DrawImage(Image* image, const PointF* pts, INT count, REAL srcx, REAL srcy, REAL srcwidth,
                           REAL srcheight, Unit unit, const ImageAttributes*, DrawImageAbort, void*) {
  if (pts == nullptr || count != 3) return SetStatus(InvalidParameter);
  if (unit != UnitPixel) return SetStatus(NotImplemented);
  // A null image needs no test here, since DrawImageMapped makes it.
  return DrawImageMapped(image, srcx, srcy, srcwidth, srcheight, pts);
}

// ---- Filling ----

void Graphics::FillSpans(const SpanSet& spans, const Brush* brush) {
  if (target_ == nullptr || brush == nullptr) return;
  // Everything written below stays inside the bitmap because of this intersection; the loops do no
  // bounds checks of their own.
  const SpanSet clipped = SpanSet::Combine(spans, *deviceClip_, CombineModeIntersect);
  BYTE* base = target_->PixelBytes();
  const int w = static_cast<int>(target_->GetWidth());
  const bool copy = compositing_ == CompositingModeSourceCopy;
  const bool opaque = target_->IsOpaqueFormat();
  // The type tag decides the static_cast. A brush that is neither solid nor a linear gradient
  // draws nothing.
  const auto* solid = brush->GetType() == BrushTypeSolidColor ? static_cast<const SolidBrush*>(brush) : nullptr;
  const auto* gradient =
      brush->GetType() == BrushTypeLinearGradient ? static_cast<const LinearGradientBrush*>(brush) : nullptr;
  if (solid == nullptr && gradient == nullptr) return;
  Color sc;
  if (solid) solid->GetColor(&sc);
  const std::uint32_t solidPx = Pack(sc);
  // Gradient parameter per target pixel: t = gx * x + gy * y + g0 (through the inverse device map).
  double gx = 0, gy = 0, g0 = 0;
  // The inverse transform is folded into three coefficients, so each pixel costs two
  // multiplications instead of a matrix call. With ax = 0.01, a0 = 0 and a scale of 2, gx is 0.005
  // and pixel x = 100 gets t = 0.5.
  if (gradient) {
    double ax, ay, a0;
    gradient->Parameter(ax, ay, a0);
    Matrix inv = device_;
    // A transform that can't be inverted squeezes the plane to a line or a point, so there is
    // nothing to fill.
    if (inv.Invert() != Ok) return;
    const double* m = inv.Elements();
    const double off = PixelOffset();
    gx = ax * m[0] + ay * m[1];
    gy = ax * m[2] + ay * m[3];
    // With the half-pixel offset the colour is taken at the pixel's centre, not its corner.
    g0 = ax * m[4] + ay * m[5] + a0 + off * (gx + gy);
  }
  for (int y = clipped.Top(); y < clipped.Bottom(); ++y)
    for (const Span& s : clipped.Row(y)) {
      BYTE* row = base + static_cast<size_t>(y) * w * 4;
      for (int x = s.x0; x < s.x1; ++x) {
        std::uint32_t px = solid ? solidPx : PackArgb(gradient->ColorAtParameter(gx * x + gy * y + g0));
        if (copy) {
          if (opaque) px |= 0xFF000000u;
          std::memcpy(row + x * 4, &px, 4);
        } else {
          compositing::BlendOver(row + x * 4, px);
        }
      }
    }
}

void Graphics::CompositeMask(const BYTE* mask, int maskStride, int mx, int my, int mw, int mh, const Brush* brush) {
  // The mask holds one coverage byte per pixel, mw by mh of them, and its upper left corner lies
  // on target pixel (mx, my).
  if (target_ == nullptr || brush == nullptr || mask == nullptr) return;
  const auto* solid = brush->GetType() == BrushTypeSolidColor ? static_cast<const SolidBrush*>(brush) : nullptr;
  const auto* gradient =
      brush->GetType() == BrushTypeLinearGradient ? static_cast<const LinearGradientBrush*>(brush) : nullptr;
  if (solid == nullptr && gradient == nullptr) return;
  Color sc;
  if (solid) solid->GetColor(&sc);
  double gx = 0, gy = 0, g0 = 0;
  if (gradient) {
    double ax, ay, a0;
    gradient->Parameter(ax, ay, a0);
    Matrix inv = device_;
    if (inv.Invert() != Ok) return;
    const double* m = inv.Elements();
    gx = ax * m[0] + ay * m[1];
    gy = ax * m[2] + ay * m[3];
    g0 = ax * m[4] + ay * m[5] + a0 + PixelOffset() * (gx + gy);
  }
  BYTE* base = target_->PixelBytes();
  const int w = static_cast<int>(target_->GetWidth());
  const bool copy = compositing_ == CompositingModeSourceCopy;
  const bool opaque = target_->IsOpaqueFormat();
  const SpanSet& clip = *deviceClip_;
  // Rows outside the mask or the clip are left out before any pointer is formed for them.
  for (int y = std::max(my, clip.Top()); y < std::min(my + mh, clip.Bottom()); ++y) {
    // Shifted by mx so that the mask can be indexed with the target's own x.
    const BYTE* mrow = mask + static_cast<size_t>(y - my) * maskStride - mx;
    BYTE* row = base + static_cast<size_t>(y) * w * 4;
    clip.ForEachRun(y, mx, mx + mw, [&](int x0, int x1) {
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t cov = mrow[x];
        // Uncovered pixels stay as they are, in copy mode too; otherwise the mask's whole box
        // would be overwritten.
        if (cov == 0) continue;
        std::uint32_t px = solid ? Pack(sc) : PackArgb(gradient->ColorAtParameter(gx * x + gy * y + g0));
        // Coverage scales the brush's alpha, rounded: alpha 128 at coverage 128 gives (16384 +
        // 127) / 255 = 64, and coverage 255 leaves alpha unchanged.
        const std::uint32_t a = ((px >> 24) * cov + 127) / 255;
        px = (px & 0x00FFFFFFu) | (a << 24);
        if (copy) {
          if (opaque) px |= 0xFF000000u;
          std::memcpy(row + x * 4, &px, 4);
        } else {
          compositing::BlendOver(row + x * 4, px);
        }
      }
    });
  }
}

SpanSet Graphics::WorldRectToSpans(const RectF& r) const {
  // Axis-aligned in target pixels: pixels whose centres fall inside (left/top in, right/bottom out).
  // Under a rotation the rectangle's bounds are used (rotated fills go through paths).
  double xs[4], ys[4];
  const double cx[4] = {r.X, r.X + r.Width, r.X, r.X + r.Width};
  const double cy[4] = {r.Y, r.Y, r.Y + r.Height, r.Y + r.Height};
  for (int i = 0; i < 4; ++i) device_.Apply(cx[i], cy[i], xs[i], ys[i]);
  const double off = PixelOffset();
  const double x0 = *std::min_element(xs, xs + 4) - off, x1 = *std::max_element(xs, xs + 4) - off;
  const double y0 = *std::min_element(ys, ys + 4) - off, y1 = *std::max_element(ys, ys + 4) - off;
  // Converting a double outside the int range is undefined, so the value is limited first. The
  // limit also keeps the differences rr - l and b - t within int.
  auto clampi = [](double v) { return static_cast<int>(std::clamp(v, -1e8, 1e8)); };
  // Rounding up both edges gives a half-open pixel range, so rectangles that share an edge neither
  // overlap nor leave a gap. Edges 0.4 and 2.6 cover pixels 1 and 2 without the offset, and 0 to 2
  // with it. The small 1e-7 keeps an edge that arithmetic error pushed just past a whole number
  // from losing a pixel.
  const int l = clampi(std::ceil(x0 - 1e-7)), t = clampi(std::ceil(y0 - 1e-7));
  const int rr = clampi(std::ceil(x1 - 1e-7)), b = clampi(std::ceil(y1 - 1e-7));
  return SpanSet::FromRect(Rect(l, t, rr - l, b - t));
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
  return FillRectangle(brush, RectF(Rect(x, y, width, height)));
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
  return FillRectangle(brush, RectF(x, y, width, height));
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect) { return FillRectangle(brush, RectF(rect)); }

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect) {
  if (brush == nullptr || target_ == nullptr) return SetStatus(InvalidParameter);
  RectF r = rect;
  // A negative size is turned into the same area with a positive one: X = 10 with Width = -4
  // becomes X = 6 with Width = 4.
  if (r.Width < 0) { r.X += r.Width; r.Width = -r.Width; }
  if (r.Height < 0) { r.Y += r.Height; r.Height = -r.Height; }
  const double* m = device_.Elements();
  // Either off-diagonal element is nonzero under rotation or shear, quarter turns included, and
  // then the corner bounds would cover too much.
  if (m[1] != 0 || m[2] != 0) {
    // Turned or sheared: the rectangle is a polygon.
    GraphicsPath p;
    p.AddRectangle(r);
    return FillPath(brush, &p);
  }
  FillSpans(WorldRectToSpans(r), brush);
  return Ok;
}

Status Graphics::FillRectangles(const Brush* brush, const Rect* rects, INT count) {
  if (rects == nullptr || count < 0) return SetStatus(InvalidParameter);
  for (INT i = 0; i < count; ++i) FillRectangle(brush, rects[i]);
  return Ok;
}

Status Graphics::FillRectangles(const Brush* brush, const RectF* rects, INT count) {
  if (rects == nullptr || count < 0) return SetStatus(InvalidParameter);
  for (INT i = 0; i < count; ++i) FillRectangle(brush, rects[i]);
  return Ok;
}

// ---- Modes ----

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  // An invalid mode leaves the previous one in force.
  if (mode == InterpolationModeInvalid) return SetStatus(InvalidParameter);
  // Every mode other than nearest neighbour samples bilinearly.
  interpolation_ = mode;
  return Ok;
}

Status Graphics::SetCompositingMode(CompositingMode mode) {
  compositing_ = mode;
  return Ok;
}

Status Graphics::SetCompositingQuality(CompositingQuality quality) {
  compositingQuality_ = quality;
  return Ok;
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  if (mode == SmoothingModeInvalid) return SetStatus(InvalidParameter);
  smoothing_ = mode;
  return Ok;
}

Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode) {
  if (mode == PixelOffsetModeInvalid) return SetStatus(InvalidParameter);
  pixelOffset_ = mode;
  return Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
  textHint_ = hint;
  return Ok;
}

Status Graphics::SetPageUnit(Unit unit) {
  // Nothing is stored: both accepted units mean one unit per pixel, so no page scale enters
  // device_.
  return unit == UnitPixel || unit == UnitDisplay ? Ok : SetStatus(NotImplemented);
}

// ---- Transform ----

Status Graphics::SetTransform(const Matrix* matrix) {
  if (matrix == nullptr) return SetStatus(InvalidParameter);
  // The matrix is copied, so later changes to the caller's object have no effect here.
  world_ = *matrix;
  UpdateDevice();
  return Ok;
}

// Gives back the world transform alone; the origin of a device context is not part of it.
Status Graphics::GetTransform(Matrix* matrix) const {
  if (matrix == nullptr) return SetStatus(InvalidParameter);
  *matrix = world_;
  return Ok;
}

Status Graphics::ResetTransform() {
  world_.Reset();
  UpdateDevice();
  return Ok;
}

Status Graphics::MultiplyTransform(const Matrix* matrix, MatrixOrder order) {
  if (matrix == nullptr) return SetStatus(InvalidParameter);
  world_.Multiply(matrix, order);
  UpdateDevice();
  return Ok;
}

Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
  world_.Translate(dx, dy, order);
  UpdateDevice();
  return Ok;
}

Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
  world_.Scale(sx, sy, order);
  UpdateDevice();
  return Ok;
}

Status Graphics::RotateTransform(REAL angle, MatrixOrder order) {
  world_.Rotate(angle, order);
  UpdateDevice();
  return Ok;
}

// ---- Clip ----

void Graphics::SetClipSpans(const SpanSet& spans, CombineMode mode) {
  if (mode == CombineModeReplace) {
    // The new set isn't cut to the bounds here, as UpdateClip does that for every mode.
    clip_ = std::make_shared<const SpanSet>(spans);
  } else {
    // Without a user clip the whole target is the starting area, which gives Exclude something to
    // cut from. The result is a new set, so states saved earlier keep the old one.
    const SpanSet current = clip_ ? *clip_ : SpanSet::FromRect(bounds_);
    clip_ = std::make_shared<const SpanSet>(SpanSet::Combine(current, spans, mode));
  }
  UpdateClip();
}

Status Graphics::SetClip(const Rect& rect, CombineMode mode) { return SetClip(RectF(rect), mode); }

Status Graphics::SetClip(const RectF& rect, CombineMode mode) {
  // The rectangle is turned into target pixels with the transform of this moment; changing the
  // transform later does not move the clip.
  SetClipSpans(WorldRectToSpans(rect), mode);
  return Ok;
}

Status Graphics::SetClip(const Graphics* g, CombineMode mode) {
  if (g == nullptr) return SetStatus(InvalidParameter);
  // The other object's clip is taken in its target pixels, without converting between the two
  // origins or transforms.
  SetClipSpans(g->clip_ ? *g->clip_ : SpanSet::FromRect(g->bounds_), mode);
  return Ok;
}

Status Graphics::IntersectClip(const Rect& rect) { return SetClip(rect, CombineModeIntersect); }
Status Graphics::IntersectClip(const RectF& rect) { return SetClip(rect, CombineModeIntersect); }
Status Graphics::ExcludeClip(const Rect& rect) { return SetClip(rect, CombineModeExclude); }
Status Graphics::ExcludeClip(const RectF& rect) { return SetClip(rect, CombineModeExclude); }

Status Graphics::ResetClip() {
  clip_.reset();
  UpdateClip();
  return Ok;
}

Status Graphics::GetClipBounds(Rect* rect) const {
  if (rect == nullptr) return SetStatus(InvalidParameter);
  RectF f;
  GetClipBounds(&f);
  *rect = Rect(static_cast<INT>(std::floor(f.X)), static_cast<INT>(std::floor(f.Y)), static_cast<INT>(std::ceil(f.Width)),
               static_cast<INT>(std::ceil(f.Height)));
  return Ok;
}

Status Graphics::GetClipBounds(RectF* rect) const {
  if (rect == nullptr) return SetStatus(InvalidParameter);
  // Starts from deviceClip_, so without a user clip the answer is the visible part of the target.
  const Rect b = deviceClip_->GetBounds();
  // Back into world coordinates (bounds of the transformed corners).
  Matrix inv = device_;
  // Without an inverse no world area can be given; the caller gets an empty rectangle and Ok.
  if (inv.Invert() != Ok) {
    *rect = RectF();
    return Ok;
  }
  // All four corners are needed because under a rotation any of them can become the leftmost or
  // topmost one.
  PointF c[4] = {PointF(Point(b.X, b.Y)), PointF(Point(b.GetRight(), b.Y)), PointF(Point(b.X, b.GetBottom())),
                 PointF(Point(b.GetRight(), b.GetBottom()))};
  inv.TransformPoints(c, 4);
  REAL x0 = c[0].X, x1 = c[0].X, y0 = c[0].Y, y1 = c[0].Y;
  for (const auto& p : c) {
    x0 = std::min(x0, p.X);
    x1 = std::max(x1, p.X);
    y0 = std::min(y0, p.Y);
    y1 = std::max(y1, p.Y);
  }
  *rect = RectF(x0, y0, x1 - x0, y1 - y0);
  return Ok;
}

BOOL Graphics::IsClipEmpty() const { return deviceClip_->IsEmpty(); }

BOOL Graphics::IsVisible(INT x, INT y) const {
  double dx, dy;
  device_.Apply(x, y, dx, dy);
  // Rounds to the nearest pixel. floor is used because a plain cast rounds towards zero: -0.7 +
  // 0.5 = -0.2 must give -1, not 0.
  return deviceClip_->Contains(static_cast<int>(std::floor(dx + 0.5)), static_cast<int>(std::floor(dy + 0.5)));
}

GraphicsState Graphics::Save() {
  // The clip is saved as a shared pointer, which is enough because clip sets are replaced and
  // never modified. The rising number identifies the state for Restore.
  State s{world_, clip_, interpolation_, compositing_, compositingQuality_, smoothing_, pixelOffset_, textHint_,
          nextState_++};
  saved_.push_back(s);
  return s.id;
}

Status Graphics::Restore(GraphicsState id) {
  // An unknown or already used id changes nothing and fails.
  auto it = std::find_if(saved_.begin(), saved_.end(), [&](const State& s) { return s.id == id; });
  if (it == saved_.end()) return SetStatus(InvalidParameter);
  world_ = it->world;
  clip_ = it->clip;
  interpolation_ = it->interpolation;
  compositing_ = it->compositing;
  compositingQuality_ = it->compositingQuality;
  smoothing_ = it->smoothing;
  pixelOffset_ = it->pixelOffset;
  textHint_ = it->textHint;
  // Drops this state and those saved after it: after two calls to Save, restoring the first makes
  // the second id invalid. It comes after the copying, since erasing invalidates the iterator.
  saved_.erase(it, saved_.end());
  // The saved state holds only world_ and clip_, so the two derived values have to be rebuilt from
  // them.
  UpdateDevice();
  UpdateClip();
  return Ok;
}

}  // namespace Gdiplus
