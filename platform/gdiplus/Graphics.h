// Graphics: drawing on a Bitmap (or a device context's bitmap) with our own straight-alpha
// compositing. Pixel centres lie on whole coordinates (the default pixel offset mode): drawing an
// image at (x, y) puts its pixel (0, 0) on pixel (x, y), and a destination rectangle or
// parallelogram covers the pixels whose centres fall inside it (left and top edges included).
#pragma once
#include <memory>
#include <vector>
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/DeviceTarget.h"
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/Matrix.h"
#include "platform/gdiplus/Pen.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Region.h"
#include "platform/gdiplus/Text.h"
#include "platform/gdiplus/SpanSet.h"

namespace Gdiplus {

// The DrawImage overloads take this type by pointer, so a forward declaration is enough here. Code
// that builds attributes to pass in needs the full definition as well.
class ImageAttributes;
using DrawImageAbort = BOOL (*)(void*);

// Holds one drawing context: the target, a world transform, a user clip, the drawing modes and a
// list of saved states. Two members are derived from others: device_ is world_ followed by the
// origin, and deviceClip_ is bounds_ intersected with clip_. A change to a source value therefore
// has to be followed by a refresh of its derived one, or drawing would use the old placement or
// clip.
class Graphics {
 public:
  // Explicit, like the HDC constructor, so a bare pointer or handle is not silently turned into a
  // temporary context when passed to a function that expects a Graphics.
  explicit Graphics(Image* image);
  explicit Graphics(HDC hdc);
  ~Graphics();
  // A context carries its own transform, clip and saved states, so it is passed by pointer or
  // reference and cannot be duplicated. To keep settings for later, use Save and Restore.
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // The caller owns the returned object and must delete it. A plain new does not return null, so
  // testing the pointer says nothing about whether the image was usable.
  static Graphics* FromImage(Image* image) { return new Graphics(image); }
  static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }

  Status GetLastStatus() const;
  // The body is empty and the argument is ignored, so calling this has no effect on the target.
  void Flush(int = 0) {}

  // Sets every pixel inside the clip to the colour (no blending).
  Status Clear(const Color& color);

  // ---- Images ----
  Status DrawImage(Image* image, INT x, INT y);
  // INT and REAL forms sit side by side, so the arguments must agree in type. DrawImage(image, 1,
  // 2.0f) is ambiguous, because each overload matches one argument better, and two double literals
  // are ambiguous too. Cast or use the f suffix.
  Status DrawImage(Image* image, REAL x, REAL y);
  Status DrawImage(Image* image, const Point& point);
  Status DrawImage(Image* image, const PointF& point);
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
  // The last two numbers are the destination size, so the whole image is scaled into it. Source
  // rectangles appear only in the overloads that also take a Unit.
  Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
  Status DrawImage(Image* image, const Rect& rect);
  Status DrawImage(Image* image, const RectF& rect);
  // Three points: where the image's top-left, top-right and bottom-left corners land.
  Status DrawImage(Image* image, const Point* destPoints, INT count);
  // The fourth corner is implied: top-right plus bottom-left minus top-left. Points (0,0), (10,0),
  // (4,5) put it at (14,5), which shears the image.
  Status DrawImage(Image* image, const PointF* destPoints, INT count);
  // A part of the image at its own size.
  Status DrawImage(Image* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit);
  Status DrawImage(Image* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight, Unit srcUnit);
  // A part of the image into a rectangle or a parallelogram.
  Status DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit,
                   const ImageAttributes* attributes = nullptr, DrawImageAbort callback = nullptr,
                   void* callbackData = nullptr);
  Status DrawImage(Image* image, const RectF& destRect, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                   Unit srcUnit, const ImageAttributes* attributes = nullptr, DrawImageAbort callback = nullptr,
                   void* callbackData = nullptr);
  // The only overload with attributes but no abort callback.
  Status DrawImage(Image* image, const RectF& destRect, const RectF& sourceRect, Unit srcUnit,
                   const ImageAttributes* attributes = nullptr);
  Status DrawImage(Image* image, const Point* destPoints, INT count, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                   Unit srcUnit, const ImageAttributes* attributes = nullptr, DrawImageAbort callback = nullptr,
                   void* callbackData = nullptr);
  // The three points receive the corners of the source rectangle here, not those of the whole
  // image.
  Status DrawImage(Image* image, const PointF* destPoints, INT count, REAL srcx, REAL srcy, REAL srcwidth,
                   REAL srcheight, Unit srcUnit, const ImageAttributes* attributes = nullptr,
                   DrawImageAbort callback = nullptr, void* callbackData = nullptr);

  // ---- Rectangles ----
  Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
  // With pixel centres on whole coordinates, x = 0.5 and width = 2 span 0.5 up to 2.5, which holds
  // centres 1 and 2, so two columns are filled under an identity transform.
  Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
  Status FillRectangle(const Brush* brush, const Rect& rect);
  Status FillRectangle(const Brush* brush, const RectF& rect);
  // The pointer carries no length, so the array must hold at least count rectangles. The same goes
  // for the point arrays below.
  Status FillRectangles(const Brush* brush, const Rect* rects, INT count);
  Status FillRectangles(const Brush* brush, const RectF* rects, INT count);

  // ---- Shapes (anti-aliased under SmoothingModeAntiAlias / HighQuality) ----
  Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
  Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
  // Point has INT members and so reaches the INT overload, while the PointF form below reaches the
  // REAL one. The other inline Rect and RectF helpers choose their overload in the same way.
  Status DrawLine(const Pen* pen, const Point& a, const Point& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
  Status DrawLine(const Pen* pen, const PointF& a, const PointF& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
  Status DrawLines(const Pen* pen, const Point* points, INT count);
  Status DrawLines(const Pen* pen, const PointF* points, INT count);
  Status DrawPolygon(const Pen* pen, const Point* points, INT count);
  Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
  // The mode matters where the outline overlaps itself. The centre of a five-pointed star drawn in
  // one stroke is enclosed twice: alternate mode counts 2 as even and leaves it empty, winding
  // mode sees a non-zero count and fills it.
  Status FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode = FillModeAlternate);
  Status FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode = FillModeAlternate);
  Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
  Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
  Status DrawRectangle(const Pen* pen, const Rect& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
  Status DrawRectangle(const Pen* pen, const RectF& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
  Status DrawRectangles(const Pen* pen, const Rect* rects, INT count);
  Status DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height);
  Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
  Status DrawEllipse(const Pen* pen, const Rect& r) { return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height); }
  Status DrawEllipse(const Pen* pen, const RectF& r) { return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height); }
  Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height);
  Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
  Status FillEllipse(const Brush* brush, const Rect& r) { return FillEllipse(brush, r.X, r.Y, r.Width, r.Height); }
  Status FillEllipse(const Brush* brush, const RectF& r) { return FillEllipse(brush, r.X, r.Y, r.Width, r.Height); }
  // By GDI+ convention angles are in degrees, clockwise from the positive x axis, so start 0 and
  // sweep 90 run from the rightmost point of the ellipse to its lowest.
  Status DrawArc(const Pen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
  Status DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
  Status DrawArc(const Pen* pen, const Rect& r, REAL startAngle, REAL sweepAngle) {
    return DrawArc(pen, r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
  }
  Status DrawPie(const Pen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
  Status DrawPie(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
  Status DrawPie(const Pen* pen, const Rect& r, REAL startAngle, REAL sweepAngle) {
    return DrawPie(pen, r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
  }
  Status FillPie(const Brush* brush, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
  Status FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
  Status FillPie(const Brush* brush, const Rect& r, REAL startAngle, REAL sweepAngle) {
    return FillPie(brush, r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
  }
  Status DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4);
  Status DrawCurve(const Pen* pen, const Point* points, INT count, REAL tension = 0.5f);
  // Tension controls how far the curve bends between points; 0 gives straight segments.
  Status DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension = 0.5f);
  Status DrawClosedCurve(const Pen* pen, const Point* points, INT count, REAL tension = 0.5f);
  Status DrawClosedCurve(const Pen* pen, const PointF* points, INT count, REAL tension = 0.5f);
  // The fill mode comes before the tension, so a caller who wants another tension must also name
  // the mode. A float in the mode's place does not compile.
  Status FillClosedCurve(const Brush* brush, const Point* points, INT count, FillMode mode = FillModeAlternate,
                         REAL tension = 0.5f);
  Status FillClosedCurve(const Brush* brush, const PointF* points, INT count, FillMode mode = FillModeAlternate,
                         REAL tension = 0.5f);
  Status DrawPath(const Pen* pen, const GraphicsPath* path);
  Status FillPath(const Brush* brush, const GraphicsPath* path);
  // Whole pixels only, never anti-aliased (as the platform fills regions).
  Status FillRegion(const Brush* brush, const Region* region);

  // ---- Text ----
  Status DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin, const Brush* brush);
  Status DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                    const StringFormat* format, const Brush* brush);
  Status DrawString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                    const StringFormat* format, const Brush* brush);
  // The results go out through pointers, and the last two may be left out by callers who need only
  // the box. The method is const, yet can still record a status because lastStatus_ is mutable.
  Status MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                       const StringFormat* format, RectF* boundingBox, INT* codepointsFitted = nullptr,
                       INT* linesFilled = nullptr) const;
  Status MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                       RectF* boundingBox) const;
  Status MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                       const StringFormat* format, RectF* boundingBox) const;
  Status MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                       RectF* boundingBox) const;
  // A size has no position, so this form both takes and returns only extents.
  Status MeasureString(const WCHAR* string, INT length, const Font* font, const SizeF& layoutSize,
                       const StringFormat* format, SizeF* size, INT* codepointsFitted = nullptr,
                       INT* linesFilled = nullptr) const;

  // ---- Modes ----
  Status SetInterpolationMode(InterpolationMode mode);
  InterpolationMode GetInterpolationMode() const { return interpolation_; }
  Status SetCompositingMode(CompositingMode mode);
  CompositingMode GetCompositingMode() const { return compositing_; }
  Status SetCompositingQuality(CompositingQuality quality);
  CompositingQuality GetCompositingQuality() const { return compositingQuality_; }
  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const { return smoothing_; }
  Status SetPixelOffsetMode(PixelOffsetMode mode);
  PixelOffsetMode GetPixelOffsetMode() const { return pixelOffset_; }
  Status SetTextRenderingHint(TextRenderingHint hint);
  TextRenderingHint GetTextRenderingHint() const { return textHint_; }
  Status SetPageUnit(Unit unit);
  // Constant, and neither the context nor State has a field for a page unit: world_ leads straight
  // to pixels.
  Unit GetPageUnit() const { return UnitPixel; }
  // Fixed, not read from the target. At 96 dots per inch a 12 point length is 12 * 96 / 72 = 16
  // pixels.
  REAL GetDpiX() const { return 96.0f; }
  REAL GetDpiY() const { return 96.0f; }

  // ---- World transform ----
  Status SetTransform(const Matrix* matrix);
  Status GetTransform(Matrix* matrix) const;
  // Only the world part is cleared by a reset; device_ still includes the context's origin.
  Status ResetTransform();
  // Prepend, the default, makes the new transform act on points before the existing one. Translate
  // by (10,0) and then scale by 2: x = 1 becomes 1 * 2 + 10 = 12. With append for the scale it
  // becomes (1 + 10) * 2 = 22.
  Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
  Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);

  // ---- Clip (in world coordinates; a rectangle under a rotation clips to its bounds) ----
  Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace);
  // The clip is stored in target pixels, so the transform counts at the moment of this call, and a
  // later change of transform does not carry the clip along.
  Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
  Status SetClip(const Graphics* g, CombineMode mode = CombineModeReplace);
  Status IntersectClip(const Rect& rect);
  Status IntersectClip(const RectF& rect);
  // Excluding, like intersecting, can only shrink the drawable area. Widening it again takes
  // SetClip, ResetClip or Restore.
  Status ExcludeClip(const Rect& rect);
  Status ExcludeClip(const RectF& rect);
  Status SetClip(const Region* region, CombineMode mode = CombineModeReplace);
  Status SetClip(const GraphicsPath* path, CombineMode mode = CombineModeReplace);
  Status IntersectClip(const Region* region);
  Status ExcludeClip(const Region* region);
  Status GetClip(Region* region) const;
  // Having no user clip does not mean unlimited drawing, since bounds_ still applies.
  Status ResetClip();
  Status GetClipBounds(Rect* rect) const;
  Status GetClipBounds(RectF* rect) const;
  BOOL IsClipEmpty() const;
  BOOL IsVisible(INT x, INT y) const;
  BOOL IsVisible(const Point& p) const { return IsVisible(p.X, p.Y); }

  // Returns an id that names the snapshot, to be handed back to Restore. It is not an index into
  // saved_.
  GraphicsState Save();
  Status Restore(GraphicsState state);

  // ---- For our own code (the window layer and the drawing parts of this library) ----
  Bitmap* Target() const { return target_; }
  // The pixels drawing may touch, in target pixels.
  const SpanSet& DeviceClip() const { return *deviceClip_; }
  // The origin is already included, so points mapped with this can be compared directly with
  // DeviceClip and used on Target.
  const Matrix& DeviceTransform() const { return device_; }
  // Source-over (or copy, by the compositing mode) of coverage (0..255 per pixel, row stride
  // maskStride, its top-left at target pixel (mx, my)) times the brush.
  void CompositeMask(const BYTE* mask, int maskStride, int mx, int my, int mw, int mh, const Brush* brush);
  // Fills the spans (target pixels) with the brush at full coverage.
  void FillSpans(const SpanSet& spans, const Brush* brush);

 private:
  // One saved snapshot. The derived device_ and deviceClip_ are not kept, so they have to be
  // rebuilt after a restore. A new mode added to the class needs a field here too, or it would
  // survive a Restore unchanged.
  struct State {
    Matrix world;
    // Sharing a const set makes a snapshot cost one pointer copy, and a later clip change must
    // build a new set, not edit this one.
    std::shared_ptr<const SpanSet> clip;  // null: no clip
    InterpolationMode interpolation;
    CompositingMode compositing;
    CompositingQuality compositingQuality;
    SmoothingMode smoothing;
    PixelOffsetMode pixelOffset;
    TextRenderingHint textHint;
    GraphicsState id;
  };

  // These three values have no setter and are absent from State, so Save and Restore leave them
  // alone.
  void Init(Bitmap* target, Point origin, Rect bounds);
  // Needed after a change to world_, including one made by a restore.
  void UpdateDevice();
  // Needed after a change to clip_ or bounds_, since deviceClip_ is a separate, stored set.
  void UpdateClip();
  // The spans are in target pixels already, so world shapes must be converted first, by
  // WorldRectToSpans or RegionToDeviceSpans.
  void SetClipSpans(const SpanSet& spans, CombineMode mode);
  // Under a rotation the result is larger than the shape: a 10 by 10 square turned by 45 degrees
  // has bounds about 14.1 wide and high.
  SpanSet WorldRectToSpans(const RectF& rect) const;
  double PixelOffset() const;
  // The source rectangle is in double, which holds every 32-bit INT exactly, whereas a float loses
  // whole numbers above 16777216. No count goes with dst, so the caller must supply as many points
  // as the mapping reads.
  Status DrawImageMapped(Image* image, double sx, double sy, double sw, double sh, const PointF* dst);
  // Const so that the measuring and query methods can use it as well.
  Status SetStatus(Status s) const;
  bool AntiAlias() const;
  // Renders coverage of a path (filled, or stroked with the pen) through cairo and composites it.
  Status RenderPath(const GraphicsPath& path, const Pen* pen, const Brush* brush);
  SpanSet RegionToDeviceSpans(const Region& region) const;

  Bitmap* target_ = nullptr;
  Point origin_;
  Rect bounds_;              // target pixels drawing may touch at all
  Matrix world_;             // world -> page (pixels of the context)
  Matrix device_;            // world -> target pixels (world then origin)
  // Null and an empty set are opposites: null lets drawing reach the full bounds, an empty set
  // blocks it everywhere.
  std::shared_ptr<const SpanSet> clip_;  // user clip in target pixels; null: none
  std::shared_ptr<const SpanSet> deviceClip_;  // bounds intersected with the user clip
  InterpolationMode interpolation_ = InterpolationModeBilinear;
  CompositingMode compositing_ = CompositingModeSourceOver;
  CompositingQuality compositingQuality_ = CompositingQualityDefault;
  SmoothingMode smoothing_ = SmoothingModeNone;
  PixelOffsetMode pixelOffset_ = PixelOffsetModeDefault;
  TextRenderingHint textHint_ = TextRenderingHintSystemDefault;
  std::vector<State> saved_;
  // Numbering starts at 1, so the first saved state does not get id 0.
  GraphicsState nextState_ = 1;
  // Mutable because const methods such as MeasureString also report a Status.
  mutable Status lastStatus_ = Ok;

  // GraphicsAccess can reach the private members, so check it when renaming them or changing how
  // they relate.
  friend class GraphicsAccess;
};

}  // namespace Gdiplus
