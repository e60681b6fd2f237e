// The left bar: its feature tabs and the makeup builders that are its methods.
#pragma once
#include "platform/core/Geometry.h"

constexpr int kMakeupAnchorCount = 47;
constexpr int kBrowPointCount = 8;

// BrowShape: 0 to 3; other values leave brows unchanged.
using BrowShape = int;

class CBarLeft {
 public:
  // Anchors from the view's control points; with an origin or a scale they are moved into that frame.
  void ComputeAnchorPoints(POINT anchors[kMakeupAnchorCount], int originX, int originY, double scale);
  // Template form: moves computed from the view's landmark brow, written into out.
  void ShapeBrowTemplateRight(POINT out[kBrowPointCount], BrowShape shape);
  void ShapeBrowTemplateLeft(POINT out[kBrowPointCount], BrowShape shape);
  // Polygon form: the same moves from the polygon's own points, in place.
  void ApplyBrowShapeRight(POINT polygon[kBrowPointCount], BrowShape shape);
  void ApplyBrowShapeLeft(POINT polygon[kBrowPointCount], BrowShape shape);
};

// The shared arithmetic of the brow shapes and anchors, usable without a view.
void MoveBrowPoints(const POINT brow[kBrowPointCount], POINT out[kBrowPointCount], BrowShape shape, bool rightBrow);
void ComputeMakeupAnchors(const POINT controlPoints[56], POINT anchors[kMakeupAnchorCount], int originX, int originY,
                          double scale);
