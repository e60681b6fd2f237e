/*
 * Computes blush points in whole pixels from the face's control points, keeping no state between
 * calls. Template 0 goes from a frame of centres and angles to five points on an ellipse, and that
 * second step can be repeated with another angle to turn the shape. The other templates place
 * their points directly, some by walking along a row with the caller's inside test. The two cheeks
 * have their own formulas, so a change to one has to be considered for the other.
 */
#include "kalyra/bars/BlushTemplates.h"

#include <cmath>

namespace {

constexpr double kPi = 3.1415926535;
constexpr double kBaseAngles[kBlushPointCount] = {0, 1.2566370614, 2.5132741228, 3.7699111842, 5.0265482456};

// Cuts towards zero, as integer division does: 229.75 gives 229 and -3.7 gives -3.
int T(double v) { return static_cast<int>(v); }

// Steps x by `step` while inside(x, y) equals `whileInside`; false when the limit ran out.
bool Walk(const FaceInsideTest& inside, int& x, int y, int step, bool whileInside) {
  // The limit ends the walk on rows where the test's answer does not change. On failure x has
  // already moved, so the callers return the x they were given.
  for (int n = 0; inside(x, y) == whileInside; ++n) {
    if (n >= kBlushEdgeSearchLimit) return false;
    x += step;
  }
  return true;
}

}  // namespace

int BlushLeftEdge(const FaceInsideTest& inside, int x, int y) {
  // With the region on 100 to 200, a start at 90 walks right to 100 and then back to 99; a start
  // at 150 goes straight left to 99. A start at 250 walks away from the region and comes back as
  // 250.
  int at = x;
  if (!Walk(inside, at, y, +1, false) || !Walk(inside, at, y, -1, true)) return x;
  return at;
}

int BlushRightEdge(const FaceInsideTest& inside, int x, int y) {
  // The mirrored walk: on the same row the answer is 201, the first pixel past the region.
  int at = x;
  if (!Walk(inside, at, y, -1, false) || !Walk(inside, at, y, +1, true)) return x;
  return at;
}

int BlushLeftInnerEdge(const FaceInsideTest& inside, int x, int y) {
  // Here the walk leaves the region first and then enters it again: 150 goes to 99, back to 100,
  // and the result is 101.
  int at = x;
  if (!Walk(inside, at, y, -1, true) || !Walk(inside, at, y, +1, false)) return x;
  return at + 1;
}

int BlushRightInnerEdge(const FaceInsideTest& inside, int x, int y) {
  int at = x;
  if (!Walk(inside, at, y, +1, true) || !Walk(inside, at, y, -1, false)) return x;
  return at - 1;
}

BlushEllipse BlushEllipseFrame(const POINT* c) {
  const int dx = c[5].x - c[0].x, dy = c[2].y - c[0].y;
  BlushEllipse e;
  e.centre[0] = {c[0].x + (2 * dx) / 9, c[0].y + dy / 4};
  e.centre[1] = {c[5].x - (2 * dx) / 9, c[5].y + dy / 4};
  // With dx 180 and dy 200 the centres lie 40 pixels in from points 0 and 5 and 50 below them, the
  // divisor is 300 and the angles are 90 - 15 = 75 and 105. The divisor is 0 when dy is 0.
  const int divisor = (3 * dy) / 2;
  e.angleLeft = divisor != 0 ? 90 - (25 * dx) / divisor : 90;
  e.angleRight = 180 - e.angleLeft;
  return e;
}

std::vector<POINT> BlushEllipsePoints(const POINT* c, POINT centre, int angle) {
  const int dx = c[5].x - c[0].x, dy = c[2].y - c[0].y;
  const double a = angle * kPi / 180;
  std::vector<POINT> out(kBlushPointCount);
  for (int k = 0; k < kBlushPointCount; ++k) {
    // The base angles are 72 degrees apart and the radii are dx / 8 and dy / 4 before turning.
    // With dx 160, point 0 starts 20 pixels right of the centre, and at 90 degrees it lands 20
    // above it.
    const int bx = T(std::cos(kBaseAngles[k]) * dx / 8), by = T(std::sin(kBaseAngles[k]) * dy / 4);
    out[static_cast<size_t>(k)] = {centre.x + T(std::sin(a) * by + std::cos(a) * bx),
                                   centre.y + T(std::cos(a) * by - std::sin(a) * bx)};
  }
  return out;
}

void ComputeBlushTemplate(int n, const POINT* C, const FaceInsideTest& inside, std::vector<POINT>& left,
                          std::vector<POINT>& right, BlushEllipse* ellipse) {
  left.assign(kBlushPointCount, POINT{0, 0});
  right.assign(kBlushPointCount, POINT{0, 0});
  if (n == 0) {
    const BlushEllipse e = BlushEllipseFrame(C);
    left = BlushEllipsePoints(C, e.centre[0], e.angleLeft);
    right = BlushEllipsePoints(C, e.centre[1], 180 - e.angleLeft);
    if (ellipse) *ellipse = e;
    return;
  }
  // A new template needs both a higher kBlushTemplates and a case below; without them its points
  // stay at (0, 0).
  if (n < 1 || n >= kBlushTemplates) return;
  POINT* p = left.data();
  POINT* q = right.data();
  const auto L = [&](int x, int y) { return BlushLeftEdge(inside, x, y); };
  const auto R = [&](int x, int y) { return BlushRightEdge(inside, x, y); };
  // Rows in the order of computation: a point may use its own cheek's earlier points.
  switch (n) {
    case 1:
      p[0] = {C[0].x, C[42].y};
      q[0] = {C[5].x, C[46].y};
      // A quarter of the way from row 43 to row 42: 240 and 200 give 230. Points 2 and 4 come
      // before 1 and 3, which are midpoints that use them.
      p[2] = {C[11].x, T(C[43].y - 0.25 * (C[43].y - C[42].y))};
      q[2] = {C[19].x, T(C[45].y - 0.25 * (C[45].y - C[46].y))};
      p[1] = {C[9].x, (p[0].y + p[2].y) / 2};
      q[1] = {C[21].x, (q[0].y + q[2].y) / 2};
      p[4] = {L(T(0.5 * (C[9].x - C[0].x) + C[0].x), C[48].y), C[48].y};
      q[4] = {R(T(0.5 * (C[21].x - C[5].x) + C[5].x), C[52].y), C[52].y};
      p[3] = {(C[11].x + p[4].x) / 2, (p[2].y + C[48].y) / 2};
      q[3] = {(C[19].x + q[4].x) / 2, (q[2].y + C[52].y) / 2};
      break;
    case 2: {
      p[0] = {C[0].x + 2, C[42].y + 5};
      q[0] = {C[5].x + 2, C[46].y + 5};
      p[1] = {C[9].x, C[42].y + 5};
      q[1] = {C[21].x, C[46].y + 5};
      p[2] = {T(0.5 * (C[11].x + C[12].x)), T(C[43].y - 0.3 * (C[43].y - C[42].y))};
      q[2] = {T(0.5 * (C[18].x + C[19].x)), T(C[45].y - 0.3 * (C[45].y - C[46].y))};
      p[3] = {C[9].x, C[44].y};
      q[3] = {C[21].x, C[44].y};
      // A tenth of the way from 300 to 400 gives row 310. The search and the stored point must
      // share this row for the point to land just inside the outline.
      const int y = T(C[44].y + 0.1 * (C[54].y - C[44].y));
      p[4] = {BlushLeftInnerEdge(inside, T(0.5 * (p[1].x - p[0].x) + p[0].x), y), y};
      q[4] = {BlushRightInnerEdge(inside, T(0.5 * (q[1].x - q[0].x) + q[0].x), y), y};
      break;
    }
    case 3:
      p[0] = {C[0].x, C[9].y + 10};
      q[0] = {C[5].x, C[21].y + 10};
      p[2] = {C[11].x, T(C[43].y - 0.25 * (C[43].y - C[42].y))};
      q[2] = {C[19].x, T(C[45].y - 0.25 * (C[45].y - C[46].y))};
      p[1] = {C[9].x - 5, (p[0].y + p[2].y) / 2};
      q[1] = {C[21].x, (q[0].y + q[2].y) / 2};
      p[4] = {L(T(0.5 * (p[1].x - p[0].x) + p[0].x), C[48].y), C[48].y};
      q[4] = {R(T(0.5 * (q[1].x - q[0].x) + q[0].x), C[52].y), C[52].y};
      p[3] = {p[2].x - (p[2].x - p[4].x) / 3 + 5, (p[4].y - p[2].y) / 2 + p[2].y};
      q[3] = {q[2].x + (q[4].x - q[2].x) / 3 - 5, (q[4].y - q[2].y) / 3 + q[2].y};
      break;
    case 4:
      p[0] = {C[0].x, C[9].y + 10};
      q[0] = {C[5].x, C[21].y + 10};
      p[2] = {C[9].x, T(C[43].y - 0.25 * (C[43].y - C[42].y))};
      q[2] = {C[21].x, T(C[45].y - 0.25 * (C[45].y - C[46].y))};
      p[1] = {(C[0].x + C[9].x) / 2 + 5, (p[0].y + p[2].y) / 2 - 10};
      q[1] = {(C[5].x + C[21].x) / 2 - 5, (q[0].y + q[2].y) / 2 - 10};
      p[4] = {L(T(0.5 * (p[1].x - p[0].x) + p[0].x), C[48].y), C[48].y};
      q[4] = {R(T(0.5 * (q[1].x - q[0].x) + q[0].x), C[52].y), C[52].y};
      p[3] = {C[9].x, T(0.7 * (C[48].y - p[2].y) + p[2].y)};
      q[3] = {C[21].x, T(0.7 * (C[52].y - q[2].y) + q[2].y)};
      break;
    case 5:
      p[0] = {C[0].x, C[9].y + 10};
      q[0] = {C[5].x, C[21].y + 10};
      p[2] = {C[13].x - 5, C[13].y + 10};
      q[2] = {C[18].x, C[18].y + 10};
      p[1] = {C[9].x, C[13].y + 10};
      q[1] = {C[21].x, C[18].y + 10};
      p[4] = {L(T(0.5 * (C[9].x - C[0].x) + C[0].x), C[44].y + 10), C[44].y + 10};
      q[4] = {R(T(0.5 * (C[21].x - C[5].x) + C[5].x), C[44].y + 10), C[44].y + 10};
      p[3] = {T(p[2].x - 0.6 * (p[2].x - p[4].x)), (p[2].y + p[4].y) / 2};
      q[3] = {(C[18].x + q[4].x) / 2 + 5, (q[2].y + q[4].y) / 2};
      break;
    case 6:
      p[0] = {C[0].x, T(C[42].y - 0.3 * (C[43].y - C[42].y))};
      q[0] = {C[5].x, T(C[46].y - 0.3 * (C[45].y - C[46].y))};
      p[2] = {C[9].x, C[43].y - 10};
      q[2] = {C[20].x, C[45].y - 10};
      // Rows 200 and 240 of control points 42 and 43 give 188 for point 0 and 230 for point 2; a
      // third of the way back from 230 is 216.
      p[1] = {(C[0].x + C[9].x) / 2, T(p[2].y - 0.333 * (p[2].y - p[0].y))};
      q[1] = {(C[5].x + C[20].x) / 2, T(q[2].y - 0.333 * (q[2].y - q[0].y))};
      p[4] = {L(T(0.5 * (p[1].x - C[0].x) + C[0].x), C[48].y), C[48].y};
      q[4] = {R(T(0.5 * (q[1].x - C[5].x) + C[5].x), C[52].y + 10), C[52].y + 10};
      p[3] = {C[11].x, C[43].y};
      q[3] = {C[19].x, C[43].y};
      break;
    case 7:
      // Templates 7 to 9 use no edge search, so the face region has no effect on them.
      p[0] = {C[0].x + 5, C[43].y};
      q[0] = {C[5].x - 5, C[45].y};
      p[2] = {C[9].x, C[43].y - 10};
      q[2] = {C[21].x, C[45].y - 10};
      p[1] = {(p[0].x + C[9].x) / 2, p[2].y - 5};
      q[1] = {(q[0].x + C[21].x) / 2, q[2].y - 5};
      p[4] = {(p[1].x + C[9].x) / 2, C[44].y + 10};
      q[4] = {T(0.5 * (q[1].x + C[21].x)), C[44].y + 10};
      p[3] = {C[11].x, C[43].y};
      q[3] = {C[19].x, C[43].y};
      break;
    case 8:
      p[0] = {C[1].x + 10, C[44].y};
      q[0] = {C[4].x - 10, C[44].y};
      p[2] = {C[9].x, C[42].y};
      q[2] = {C[21].x + 10, C[46].y};
      p[1] = {C[1].x + 10, C[42].y + 5};
      q[1] = {C[4].x - 10, C[46].y + 5};
      p[4] = {C[9].x, C[48].y};
      q[4] = {C[21].x + 10, C[52].y};
      p[3] = {C[10].x, C[43].y};
      q[3] = {C[21].x, C[45].y};
      break;
    case 9:
      p[0] = {C[1].x + 2, C[43].y};
      q[0] = {C[4].x, C[46].y};
      p[2] = {C[10].x, C[43].y - 8};
      q[2] = {C[21].x - 10, C[45].y};
      p[1] = {p[0].x + 5, C[42].y - 5};
      q[1] = {(C[4].x + q[2].x) / 2 - 4, C[46].y + 5};
      p[4] = {T(0.5 * (p[1].x + C[10].x)), (C[50].y + C[44].y) / 2};
      q[4] = {T(0.4 * (q[1].x - C[4].x) + C[4].x), C[45].y};
      p[3] = {C[10].x + 10, C[50].y - 5};
      q[3] = {C[20].x, C[52].y};
      break;
    case 10:
      p[0] = {C[1].x + 2, C[45].y};
      q[0] = {C[4].x - 2, C[45].y};
      p[2] = {C[11].x, T(0.5 * (C[43].y + C[42].y))};
      q[2] = {C[19].x, T(0.5 * (C[45].y + C[46].y))};
      p[1] = {(p[0].x + C[11].x) / 2, (C[45].y + p[2].y) / 2};
      q[1] = {T(0.5 * (q[0].x + C[19].x)), T(0.5 * (C[45].y + q[2].y))};
      // The search starts 5 pixels inward of point 0; if it finds no edge, that start becomes the
      // point's x.
      p[4] = {L(p[0].x + 5, C[48].y), C[48].y};
      q[4] = {R(q[0].x - 5, C[52].y), C[52].y};
      p[3] = {(p[0].x + C[11].x) / 2, T(0.5 * (C[44].y + C[50].y))};
      q[3] = {T(0.5 * (q[0].x + C[19].x)), T(0.5 * (C[44].y + C[50].y))};
      break;
    default:
      break;
  }
}
