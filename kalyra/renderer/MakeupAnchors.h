// The makeup anchors: 47 points around cheeks, forehead, eyes and mouth that the foundation,
// powder and blush areas are cut along, computed from the control points; and the brow shapes.
#pragma once
#include "platform/core/Geometry.h"

constexpr int kMakeupAnchorCount = 47;
constexpr int kBrowPointCount = 8;

// The anchors' groups: first index and count. Left and right are sides of the image.
namespace anchor {
constexpr int kLeftCheek = 0, kRightCheek = 6, kCheekCount = 6;
constexpr int kForehead = 12, kForeheadCount = 10;  // forehead and nose bridge
constexpr int kLeftEye = 22, kRightEye = 28, kEyeCount = 6;
constexpr int kMouth = 34, kMouthCount = 4;
constexpr int kOutline = 38;  // the face outline's nine control points
}  // namespace anchor

// BrowShape: 0 to 3; other values leave brows unchanged.
using BrowShape = int;

// The shape's moves of the eight brow points into out (brow may be out).
void MoveBrowPoints(const POINT brow[kBrowPointCount], POINT out[kBrowPointCount], BrowShape shape, bool rightBrow);
// Anchors from the control points; with an origin or a scale they are moved into that frame.
void ComputeMakeupAnchors(const POINT controlPoints[56], POINT anchors[kMakeupAnchorCount], int originX, int originY,
                          double scale);
