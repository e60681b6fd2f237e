/*
 * Derives the makeup anchors from the located control points and reshapes a brow's eight points.
 * ComputeMakeupAnchors builds the anchors in photo pixels, takes midpoints with Mid, and only at
 * the end moves the whole array into the caller's frame. MoveBrowPoints works separately from it
 * and measures its shifts from the brow's own point spacing, so they grow with the brow. Neither
 * keeps state between calls.
 */
#include "kalyra/renderer/MakeupAnchors.h"

#include "kalyra/renderer/LandmarkModel.h"

namespace {
// The half is cut towards zero: 100 and 141 give 120.
int Mid(int u, int v) { return static_cast<int>((u + v) * 0.5); }
}  // namespace

// cp is still read after the first anchors are written, so the two arrays must not overlap. The
// fixed pixel offsets are added before scaling and therefore shrink or grow with scale.
void ComputeMakeupAnchors(const POINT cp[56], POINT a[kMakeupAnchorCount], int originX, int originY, double scale) {
  using namespace control;
  // Left cheek.
  a[0] = {cp[kLeftCheek].x + 2, cp[kNoseLeftSide].y - 6};
  a[2] = {cp[kLeftEyeRightCorner].x, cp[kNoseLeftSide].y};
  // Needs a[0] and a[2] first, which is why the indices are filled out of order; a[4], a[7] and
  // a[10] likewise wait for their neighbours.
  a[1] = {Mid(a[0].x, a[2].x), cp[kNoseLeftSide].y};
  a[3] = {cp[kNoseLeftWing].x - 10, cp[kNoseTip].y};
  a[5] = {a[0].x + 8, cp[kNoseTip].y};
  a[4] = {Mid(a[3].x, a[5].x), cp[kNoseTip].y + 12};
  // Right cheek.
  a[6] = {cp[kRightCheek].x - 10, cp[kNoseRightSide].y - 6};
  a[8] = {cp[kRightEyeLeftCorner].x + 4, cp[kNoseRightSide].y};
  a[7] = {Mid(a[6].x, a[8].x), cp[kNoseRightSide].y};
  a[9] = {cp[kNoseRightWing].x + 10, cp[kNoseTip].y};
  a[11] = {a[6].x - 8, cp[kNoseTip].y};
  a[10] = {Mid(a[9].x, a[11].x), cp[kNoseTip].y + 12};
  // Forehead and nose bridge.
  a[12] = {cp[kForeheadLeft].x - 10, Mid(cp[kForeheadLeft].y, cp[kLeftBrow + 6].y)};
  a[13] = {cp[kForeheadLeft].x, cp[kForeheadLeft].y + 10};
  a[14] = {cp[kForeheadTop].x, cp[kForeheadRight].y};
  a[15] = {cp[kForeheadRight].x, cp[kForeheadRight].y + 10};
  a[16] = {cp[kForeheadRight].x + 10, Mid(cp[kForeheadRight].y, cp[kRightBrow + 6].y)};
  a[17] = {cp[kRightBrow + 4].x - 6, cp[kRightBrow + 2].y};
  a[18] = {cp[kNoseRightSide].x - 6, cp[kNoseLeftSide].y + 10};
  a[19] = {cp[kNoseTip].x, cp[kNoseLeftWing].y};
  a[20] = {cp[kNoseLeftSide].x + 6, cp[kNoseLeftSide].y + 10};
  a[21] = {cp[kLeftBrow].x + 6, cp[kLeftBrow + 2].y};
  // Around the left eye.
  a[22] = {cp[kNoseBridgeLeft].x - 4, cp[kNoseBridgeLeft].y};
  a[23] = {cp[kLeftBrow + 7].x, cp[kLeftBrow + 7].y + 10};
  a[24] = {cp[kLeftBrow + 5].x, cp[kLeftBrow + 5].y + 8};
  a[25] = {cp[kLeftEyeLeftCorner].x - 10, cp[kLeftEyeLeftCorner].y};
  a[26] = {cp[kLeftEyeLeftCorner].x, cp[kLeftEyeLeftCorner].y + 10};
  a[27] = {cp[kLeftEye + 3].x + 2, cp[kLeftEye + 3].y + 10};
  // Around the right eye.
  a[28] = {cp[kNoseBridgeRight].x + 2, cp[kNoseBridgeLeft].y};
  a[29] = {cp[kRightBrow + 5].x, cp[kRightBrow + 5].y + 10};
  a[30] = {cp[kRightBrow + 7].x, cp[kRightBrow + 7].y + 8};
  a[31] = {cp[kRightEyeRightCorner].x + 10, cp[kRightEyeRightCorner].y};
  a[32] = {cp[kRightEyeRightCorner].x, cp[kRightEyeRightCorner].y + 10};
  a[33] = {cp[kRightEye + 1].x + 2, cp[kRightEye + 1].y + 10};
  // Around the mouth.
  a[34] = {cp[kMouthLeftCorner].x - 8, cp[kMouthLeftCorner].y};
  a[35] = {cp[kNoseTip].x, cp[kNoseTip].y + 8};
  a[36] = {cp[kMouthRightCorner].x + 8, cp[kMouthRightCorner].y};
  a[37] = {cp[kLowerLipMiddle].x, cp[kLowerLipMiddle].y + 20};
  // The face outline's control points.
  for (int i = 0; i < kOutlineCount; ++i) a[anchor::kOutline + i] = cp[i];

  // Skipped for the identity frame. Otherwise the origin is subtracted before scaling, so it is
  // given in unscaled photo pixels: x 131 with origin 100 and scale 0.5 gives 15.5, stored as 15.
  if (originX != 0 || originY != 0 || scale != 1.0) {
    for (int i = 0; i < kMakeupAnchorCount; ++i) {
      a[i].x = static_cast<int>(scale * (a[i].x - originX));
      a[i].y = static_cast<int>(scale * (a[i].y - originY));
    }
  }
}

// Writes only the points that the shape moves, so a separate out must already hold the brow's
// other points.
void MoveBrowPoints(const POINT brow[kBrowPointCount], POINT out[kBrowPointCount], BrowShape shape, bool right) {
  if (shape < 0 || shape > 3) return;
  // d is taken once from the points as they were on entry (brow may alias out).
  POINT R[kBrowPointCount];
  // The copy keeps every later read on the entry positions, even when out is brow and has been
  // partly overwritten.
  for (int i = 0; i < kBrowPointCount; ++i) R[i] = brow[i];
  auto set = [&](int i, int x, int y) { out[i] = POINT{x, y}; };
  // Subtracting from y raises the point in the image. Its x in out is not written.
  auto lowerY = [&](int i, int by) { out[i].y = R[i].y - by; };
  int d = 0;
  if (right) {
    switch (shape) {
      case 0:
        // With points 0 and 1 at x 200 and 180, d is 20: point 1 goes 10 right and 5 up, point 7
        // goes 10 right and 4 up.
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
        // d is negative when point 4 lies left of point 3, and then the plus signs move left and
        // up: x 50 and 70 give -20, so point 3 goes 10 left and 5 up.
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
