/*
 * Paints the handles of the active edit tool into a fresh transparent bitmap. DrawEditOverlay
 * picks the shape from the edit mode and the current tab, and OverlayPainter draws it with GDI+
 * straight from the caller's point lists. Outlines go down first and dots after them, except for
 * eyelids, where the marks come first because a selected point cuts its ring out of the clip.
 * Rings on hovered points depend on HandleHovered, so the bitmap is right for one pointer
 * position, zoom and display origin and has to be redrawn when they change.
 */
#include "kalyra/app/EditOverlay.h"

#include <memory>

#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/app/EditModes.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

using Gdiplus::Color;

std::vector<Gdiplus::Point> ToPoints(const POINT* points, size_t count) {
  std::vector<Gdiplus::Point> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.emplace_back(static_cast<INT>(points[i].x), static_cast<INT>(points[i].y));
  return out;
}

// Both ends count, so the last mode of a range is passed as high itself.
bool InRange(EditMode mode, EditMode low, EditMode high) { return mode >= low && mode <= high; }

bool KindIn(FeatureKind kind, std::initializer_list<FeatureKind> kinds) {
  for (FeatureKind k : kinds)
    if (k == kind) return true;
  return false;
}

// Holds references to the graphics and the input, so both must outlive it; in DrawEditOverlay all
// three live for one call.
class OverlayPainter {
 public:
  OverlayPainter(Gdiplus::Graphics& g, const EditOverlayInput& in) : g_(g), in_(in) {}

  // A closed curve needs three points to enclose anything.
  void ClosedCurve(const POINT* points, size_t count, const Gdiplus::Pen* pen) {
    if (count < 3) return;
    const auto pts = ToPoints(points, count);
    g_.DrawClosedCurve(pen, pts.data(), static_cast<INT>(count));
  }

  // The offsets centre each mark on its point: for p = (50, 40) the ring's box runs from (46, 36)
  // to (54, 44) and the dot's from (48, 38) to (52, 42). The ring goes down first so that the dot
  // stays on top.
  void Marks(const POINT* points, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const POINT p = points[i];
      if (HandleHovered(in_, p)) g_.DrawEllipse(&ringPen_, static_cast<INT>(p.x - 4), static_cast<INT>(p.y - 4), 8, 8);
      g_.FillEllipse(&dotBrush_, static_cast<INT>(p.x - 2), static_cast<INT>(p.y - 2), 4, 4);
    }
  }

  void Shape(const std::vector<POINT>* points) {
    if (!points) return;
    ClosedCurve(points->data(), points->size(), pink_);
    Marks(points->data(), points->size());
  }

  // Both cheek curves first, then the left cheek's marks and the right's.
  void Cheeks(const std::vector<POINT>* const (&cheeks)[2]) {
    for (const std::vector<POINT>* c : cheeks)
      if (c) ClosedCurve(c->data(), c->size(), pink_);
    for (const std::vector<POINT>* c : cheeks)
      if (c) Marks(c->data(), c->size());
  }

  // The sixteen points from first on are two shapes of eight, first to first + 7 and first + 8 to
  // first + 15. controlPoints is used without a test here, so the caller has to check it for null.
  void ControlGroups(int first) {
    const POINT* cp = in_.controlPoints->data();
    ClosedCurve(cp + first, 8, pink_);
    ClosedCurve(cp + first + 8, 8, pink_);
    Marks(cp + first, 16);
  }

  // Upper lip p0..p4 and lower lip p4..p7, p0 as two open curves of one path.
  void LipOutline(const std::vector<POINT>* outline) {
    if (!outline) return;
    const std::vector<POINT>& p = *outline;
    // A list with fewer than eight points gets its dots but no curve, since the split below reads
    // p[0] to p[7].
    if (p.size() >= 8) {
      // Two splines sharing p[0] and p[4] keep the corners of the mouth pointed; one closed curve
      // through all eight points would round them.
      const POINT upper[5] = {p[0], p[1], p[2], p[3], p[4]};
      const POINT lower[5] = {p[4], p[5], p[6], p[7], p[0]};
      Gdiplus::GraphicsPath path;
      const auto u = ToPoints(upper, 5), l = ToPoints(lower, 5);
      path.AddCurve(u.data(), 5);
      path.StartFigure();
      path.AddCurve(l.data(), 5);
      g_.DrawPath(pink_, &path);
    }
    Marks(p.data(), std::min<size_t>(p.size(), 8));
  }

  void CustomEyeShadow() {
    // Styles 0 and 1 use eight points per eye and style 2 five; any other style draws nothing.
    const int n = in_.customStyle == 0 || in_.customStyle == 1 ? 8 : in_.customStyle == 2 ? 5 : 0;
    if (n == 0) return;
    const Gdiplus::Pen outlinePen(Color(185, 255, 102, 0), 1);
    const Gdiplus::SolidBrush dot(Color(185, 255, 102, 0));
    // The number of points to draw for one eye: 0 for a null list, and at most n, so a list of
    // eight points under style 2 shows its first five.
    auto count = [&](int eye) {
      const std::vector<POINT>* pts = in_.customPoints[eye];
      return pts ? std::min<size_t>(pts->size(), static_cast<size_t>(n)) : 0;
    };
    for (int eye = 0; eye < 2; ++eye)
      if (count(eye)) ClosedCurve(in_.customPoints[eye]->data(), count(eye), &outlinePen);
    for (int eye = 0; eye < 2; ++eye)
      for (size_t i = 0; i < count(eye); ++i) {
        const POINT p = (*in_.customPoints[eye])[i];
        g_.FillEllipse(&dot, static_cast<INT>(p.x - 2), static_cast<INT>(p.y - 2), 4, 4);
      }
    // Goes by point index first and by eye second, the order in which PressCustomEyeShadow looks
    // for a handle, so where handles overlap the ringed point is the one a press takes.
    for (int i = 0; i < n; ++i)
      for (int eye = 0; eye < 2; ++eye) {
        if (static_cast<size_t>(i) >= count(eye)) continue;
        const POINT p = (*in_.customPoints[eye])[i];
        if (!HandleHovered(in_, p)) continue;
        g_.DrawEllipse(pink_, static_cast<INT>(p.x - 6), static_cast<INT>(p.y - 6), 12, 12);
        return;  // one ring at most
      }
  }

  void Eyelids() {
    if (!in_.eyelidPoints) return;
    const Gdiplus::Pen ringPen(Color(185, 255, 102, 0), 2);
    const Gdiplus::Pen curvePen(Color(150, 0, 0, 0), 1.4f);
    const Gdiplus::SolidBrush dot(Color(185, 255, 102, 0));
    for (int eye = 0; eye < 2; ++eye) {
      // The ten points lie in one array, the second eye's from index 5 on.
      const POINT* points = in_.eyelidPoints + 5 * eye;
      size_t count = 0;
      while (count < 5 && points[count].x != -1) ++count;
      // The marks come before the curve because the clip cut around a selected point affects only
      // what is drawn after it.
      for (size_t i = 0; i < count; ++i) {
        const POINT p = points[i];
        if (static_cast<int>(i) == in_.eyelidSelected[eye]) {
          g_.DrawEllipse(&ringPen, static_cast<INT>(p.x - 3), static_cast<INT>(p.y - 3), 6, 6);
          // Nothing drawn later crosses the ring: the curve stops at its edge.
          g_.ExcludeClip(Gdiplus::Rect(static_cast<INT>(p.x - 3), static_cast<INT>(p.y - 3), 6, 6));
        } else {
          g_.FillEllipse(&dot, static_cast<INT>(p.x - 2), static_cast<INT>(p.y - 2), 4, 4);
        }
      }
      // One placed point gives just its mark; a curve needs two.
      if (count >= 2) {
        const auto pts = ToPoints(points, count);
        g_.DrawCurve(&curvePen, pts.data(), static_cast<INT>(count));
      }
    }
  }

 private:
  Gdiplus::Graphics& g_;
  const EditOverlayInput& in_;
  Gdiplus::Pen ringPen_{Color(128, 255, 128, 0), 2};
  Gdiplus::SolidBrush dotBrush_{Color(128, 255, 0, 0)};
  // The skin's pink.
  Gdiplus::Pen ownPink_{Color(188, 240, 40, 115), 2};
  const Gdiplus::Pen* pink_ = &ownPink_;
};

}  // namespace

// The photo point is converted to view pixels before the comparison, so the handle stays equally
// easy to hit at every zoom.
bool HandleHovered(const EditOverlayInput& in, POINT photoPoint) {
  const CPoint v = ImageToViewPoint(photoPoint.x, photoPoint.y, in.displayOrigin.x, in.displayOrigin.y, in.zoomPercent);
  return IsPointNear(v.x, v.y, 5, in.mousePoint.x, in.mousePoint.y);
}

Gdiplus::Bitmap* DrawEditOverlay(const EditOverlayInput& in, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  // The unique_ptr owns the bitmap until release() hands it to the caller, who must delete it.
  auto overlay = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
  Gdiplus::Graphics g(overlay.get());
  g.Clear(Color(0, 0, 0, 0));
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  OverlayPainter paint(g, in);
  const EditMode mode = in.editMode, family = FamilyOf(mode);
  const FeatureKind kind = in.featureKind;
  // The mode ranges do not overlap, so one family at most draws; any other mode clears the handles.
  if (family == EditMode::Contour && KindIn(kind, {FeatureKind::HairDye, FeatureKind::Foundation}))
    paint.Shape(in.contour);
  if (family == EditMode::Eyes &&
      KindIn(kind, {FeatureKind::EyeShadow, FeatureKind::Eyeliner, FeatureKind::Eyelashes, FeatureKind::FullMakeup}) &&
      in.controlPoints)
    paint.ControlGroups(control::kLeftEye);
  if (family == EditMode::Brows && KindIn(kind, {FeatureKind::Eyebrows, FeatureKind::FullMakeup}) && in.controlPoints)
    paint.ControlGroups(control::kLeftBrow);
  if (family == EditMode::Blush && KindIn(kind, {FeatureKind::Blush, FeatureKind::FullMakeup})) paint.Cheeks(in.blush);
  if (family == EditMode::Lips && KindIn(kind, {FeatureKind::Lips, FeatureKind::FullMakeup})) {
    paint.LipOutline(in.lips[0]);
    if (in.lipsSecondOutline == 1) paint.LipOutline(in.lips[1]);
  }
  // Chosen by mode alone, whatever the current tab, unlike the shapes above.
  if (InRange(mode, EditMode::CustomEyeShadow, EditMode::DragCustomRight)) paint.CustomEyeShadow();
  if (family == EditMode::Eyelid && in.editHandlesShown != 0 && kind == FeatureKind::DoubleEyelid) paint.Eyelids();
  return overlay.release();
}
