// Where a preset lands on a face image: photo points mapped by a scale and an offset, the two eye
// boxes the eye templates are stretched into, the box rules of the layer bitmaps, and the
// outlines of the blush shapes, the powder areas and the inner lip.
#pragma once
#include <vector>

#include "kalyra/renderer/LandmarkModel.h"
#include "platform/core/Geometry.h"

// The view's face model as the renderer copies it at the start of a rendering.
struct PresetFace {
  ControlPointSet cp{};
  LandmarkSet lm{};
  KeyPointSet kp{};
};

inline int Trunc(double v) { return static_cast<int>(v); }

// An image cut from the photo at offset (dx, dy) and scaled by s.
struct PresetFrame {
  double s = 1.0;
  int dx = 0, dy = 0;

  double X(double photoX) const { return s * (photoX - dx); }
  double Y(double photoY) const { return s * (photoY - dy); }
  // The difference is taken in integers first.
  POINT Map(POINT p) const { return POINT{Trunc((p.x - dx) * s), Trunc((p.y - dy) * s)}; }
};

// An eye box: a template pixel is unitX across and unitY down; the box starts at (x, y).
struct EyeBox {
  double unitX = 0.0, unitY = 0.0;
  int x = 0, y = 0;
  // Where a W x H template lands: (left, top, right, bottom).
  RECT Place(int w, int h) const {
    return RECT{x, y, x + Trunc(w * unitX), y + Trunc(h * unitY)};
  }
};
EyeBox LeftEyeBox(const ControlPointSet& cp, const PresetFrame& f);
EyeBox RightEyeBox(const ControlPointSet& cp, const PresetFrame& f);

// Layer boxes around the points' bounding box, limited to a W x H image (left and top at least 0):
// wide reaches twice the box beyond it on every side; narrow half a width beside it and two
// heights above and below. Null rectangle contents when the points are empty.
RECT WideBox(const std::vector<POINT>& points, int W, int H);
RECT NarrowBox(const std::vector<POINT>& points, int W, int H);

// The five points of each cheek for blush shape `shape` (other values take the default shape)
// from the mapped control points; false when the shape cannot be made (shape 0 on a face
// without height).
bool BlushShapePoints(int shape, const POINT sp[kControlPointCount], POINT a[5], POINT b[5]);

// The inner lip outline from the two mapped mouth corners and the corners' photo distance w;
// integer division of w·k by 263 for the lip colour, floating for the liner.
std::vector<POINT> InnerLipPoints(POINT leftCorner, POINT rightCorner, int w, double s, bool integerSteps);

// A powder area's outline (area 1 to 7) for the first side or the mirror side (areas 2 to 5);
// `open` is set for the open curves of areas 2 and 3. Empty for an area without that side.
std::vector<POINT> PowderAreaPoints(int area, bool mirror, const PresetFace& face, const PresetFrame& f, bool* open);
// Areas 1 and 2 take the wide box rule, the others the narrow one.
inline bool PowderAreaIsWide(int area) { return area == 1 || area == 2; }
