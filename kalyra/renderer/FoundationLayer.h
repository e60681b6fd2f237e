// What the foundation and powder builders share: the control point groups they cut out of the
// face and the fill of a layer bitmap with one colour at the alphas of row spans.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "kalyra/renderer/LandmarkModel.h"

namespace Gdiplus {
class Bitmap;
class Region;
class SpanSet;
}  // namespace Gdiplus

// The region minus the closed curves through the eight control points of each eye, each brow and
// the mouth; region stays the caller's.
void ExcludeEyesBrowsMouth(Gdiplus::Region* region, const ControlPointSet& controlPoints);

// Every pixel gets the colour (a COLORREF) with alpha 0, then the alpha of each span set in turn
// over its pixels (later sets win); false when the bitmap cannot be locked.
struct AlphaSpans {
  const Gdiplus::SpanSet* spans;
  uint8_t alpha;
};
bool FillLayerSpans(Gdiplus::Bitmap* bitmap, COLORREF color, std::initializer_list<AlphaSpans> sets);

// Smallest and largest x and y of the points; false for no points.
bool PointBox(const POINT* points, int count, RECT& box);
