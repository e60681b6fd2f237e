// What the foundation and powder builders share: the control point groups they cut out of the
// face and the fill of a layer bitmap with one colour at per-pixel alphas.
#pragma once
#include <cstdint>
#include <vector>

#include "kalyra/renderer/LandmarkModel.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

// The region minus the closed curves through the eight control points of each eye, each brow and
// the mouth; region stays the caller's.
void ExcludeEyesBrowsMouth(Gdiplus::Region* region, const ControlPointSet& controlPoints);

// Every pixel gets the colour (a COLORREF, 0x00BBGGRR) and its alpha from alpha (row by row, the
// bitmap's size); false when the bitmap cannot be locked or the sizes differ.
bool FillLayerColor(Gdiplus::Bitmap* bitmap, COLORREF color, const std::vector<uint8_t>& alpha);

// Smallest and largest x and y of the points; false for no points.
bool PointBox(const POINT* points, int count, RECT& box);
