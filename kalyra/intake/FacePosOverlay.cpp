/*
 * Repaints the whole overlay bitmap for the model's current step and leaves the model unchanged.
 * The model first turns the pointer into hovered indices, then the switch on the step picks the
 * groups. Within a group, Painter puts dots over the outline and the ring last. Eyes come from
 * eyeGroup and the contour from its own list, while face, brows, nose and mouth are read from
 * points by index.
 */
#include "kalyra/intake/FacePosOverlay.h"

#include <vector>

#include "kalyra/intake/FacePosModel.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

struct Painter {
  Gdiplus::Graphics& g;
  const Gdiplus::Pen& outline;
  const Gdiplus::SolidBrush& dot;
  const Gdiplus::Pen& ring;

  void Outline(const POINT* p, int n) const {
    // A closed curve needs three points and the contour list can be shorter; its dots are still
    // drawn.
    if (n < 3) return;
    std::vector<Gdiplus::Point> curve;
    for (int i = 0; i < n; ++i) curve.emplace_back(p[i].x, p[i].y);
    g.DrawClosedCurve(&outline, curve.data(), n);
  }
  void Dots(const POINT* p, int n) const {
    for (int i = 0; i < n; ++i) g.FillEllipse(&dot, p[i].x - 2, p[i].y - 2, 4, 4);
  }
  void Ring(POINT p) const { g.DrawEllipse(&ring, p.x - 6, p.y - 6, 12, 12); }
};

}  // namespace

void DrawFacePosOverlay(Gdiplus::Bitmap& overlay, const FacePosModel& m, const Gdiplus::Pen* ringPen) {
  Gdiplus::Graphics g(&overlay);
  g.Clear(Gdiplus::Color(0, 0, 0, 0));
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  const Gdiplus::Pen outline(Gdiplus::Color(185, 255, 102, 0), 1.0f);
  const Gdiplus::SolidBrush dot(Gdiplus::Color(255, 255, 255, 0));
  const Gdiplus::Pen pink(Gdiplus::Color(255, 255, 105, 180), 2.0f);
  const Painter paint{g, outline, dot, ringPen ? *ringPen : pink};

  // The model takes the pointer in client pixels and answers with indices, so the rings need no
  // conversion to photo pixels here. HoveredPoint leaves out the eye points 9 to 24, hence the
  // separate eye query.
  const int hovered = m.HoveredPoint(m.mousePoint);
  const int hoveredEye = m.HoveredEyePoint(m.mousePoint);
  const int hoveredContour = m.HoveredContourPoint(m.mousePoint);
  const POINT* cp = m.points.data();
  const auto eyes = [&] {
    paint.Outline(&m.eyeGroup[0], 8);
    paint.Outline(&m.eyeGroup[8], 8);
    paint.Dots(m.eyeGroup.data(), 16);
    if (hoveredEye >= 0) paint.Ring(m.eyeGroup[hoveredEye]);
  };
  const auto brows = [&] {
    paint.Outline(cp + 25, 8);
    paint.Outline(cp + 33, 8);
    paint.Dots(cp + 25, 16);
  };
  const auto noseMouth = [&] {
    paint.Outline(cp + 41, 7);
    paint.Outline(cp + 48, 8);
    paint.Dots(cp + 41, 15);
  };
  switch (m.step) {
    case 0:
      paint.Outline(cp, 9);
      paint.Dots(cp, 9);
      if (hovered >= 0 && hovered < 9) paint.Ring(cp[hovered]);
      break;
    case 1: {
      const int n = static_cast<int>(m.contour.size());
      paint.Outline(m.contour.data(), n);
      paint.Dots(m.contour.data(), n);
      if (hoveredContour >= 0) paint.Ring(m.contour[hoveredContour]);
      break;
    }
    case 2:
      eyes();
      brows();
      if (hovered >= 25 && hovered <= 40) paint.Ring(cp[hovered]);
      break;
    case 3:
      noseMouth();
      // No upper bound is needed: the mouth ends at 55, the last index HoveredPoint gives.
      if (hovered >= 41) paint.Ring(cp[hovered]);
      break;
    default:
      paint.Outline(cp, 9);
      paint.Dots(cp, 9);
      eyes();
      brows();
      noseMouth();
      if (hovered >= 0) paint.Ring(cp[hovered]);
      break;
  }
}
