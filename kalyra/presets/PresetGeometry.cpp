/*
 * Turns the control points and landmarks of a face into integer geometry in the coordinates of a
 * scaled cut-out of the photo. Eye and powder code maps photo points itself through the frame,
 * while the blush and lip code expects points that are already mapped. Outlines come back as point
 * lists, and the box functions then turn such a list into a layer rectangle clipped to the image.
 * Nothing is kept between calls, so results depend on the arguments alone. Coordinates are
 * truncated toward zero instead of rounded, often at several stages, so reordering the arithmetic
 * can move a point by a pixel.
 */
#include "kalyra/presets/PresetGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

struct Box {
  int minX, minY, maxX, maxY;
};

// Reads points[0] before the loop, so the list must not be empty; both callers return early for
// that case.
Box BoxOf(const std::vector<POINT>& points) {
  Box b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const POINT& p : points) {
    b.minX = std::min<int>(b.minX, p.x);
    b.minY = std::min<int>(b.minY, p.y);
    b.maxX = std::max<int>(b.maxX, p.x);
    b.maxY = std::max<int>(b.maxY, p.y);
  }
  return b;
}

RECT Limited(int left, int top, int right, int bottom, int W, int H) {
  // The left and top edges are clamped first because the sizes below are measured from them. This
  // keeps the far edge in place: left -30 and right 50 in a 200 wide image give 0 to 50, while 150
  // to 260 gives 150 to 200.
  left = std::max(0, left);
  top = std::max(0, top);
  const int width = std::min(W - left, right - left), height = std::min(H - top, bottom - top);
  return RECT{left, top, left + width, top + height};
}

POINT P(int x, int y) { return POINT{x, y}; }

}  // namespace

EyeBox LeftEyeBox(const ControlPointSet& cp, const PresetFrame& f) {
  using namespace control;
  EyeBox b;
  // 36 template columns span the eye's corner distance and 16 rows its lid opening. An eye 72
  // photo pixels wide at scale 0.5 gives a unitX of 1.
  b.unitX = (cp[kLeftEyeRightCorner].x - cp[kLeftEyeLeftCorner].x) * f.s / 36;
  b.unitY = (cp[kLeftEyeLowerLid].y - cp[kLeftEyeUpperLid].y) * f.s / 16;
  // Puts the left corner at template column 26 and the upper lid at row 19, so the right corner
  // falls on column 62 and the lower lid on row 35.
  b.x = Trunc(f.X(cp[kLeftEyeLeftCorner].x) - 26 * b.unitX);
  b.y = Trunc(f.Y(cp[kLeftEyeUpperLid].y) - 19 * b.unitY);
  return b;
}

EyeBox RightEyeBox(const ControlPointSet& cp, const PresetFrame& f) {
  using namespace control;
  EyeBox b;
  b.unitX = (cp[kRightEyeRightCorner].x - cp[kRightEyeLeftCorner].x) * f.s / 36;
  b.unitY = (cp[kRightEyeLowerLid].y - cp[kRightEyeUpperLid].y) * f.s / 16;
  // The offsets differ from the left eye's: here the left corner sits at template column 4 and the
  // upper lid at row 18. Each pair belongs to its own template layout.
  b.x = Trunc(f.X(cp[kRightEyeLeftCorner].x) - 4 * b.unitX);
  b.y = Trunc(f.Y(cp[kRightEyeUpperLid].y) - 18 * b.unitY);
  return b;
}

RECT WideBox(const std::vector<POINT>& points, int W, int H) {
  if (points.empty()) return RECT{0, 0, 0, 0};
  const Box b = BoxOf(points);
  const int w = b.maxX - b.minX, h = b.maxY - b.minY;
  // Points spanning x 100 to 140 have w = 40 and give 20 to 220 before clipping. An outline with
  // no width or height gets no margin in that direction.
  return Limited(b.minX - 2 * w, b.minY - 2 * h, b.maxX + 2 * w, b.maxY + 2 * h, W, H);
}

RECT NarrowBox(const std::vector<POINT>& points, int W, int H) {
  if (points.empty()) return RECT{0, 0, 0, 0};
  const Box b = BoxOf(points);
  const int w = b.maxX - b.minX, h = b.maxY - b.minY;
  return Limited(b.minX - w / 2, b.minY - 2 * h, b.maxX + w / 2, b.maxY + 2 * h, W, H);
}

// A and B are written only when the result is true; shape 0 can return false before touching them.
bool BlushShapePoints(int shape, const POINT sp[kControlPointCount], POINT A[5], POINT B[5]) {
  using namespace control;
  // Shape 0 places five points on a tilted ellipse in each cheek, sized by the temple distance dx
  // and the temple-to-jaw height dy.
  if (shape == 0) {
    const int dx = sp[kRightTemple].x - sp[kLeftTemple].x, dy = sp[kLeftJaw].y - sp[kLeftTemple].y;
    const int divisor = (dy * 3) / 2;
    if (divisor == 0) return false;
    const POINT cA{sp[kLeftTemple].x + 2 * dx / 9, sp[kLeftTemple].y + dy / 4};
    const POINT cB{sp[kRightTemple].x - 2 * dx / 9, sp[kRightTemple].y + dy / 4};
    // The tilt in degrees shrinks as the face gets wider for its height: dx = 180 and dy = 120
    // give a divisor of 180 and 90 - 25 = 65.
    const int a = 90 - (dx * 25) / divisor;
    constexpr double kPi = 3.1415926535;
    // Multiples of a fifth of a full turn, in radians.
    constexpr double kTheta[5] = {0, 1.2566370614, 2.5132741228, 3.7699111842, 5.0265482456};
    auto rotate = [&](POINT e, int degrees) {
      const double r = degrees * kPi / 180.0;
      return POINT{Trunc(std::cos(r) * e.x + std::sin(r) * e.y), Trunc(std::cos(r) * e.y - std::sin(r) * e.x)};
    };
    for (int i = 0; i < 5; ++i) {
      const POINT e{Trunc(std::cos(kTheta[i]) * dx / 8), Trunc(std::sin(kTheta[i]) * dy / 4)};
      // Using 180 - a mirrors the tilt for the other cheek but reverses the direction of travel:
      // with level temples B[0] mirrors A[0], while B[1] mirrors A[4].
      const POINT ra = rotate(e, a), rb = rotate(e, 180 - a);
      A[i] = POINT{cA.x + ra.x, cA.y + ra.y};
      B[i] = POINT{cB.x + rb.x, cB.y + rb.y};
    }
    return true;
  }
  // Rows in order A0, A2, A1, A4, A3, then the B points: later rows use earlier ones.
  switch (shape) {
    case 1:
      A[0] = P(sp[kLeftTemple].x, sp[kNoseLeftSide].y);
      // A quarter of the way from the nose wing back to the nose side: heights 300 and 260 give
      // 290.
      A[2] = P(sp[kLeftEyeLowerLid].x, Trunc(sp[kNoseLeftWing].y - 0.25 * (sp[kNoseLeftWing].y - sp[kNoseLeftSide].y)));
      A[1] = P(sp[kLeftEyeLeftCorner].x, (A[0].y + A[2].y) / 2);
      A[4] = P(Trunc(0.5 * (A[1].x - A[0].x) + A[0].x), sp[kMouthLeftCorner].y);
      A[3] = P((A[2].x + A[4].x) / 2, (A[2].y + A[4].y) / 2);
      B[0] = P(sp[kRightTemple].x, sp[kNoseRightSide].y);
      B[2] = P(sp[kRightEyeLowerLid].x,
               Trunc(sp[kNoseRightWing].y - 0.25 * (sp[kNoseRightWing].y - sp[kNoseRightSide].y)));
      B[1] = P(sp[kRightEyeRightCorner].x, (B[0].y + B[2].y) / 2);
      B[4] = P(Trunc(0.5 * (B[1].x - B[0].x) + B[0].x), sp[kMouthRightCorner].y);
      B[3] = P((B[2].x + B[4].x) / 2, (B[2].y + B[4].y) / 2);
      break;
    case 2:
      A[0] = P(sp[kLeftTemple].x + 2, sp[kNoseLeftSide].y + 5);
      A[2] = P(Trunc(0.5 * (sp[kLeftEyeLowerLid].x + sp[kLeftEye + 3].x)),
               Trunc(sp[kNoseLeftWing].y - 0.3 * (sp[kNoseLeftWing].y - sp[kNoseLeftSide].y)));
      A[1] = P(sp[kLeftEyeLeftCorner].x, sp[kNoseLeftSide].y + 5);
      // A tenth of the way from the nose tip to the lower lip, so just below A[3]: heights 300 and
      // 360 give 306.
      A[4] = P(Trunc(0.5 * (A[1].x - A[0].x) + A[0].x),
               Trunc(sp[kNoseTip].y + 0.1 * (sp[kLowerLipMiddle].y - sp[kNoseTip].y)));
      A[3] = P(sp[kLeftEyeLeftCorner].x, sp[kNoseTip].y);
      B[0] = P(sp[kRightTemple].x + 2, sp[kNoseRightSide].y + 5);
      B[2] = P(Trunc(0.5 * (sp[kRightEye + 1].x + sp[kRightEyeLowerLid].x)),
               Trunc(sp[kNoseRightWing].y - 0.3 * (sp[kNoseRightWing].y - sp[kNoseRightSide].y)));
      B[1] = P(sp[kRightEyeRightCorner].x, sp[kNoseRightSide].y + 5);
      B[4] = P(Trunc(0.5 * (B[1].x - B[0].x) + B[0].x),
               Trunc(sp[kNoseTip].y + 0.1 * (sp[kLowerLipMiddle].y - sp[kNoseTip].y)));
      B[3] = P(sp[kRightEyeRightCorner].x, sp[kNoseTip].y);
      break;
    case 3:
      A[0] = P(sp[kLeftTemple].x, sp[kLeftEyeLeftCorner].y + 10);
      A[2] = P(sp[kLeftEyeLowerLid].x, Trunc(sp[kNoseLeftWing].y - 0.25 * (sp[kNoseLeftWing].y - sp[kNoseLeftSide].y)));
      A[1] = P(sp[kLeftEyeLeftCorner].x - 5, (A[0].y + A[2].y) / 2);
      A[4] = P(Trunc(0.5 * (A[1].x - A[0].x) + A[0].x), sp[kMouthLeftCorner].y);
      // A third of the way from A[2] to A[4], then 5 pixels back: x 160 and 100 give 160 - 20 + 5
      // = 145.
      A[3] = P(A[2].x - (A[2].x - A[4].x) / 3 + 5, (A[4].y - A[2].y) / 2 + A[2].y);
      B[0] = P(sp[kRightTemple].x, sp[kRightEyeRightCorner].y + 10);
      B[2] = P(sp[kRightEyeLowerLid].x,
               Trunc(sp[kNoseRightWing].y - 0.25 * (sp[kNoseRightWing].y - sp[kNoseRightSide].y)));
      B[1] = P(sp[kRightEyeRightCorner].x, (B[0].y + B[2].y) / 2);
      B[4] = P(Trunc(0.5 * (B[1].x - B[0].x) + B[0].x), sp[kMouthRightCorner].y);
      B[3] = P(B[2].x + (B[4].x - B[2].x) / 3 - 5, (B[4].y - B[2].y) / 3 + B[2].y);
      break;
    default:
      A[0] = P(sp[kLeftTemple].x, sp[kLeftEyeLeftCorner].y + 10);
      A[2] =
          P(sp[kLeftEyeLeftCorner].x, Trunc(sp[kNoseLeftWing].y - 0.25 * (sp[kNoseLeftWing].y - sp[kNoseLeftSide].y)));
      // The midpoint of A[0] and A[2], pushed 5 pixels inward and 10 up so that the upper edge
      // bows outward.
      A[1] = P((A[0].x + A[2].x) / 2 + 5, (A[0].y + A[2].y) / 2 - 10);
      A[4] = P(Trunc(0.5 * (A[1].x - A[0].x) + A[0].x), sp[kMouthLeftCorner].y);
      A[3] = P(A[2].x, Trunc(0.7 * (A[4].y - A[2].y) + A[2].y));
      B[0] = P(sp[kRightTemple].x, sp[kRightEyeRightCorner].y + 10);
      B[2] = P(sp[kRightEyeRightCorner].x,
               Trunc(sp[kNoseRightWing].y - 0.25 * (sp[kNoseRightWing].y - sp[kNoseRightSide].y)));
      B[1] = P((B[0].x + B[2].x) / 2 - 5, (B[0].y + B[2].y) / 2 - 10);
      B[4] = P(Trunc(0.5 * (B[1].x - B[0].x) + B[0].x), sp[kMouthRightCorner].y);
      B[3] = P(B[2].x, Trunc(0.7 * (B[4].y - B[2].y) + B[2].y));
      break;
  }
  return true;
}

std::vector<POINT> InnerLipPoints(POINT p0, POINT p4, int w, double s, bool integerSteps) {
  // Integer steps drop the fraction before scaling, so the difference grows with s. For w = 100
  // and k = 12 the step is 4 instead of 4.56; at s = 2 and y0 = 200 the point lands at 192 instead
  // of 190.
  auto q = [&](int k) { return integerSteps ? static_cast<double>(w * k / 263) : w * k / 263.0; };
  const double x0 = p0.x, y0 = p0.y;
  // Runs along the upper edge to p4 and back along the lower one, without repeating p0. The points
  // between are offset from p0 along the image axes, so a p4 at another height does not tilt them.
  return {p0,
          P(Trunc(x0 + s * q(77)), Trunc(y0 - s * q(12))),
          P(Trunc(x0 + s * q(131)), Trunc(y0 + s * q(4))),
          P(Trunc(x0 + s * q(199)), Trunc(y0 - s * q(12))),
          p4,
          P(Trunc(x0 + s * q(206)), Trunc(y0 + s * q(24))),
          P(Trunc(x0 + s * q(131)), Trunc(y0 + s * q(31))),
          P(Trunc(x0 + s * q(70)), Trunc(y0 + s * q(26)))};
}

std::vector<POINT> PowderAreaPoints(int area, bool mirror, const PresetFace& face, const PresetFrame& f, bool* open) {
  using namespace control;
  const ControlPointSet& cp = face.cp;
  const LandmarkSet& lm = face.lm;
  const double s = f.s;
  auto S = [&](POINT p) { return f.Map(p); };
  // Set before any return, so the caller gets a value even when the outline is empty; a null
  // pointer is accepted.
  if (open) *open = area == 2 || area == 3;
  if (mirror && (area < 2 || area > 5)) return {};
  switch (area) {
    case 1: {
      // A narrow closed strip, 4 photo pixels to each side of the middle of the nose bridge.
      const int xm = (cp[kNoseBridgeLeft].x + cp[kNoseBridgeRight].x) / 2;
      const POINT p0{Trunc(f.X(xm - 4)), Trunc(f.Y(cp[kNoseBridgeLeft].y - 8))};
      return {p0, P(Trunc(f.X(xm - 4)), Trunc(f.Y(cp[kNoseTip].y - 30))),
              P(Trunc(f.X(xm + 4)), Trunc(f.Y(cp[kNoseTip].y - 30))),
              P(Trunc(f.X(xm + 4)), Trunc(f.Y(cp[kNoseBridgeLeft].y - 8))), p0};
    }
    case 2:
      if (!mirror) {
        const POINT p0 = S(cp[kLeftEyeLeftCorner]);
        return {p0,
                S(lm[landmark::kLeftEye + 1]),
                S(lm[landmark::kLeftEye + 3]),
                S(cp[kLeftEyeRightCorner]),
                P(Trunc(f.X(cp[kNoseLeftWing].x) - 10), Trunc(f.Y(cp[kNoseLeftWing].y))),
                P(Trunc(p0.x - 5 * s), Trunc(f.Y(cp[kNoseLeftWing].y + 10))),
                P(Trunc(p0.x - 20 * s), Trunc(f.Y(cp[kNoseLeftWing].y - 20)))};
      } else {
        // Offsets from p3 are added after mapping, so they are multiplied by s to stay photo
        // distances: 20 photo pixels become 10 at s = 0.5.
        const POINT p3 = S(cp[kRightEyeRightCorner]);
        return {S(cp[kRightEyeLeftCorner]),
                S(lm[landmark::kRightEye + 1]),
                S(lm[landmark::kRightEye + 3]),
                p3,
                P(Trunc(p3.x + 20 * s), Trunc(f.Y(cp[kNoseRightWing].y - 20))),
                P(Trunc(p3.x + 5 * s), Trunc(f.Y(cp[kNoseRightWing].y + 10))),
                P(Trunc(f.X(cp[kNoseRightWing].x + 10)), Trunc(f.Y(cp[kNoseRightWing].y)))};
      }
    case 3: {
      // The lower edge is derived from these mapped points, which keeps its two points in exactly
      // the same columns as the lid points above them.
      const POINT p0 = S(cp[mirror ? kRightEyeLeftCorner : kLeftEyeLeftCorner]),
                  p1 = S(lm[mirror ? landmark::kRightEye + 1 : landmark::kLeftEye + 1]),
                  p2 = S(lm[mirror ? landmark::kRightEye + 3 : landmark::kLeftEye + 3]);
      return {p0,
              p1,
              p2,
              S(cp[mirror ? kRightEyeRightCorner : kLeftEyeRightCorner]),
              P(p2.x, Trunc(p2.y + 15 * s)),
              P(p1.x, Trunc(p1.y + 15 * s)),
              p0};
    }
    case 4: {
      const POINT p0 = S(cp[mirror ? kRightEyeRightCorner : kLeftEyeLeftCorner]);
      // The sign pushes the point away from the eye: left of the left eye's left corner, right of
      // the right eye's right corner.
      const int side = mirror ? 6 : -6;
      return {p0, S(lm[mirror ? landmark::kRightEye + 3 : landmark::kLeftEye + 1]), P(Trunc(p0.x + side * s), p0.y),
              S(lm[mirror ? landmark::kRightEye + 5 : landmark::kLeftEye + 7]), p0};
    }
    case 5: {
      // The counterpart of area 4 at the other corner of each eye, so the signs of `side` are
      // swapped.
      const POINT p0 = S(cp[mirror ? kRightEyeLeftCorner : kLeftEyeRightCorner]);
      const int side = mirror ? -6 : 6;
      return {p0, S(lm[mirror ? landmark::kRightEye + 1 : landmark::kLeftEye + 3]), P(Trunc(p0.x + side * s), p0.y),
              S(lm[mirror ? landmark::kRightEye + 7 : landmark::kLeftEye + 5]), p0};
    }
    case 6: {
      // lm[26] supplies the column of both the top and bottom points, while the top's height comes
      // from the brow landmark.
      const POINT p0{Trunc(f.X(lm[27].x - 10)), Trunc(f.Y(lm[27].y + 10))};
      return {p0, P(Trunc(f.X(lm[26].x)), Trunc(f.Y(lm[landmark::kLeftBrow + 3].y - 10))),
              P(Trunc(f.X(lm[25].x) + 10), Trunc(f.Y(lm[25].y + 10))),
              P(Trunc(f.X(lm[26].x)), Trunc(f.Y(lm[26].y + 20))), p0};
    }
    case 7: {
      std::vector<POINT> out;
      // Relies on the face outline occupying the first kOutlineCount control points, in drawing
      // order.
      for (int i = 0; i < kOutlineCount; ++i) out.push_back(S(cp[i]));
      return out;
    }
    // Area 0 also ends here; the box functions answer its empty list with a null rectangle.
    default:
      return {};
  }
}
