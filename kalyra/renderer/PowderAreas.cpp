/*
 * Builds the shapes of one or two powder layers from the points of a face, then fills them with
 * colour and blurs them. BuildPowderAreaRegion turns the area number, 1 to 7, into a curve, the
 * curve into a region, and the box of its points into an empty bitmap with its rectangle; areas 2
 * to 5 also get a second layer at the other eye. ColorPowderArea has to come after it, since it
 * draws into those bitmaps and passes over a layer without one. Curves, regions and rectangles
 * share the coordinates of the points, and only ColorLayer moves a region into its bitmap.
 */
#include <memory>
#include <vector>

#include "foundation/imaging/GaussianBlur.h"
#include "kalyra/renderer/FoundationLayer.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Region.h"

namespace {

// With closed set the spline runs smoothly through its start; otherwise the ends are joined by a
// straight line and may form a corner.
struct Curve {
  bool closed = true;
  std::vector<POINT> points;
};

// Control point and landmark groups by name, as (group start) offsets.
struct Face {
  // Held by reference, so a Face must not outlive the two sets it was made from.
  const ControlPointSet& c;
  const LandmarkSet& l;
  POINT CNose(int i) const { return c[control::kNoseBridgeLeft + i]; }
  POINT CLeftEye(int i) const { return c[control::kLeftEye + i]; }
  POINT CRightEye(int i) const { return c[control::kRightEye + i]; }
  POINT LLeftEye(int i) const { return l[landmark::kLeftEye + i]; }
  POINT LRightEye(int i) const { return l[landmark::kRightEye + i]; }
  POINT LFace(int i) const { return l[i]; }
  POINT LLeftBrow(int i) const { return l[landmark::kLeftBrow + i]; }
};

// The offsets are fixed pixel counts and do not grow with the face. Area 7 takes the default
// branch, the outline points at the start of the control set.
Curve FirstLayerCurve(int area, const Face& f) {
  switch (area) {
    case 1: {
      // A strip 8 pixels wide round the middle of the two nose points: x values of 100 and 140
      // give m = 120 and a strip from 116 to 124.
      const int m = (f.CNose(0).x + f.CNose(6).x) / 2;
      const POINT a{m - 4, f.CNose(0).y - 8};
      return {true, {a, {m - 4, f.CNose(3).y - 30}, {m + 4, f.CNose(3).y - 30}, {m + 4, f.CNose(0).y - 8}, a}};
    }
    case 2:
      return {false,
              {f.CLeftEye(0), f.LLeftEye(1), f.LLeftEye(3), f.CLeftEye(4), {f.CNose(2).x - 10, f.CNose(2).y},
               {f.CLeftEye(0).x - 5, f.CNose(2).y + 10}, {f.CLeftEye(0).x - 20, f.CNose(2).y - 20}}};
    case 3:
      // The first point is repeated, so the closing line has no length, but as an open curve the
      // shape keeps a corner there.
      return {false,
              {f.CLeftEye(0), f.LLeftEye(1), f.LLeftEye(3), f.CLeftEye(4), {f.LLeftEye(3).x, f.LLeftEye(3).y + 15},
               {f.LLeftEye(1).x, f.LLeftEye(1).y + 15}, f.CLeftEye(0)}};
    case 4:
      return {true, {f.CLeftEye(0), f.LLeftEye(1), {f.CLeftEye(0).x - 6, f.CLeftEye(0).y}, f.LLeftEye(7), f.CLeftEye(0)}};
    case 5:
      return {true, {f.CLeftEye(4), f.LLeftEye(3), {f.CLeftEye(4).x + 6, f.CLeftEye(4).y}, f.LLeftEye(5), f.CLeftEye(4)}};
    case 6: {
      const POINT a{f.LFace(27).x - 10, f.LFace(27).y + 10};
      return {true,
              {a, {f.LFace(26).x, f.LLeftBrow(3).y - 10}, {f.LFace(25).x + 10, f.LFace(25).y + 10},
               {f.LFace(26).x, f.LFace(26).y + 20}, a}};
    }
    default:
      return {true, std::vector<POINT>(f.c.begin(), f.c.begin() + control::kOutlineCount)};
  }
}

// Mirrors the first layer's shapes at the right eye. Area 4 reaches 6 pixels left of point 0 on
// the left eye and 6 right of point 4 on the right eye; area 5 swaps these ends. The caller asks
// for areas 2 to 5 only, so the default branch is area 5.
Curve SecondLayerCurve(int area, const Face& f) {
  switch (area) {
    case 2:
      return {false,
              {f.CRightEye(0), f.LRightEye(1), f.LRightEye(3), f.CRightEye(4),
               {f.CRightEye(4).x + 20, f.CNose(4).y - 20}, {f.CRightEye(4).x + 5, f.CNose(4).y + 10},
               {f.CNose(4).x + 10, f.CNose(4).y}}};
    case 3:
      return {false,
              {f.CRightEye(0), f.LRightEye(1), f.LRightEye(3), f.CRightEye(4),
               {f.LRightEye(3).x, f.LRightEye(3).y + 15}, {f.LRightEye(1).x, f.LRightEye(1).y + 15}, f.CRightEye(0)}};
    case 4:
      return {true,
              {f.CRightEye(4), f.LRightEye(3), {f.CRightEye(4).x + 6, f.CRightEye(4).y}, f.LRightEye(5), f.CRightEye(4)}};
    default:
      return {true,
              {f.CRightEye(0), f.LRightEye(1), {f.CRightEye(0).x - 6, f.CRightEye(0).y}, f.LRightEye(7), f.CRightEye(0)}};
  }
}

// An open curve's region is its figure closed by a straight line back to the first point.
Gdiplus::Region* CurveRegion(const Curve& curve) {
  if (curve.closed) return ClosedCurveRegion(curve.points.data(), static_cast<int>(curve.points.size()));
  std::vector<Gdiplus::Point> pts;
  for (const POINT& p : curve.points) pts.emplace_back(p.x, p.y);
  Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
  path.AddCurve(pts.data(), static_cast<INT>(pts.size()));
  return new Gdiplus::Region(&path);
}

// The layer's empty bitmap and rectangle around the curve's box: areas 1 and 2 reach twice the
// box beyond it on every side, the others half a width beside it and 1.5 heights above and below.
// A box without width or height leaves the layer without an image.
void PlaceLayer(MakeupLayer& layer, const Curve& curve, int area) {
  // Dropped first, so that an empty box cannot leave the image of an earlier shape behind.
  layer.image.reset();
  RECT box;
  PointBox(curve.points.data(), static_cast<int>(curve.points.size()), box);
  const int bw = box.right - box.left, bh = box.bottom - box.top;
  if (bw <= 0 || bh <= 0) {
    layer.rect = RECT{0, 0, 0, 0};
    return;
  }
  const bool wide = area <= 2;
  // The margin gives room to the blur and to a spline that bulges past its points. A 40 x 20 box
  // makes a wide layer of 200 x 100 starting 80 left and 40 above, or a narrow one of 80 x 80
  // starting 20 left and 30 above.
  const int w = wide ? 5 * bw : 2 * bw, h = wide ? 5 * bh : 4 * bh;
  layer.image.reset(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  const int left = wide ? box.left - (2 * w) / 5 : box.left - w / 4;
  const int top = wide ? box.top - (2 * h) / 5 : box.top - (3 * h) / 8;
  layer.rect = RECT{left, top, left + w, top + h};
}

void ColorLayer(MakeupLayer& layer, COLORREF color, double sigma) {
  const int w = static_cast<int>(layer.image->GetWidth()), h = static_cast<int>(layer.image->GetHeight());
  Gdiplus::SpanSet inside;
  if (layer.visible == 1 && layer.region) {
    // Translate works in place, so a clone is moved and the layer's region keeps its coordinates
    // for the next colouring.
    std::unique_ptr<Gdiplus::Region> moved(layer.region->Clone());
    moved->Translate(-static_cast<int>(layer.rect.left), -static_cast<int>(layer.rect.top));
    inside = moved->GetSpans(Gdiplus::Rect(0, 0, w, h));
  }
  if (!FillLayerSpans(layer.image.get(), color, {{&inside, static_cast<uint8_t>(layer.strength & 0xFF)}})) return;
  Gdiplus::Bitmap* blurred = GaussianBlur(layer.image.get(), sigma);
  // Without a blurred copy the layer keeps the sharp fill.
  if (!blurred) return;
  layer.image.reset(blurred);
}

}  // namespace

void BuildPowderAreaRegion(MakeupLayer& first, MakeupLayer& second, const ControlPointSet& controlPoints,
                           const LandmarkSet& landmarks, int area) {
  if (area < 1 || area > 7) return;
  const Face face{controlPoints, landmarks};

  const Curve curve = FirstLayerCurve(area, face);
  first.region.reset(CurveRegion(curve));
  ExcludeEyesBrowsMouth(first.region.get(), controlPoints);
  PlaceLayer(first, curve, area);

  // Cleared before the return, so that areas without a second shape do not keep the region of an
  // earlier area.
  second.region.reset();
  if (area == 1 || area >= 6) return;
  const Curve other = SecondLayerCurve(area, face);
  second.region.reset(CurveRegion(other));
  PlaceLayer(second, other, area);
}

void ColorPowderArea(MakeupLayer& first, MakeupLayer& second, COLORREF secondColor, int area) {
  if (area < 1 || area > 7) return;
  // A first layer without an image ends the call, so the second is not coloured either.
  if (!first.image) return;
  const double sigma = area == 1 || area == 4 || area == 5 ? 8.0 : 3.0;
  ColorLayer(first, first.colors[0], sigma);
  if (!second.image || area == 7) return;
  ColorLayer(second, secondColor, sigma);
}
