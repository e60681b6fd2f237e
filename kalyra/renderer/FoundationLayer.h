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

struct MakeupLayer;

// Smallest and largest x and y of the points; false for no points.
bool PointBox(const POINT* points, int count, RECT& box);

// The foundation layer's region (the face outline without eyes, brows and mouth, in layer
// coordinates) and a new empty image twice the outline's width and four times its height, placed
// at origin on the photo. An outline without width or height leaves both as they were.
void BuildFoundationRegion(MakeupLayer& layer, POINT& origin, const ControlPointSet& controlPoints);
// The foundation image at origin: the layer's colour over its region within the face region (null
// limits nothing) at the level's alphas, stronger on the anchor groups, blurred. Level 1 heavy,
// 2 medium, any other light.
void BuildFoundationLayer(MakeupLayer& layer, POINT origin, const ControlPointSet& controlPoints,
                          const Gdiplus::Region* faceRegion, int level);
// Powder area 1 to 7 (other areas do nothing): the regions and rectangles of its first layer and,
// for areas 2 to 5, of its second.
void BuildPowderAreaRegion(MakeupLayer& first, MakeupLayer& second, const ControlPointSet& controlPoints,
                           const LandmarkSet& landmarks, int area);
// Powder area 1 to 7 coloured: the first layer in its own colour, the second (not for area 7) in
// secondColor, both blurred.
void ColorPowderArea(MakeupLayer& first, MakeupLayer& second, COLORREF secondColor, int area);
