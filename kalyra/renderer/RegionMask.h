// Region coverage as flags per pixel, taken from the region's row spans rather than from one
// point test per pixel: the lip and brow builders test every pixel of their blocks.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
class Region;
class GraphicsPath;
}  // namespace Gdiplus

// Flags (1 inside) for a w x h grid over the region moved by (dx, dy); all 0 for a null region.
std::vector<uint8_t> RegionInsideMask(const Gdiplus::Region* region, int dx, int dy, int w, int h);

// The area of a closed cardinal spline (tension 0.5) through the points, as a new region.
Gdiplus::Region* ClosedCurveRegion(const POINT* points, int count);
// The same curve widened by a pen of that width (flatness 0.25), as a new region.
Gdiplus::Region* ClosedCurveBandRegion(const POINT* points, int count, float penWidth);
// A new region of the path widened by a pen of that width (flatness 0.25); the path is kept.
Gdiplus::Region* WidenedPathRegion(const Gdiplus::GraphicsPath& path, float penWidth);

// Makeup kept off an eye: the alpha of an image stretched over `rect` (photo pixels) is cut by the
// share of each pixel inside the closed curve through the opening's points (photo pixels), from
// 8 x 8 samples per pixel so that the cut edge is smooth. Nothing happens without pixels.
void ClearOpeningCover(Gdiplus::Bitmap* image, const RECT& rect, const POINT* opening, int count);
// The other way round, for what belongs inside the eye (a lens): only the share of each pixel
// inside the opening keeps its alpha. An opening of no area leaves the image as it is.
void KeepOpeningCover(Gdiplus::Bitmap* image, const RECT& rect, const POINT* opening, int count);
