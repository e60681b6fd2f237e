// The blush templates: rules that put five points on each cheek from the face's control points,
// apart from any window so that they run on a plain point set. Template 0 is an ellipse per cheek
// (centre and angle kept for turning it later); templates 1 to 10 take points of the eyes, nose,
// mouth and face outline, some searching along a row for the face outline's edge.
#pragma once
#include <functional>
#include <vector>

#include "kalyra/renderer/BlushLayers.h"
#include "platform/core/Geometry.h"

inline constexpr int kBlushTemplates = 11;
// An edge search gives up after this many pixels in one direction and keeps its start.
inline constexpr int kBlushEdgeSearchLimit = 4096;

// Whether a pixel lies in the face-outline region.
using FaceInsideTest = std::function<bool(int x, int y)>;

// Row searches for the face outline's edge from x on row y. Each is bounded: a row that never
// meets the region (or never leaves it) gives x back.
int BlushLeftEdge(const FaceInsideTest& inside, int x, int y);       // last pixel outside the left boundary
int BlushRightEdge(const FaceInsideTest& inside, int x, int y);      // last pixel outside the right boundary
int BlushLeftInnerEdge(const FaceInsideTest& inside, int x, int y);  // second pixel inside the left boundary
int BlushRightInnerEdge(const FaceInsideTest& inside, int x, int y);

struct BlushEllipse {
  POINT centre[2]{};  // left cheek, right cheek
  int angleLeft = 0, angleRight = 0;  // degrees; the right one is 180 minus the left one
};

// Template 0's centres and angles. Control points 2 less than two pixels below 0 give no slope:
// the ellipses then stand upright (90 degrees) instead of dividing by zero.
BlushEllipse BlushEllipseFrame(const POINT* controls);
// One cheek's five ellipse points around centre at angle (degrees), sized by the face.
std::vector<POINT> BlushEllipsePoints(const POINT* controls, POINT centre, int angle);

// Both cheeks' points of template n (0 to 10) from the 56 control points; ellipse (may be null)
// receives template 0's frame. Another n gives five points (0, 0) per cheek.
void ComputeBlushTemplate(int n, const POINT* controls, const FaceInsideTest& inside, std::vector<POINT>& left,
                          std::vector<POINT>& right, BlushEllipse* ellipse);
