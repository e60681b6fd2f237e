#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarLeft.h"

namespace {
int Mid(int u, int v) { return static_cast<int>((u + v) * 0.5); }
}  // namespace

void ComputeMakeupAnchors(const POINT cp[56], POINT a[kMakeupAnchorCount], int originX, int originY, double scale) {
  // Left cheek.
  a[0] = {cp[1].x + 2, cp[42].y - 6};
  a[2] = {cp[13].x, cp[42].y};
  a[1] = {Mid(a[0].x, a[2].x), cp[42].y};
  a[3] = {cp[43].x - 10, cp[44].y};
  a[5] = {a[0].x + 8, cp[44].y};
  a[4] = {Mid(a[3].x, a[5].x), cp[44].y + 12};
  // Right cheek.
  a[6] = {cp[4].x - 10, cp[46].y - 6};
  a[8] = {cp[17].x + 4, cp[46].y};
  a[7] = {Mid(a[6].x, a[8].x), cp[46].y};
  a[9] = {cp[45].x + 10, cp[44].y};
  a[11] = {a[6].x - 8, cp[44].y};
  a[10] = {Mid(a[9].x, a[11].x), cp[44].y + 12};
  // Forehead and nose bridge.
  a[12] = {cp[8].x - 10, Mid(cp[8].y, cp[31].y)};
  a[13] = {cp[8].x, cp[8].y + 10};
  a[14] = {cp[7].x, cp[6].y};
  a[15] = {cp[6].x, cp[6].y + 10};
  a[16] = {cp[6].x + 10, Mid(cp[6].y, cp[39].y)};
  a[17] = {cp[37].x - 6, cp[35].y};
  a[18] = {cp[46].x - 6, cp[42].y + 10};
  a[19] = {cp[44].x, cp[43].y};
  a[20] = {cp[42].x + 6, cp[42].y + 10};
  a[21] = {cp[25].x + 6, cp[27].y};
  // Around the left eye.
  a[22] = {cp[41].x - 4, cp[41].y};
  a[23] = {cp[32].x, cp[32].y + 10};
  a[24] = {cp[30].x, cp[30].y + 8};
  a[25] = {cp[9].x - 10, cp[9].y};
  a[26] = {cp[9].x, cp[9].y + 10};
  a[27] = {cp[12].x + 2, cp[12].y + 10};
  // Around the right eye.
  a[28] = {cp[47].x + 2, cp[41].y};
  a[29] = {cp[38].x, cp[38].y + 10};
  a[30] = {cp[40].x, cp[40].y + 8};
  a[31] = {cp[21].x + 10, cp[21].y};
  a[32] = {cp[21].x, cp[21].y + 10};
  a[33] = {cp[18].x + 2, cp[18].y + 10};
  // Around the mouth.
  a[34] = {cp[48].x - 8, cp[48].y};
  a[35] = {cp[44].x, cp[44].y + 8};
  a[36] = {cp[52].x + 8, cp[52].y};
  a[37] = {cp[54].x, cp[54].y + 20};
  // The face outline's control points.
  for (int i = 0; i < 9; ++i) a[38 + i] = cp[i];

  if (originX != 0 || originY != 0 || scale != 1.0) {
    for (int i = 0; i < kMakeupAnchorCount; ++i) {
      a[i].x = static_cast<int>(scale * (a[i].x - originX));
      a[i].y = static_cast<int>(scale * (a[i].y - originY));
    }
  }
}

void MoveBrowPoints(const POINT brow[kBrowPointCount], POINT out[kBrowPointCount], BrowShape shape, bool right) {
  if (shape < 0 || shape > 3) return;
  // d is taken once from the points as they were on entry (brow may alias out).
  POINT R[kBrowPointCount];
  for (int i = 0; i < kBrowPointCount; ++i) R[i] = brow[i];
  auto set = [&](int i, int x, int y) { out[i] = POINT{x, y}; };
  auto lowerY = [&](int i, int by) { out[i].y = R[i].y - by; };
  int d = 0;
  if (right) {
    switch (shape) {
      case 0:
        d = R[0].x - R[1].x;
        set(1, R[1].x + d / 2, R[1].y - d / 4);
        set(7, R[7].x + d / 2, R[7].y - d / 5);
        break;
      case 1:
        d = R[3].x - R[4].x;
        set(3, R[3].x - d / 3, R[3].y - d / 5);
        set(5, R[5].x - d / 3, R[5].y - d / 5);
        break;
      case 2:
        d = R[0].x - R[1].x;
        set(3, R[3].x + d / 2, R[3].y - d / 4);
        set(5, R[5].x + d / 2, R[5].y - d / 4);
        lowerY(2, d / 4);
        lowerY(6, d / 4);
        lowerY(1, d / 2);
        lowerY(7, d / 2);
        break;
      case 3:
        d = R[3].x - R[4].x;
        set(1, R[1].x + d / 2, R[1].y - d / 4);
        set(7, R[7].x + d / 2, R[7].y - d / 4);
        lowerY(0, d / 2);
        break;
    }
  } else {
    switch (shape) {
      case 0:
        d = R[4].x - R[3].x;
        set(3, R[3].x + d / 2, R[3].y + d / 4);
        set(5, R[5].x + d / 2, R[5].y + d / 5);
        break;
      case 1:
        d = R[0].x - R[1].x;
        set(1, R[1].x + d / 3, R[1].y - d / 5);
        set(7, R[7].x + d / 3, R[7].y - d / 5);
        break;
      case 2:
        d = R[0].x - R[1].x;
        set(1, R[1].x - d / 2, R[1].y - d / 4);
        set(7, R[7].x - d / 2, R[7].y - d / 4);
        lowerY(2, d / 4);
        lowerY(6, d / 4);
        lowerY(3, d / 2);
        lowerY(5, d / 2);
        break;
      case 3:
        d = R[3].x - R[4].x;
        set(3, R[3].x + d / 2, R[3].y - d / 4);
        set(5, R[5].x + d / 2, R[5].y - d / 4);
        lowerY(4, d);
        break;
    }
  }
}

void CBarLeft::ComputeAnchorPoints(POINT anchors[kMakeupAnchorCount], int originX, int originY, double scale) {
  const CKalyraView* view = GetKalyraView();
  if (!view) return;
  ComputeMakeupAnchors(view->controlPoints.data(), anchors, originX, originY, scale);
}

void CBarLeft::ShapeBrowTemplateRight(POINT out[kBrowPointCount], BrowShape shape) {
  if (const CKalyraView* view = GetKalyraView()) MoveBrowPoints(&view->landmarks[28], out, shape, true);
}

void CBarLeft::ShapeBrowTemplateLeft(POINT out[kBrowPointCount], BrowShape shape) {
  if (const CKalyraView* view = GetKalyraView()) MoveBrowPoints(&view->landmarks[36], out, shape, false);
}

void CBarLeft::ApplyBrowShapeRight(POINT polygon[kBrowPointCount], BrowShape shape) {
  MoveBrowPoints(polygon, polygon, shape, true);
}

void CBarLeft::ApplyBrowShapeLeft(POINT polygon[kBrowPointCount], BrowShape shape) {
  MoveBrowPoints(polygon, polygon, shape, false);
}
