// The flat entry points some of the program's code calls instead of the classes: thin wrappers
// over GraphicsPath, Pen, Region and Graphics with the platform's names.
#pragma once
#include "platform/gdiplus/Graphics.h"

namespace Gdiplus {

using GpStatus = Status;
using GpPath = GraphicsPath;
using GpPen = Pen;
using GpRegion = Region;
using GpGraphics = Graphics;
using GpImage = Image;
using GpMatrix = Matrix;
using GpFillMode = FillMode;
using GpUnit = Unit;
using GpPoint = Point;
using GpPointF = PointF;

namespace DllExports {

// The caller owns the new path and gives it back through GdipDeletePath; path must point to a
// variable that receives the handle.
GpStatus GdipCreatePath(GpFillMode fillMode, GpPath** path);
GpStatus GdipDeletePath(GpPath* path);
GpStatus GdipAddPathLineI(GpPath* path, INT x1, INT y1, INT x2, INT y2);
GpStatus GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2);
// Without a tension argument the curve uses whatever AddCurve applies by default; the variants
// with a 2 in their name pass the caller's tension on.
GpStatus GdipAddPathCurveI(GpPath* path, const GpPoint* points, INT count);
GpStatus GdipAddPathCurve2I(GpPath* path, const GpPoint* points, INT count, REAL tension);
GpStatus GdipAddPathClosedCurveI(GpPath* path, const GpPoint* points, INT count);
GpStatus GdipAddPathClosedCurve2I(GpPath* path, const GpPoint* points, INT count, REAL tension);
GpStatus GdipClosePathFigure(GpPath* path);
GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
GpStatus GdipDeletePen(GpPen* pen);
GpStatus GdipWidenPath(GpPath* path, GpPen* pen, GpMatrix* matrix, REAL flatness);
GpStatus GdipCreateRegionPath(GpPath* path, GpRegion** region);
GpStatus GdipCreateRegionRectI(const Rect* rect, GpRegion** region);
GpStatus GdipDeleteRegion(GpRegion* region);
// The clone is a separate object with its own GdipDeleteRegion call.
GpStatus GdipCloneRegion(GpRegion* region, GpRegion** clone);
// The result is written into region, the first argument; other only supplies the second shape.
GpStatus GdipCombineRegionRegion(GpRegion* region, GpRegion* other, CombineMode mode);
GpStatus GdipCombineRegionPath(GpRegion* region, GpPath* path, CombineMode mode);
GpStatus GdipTranslateRegionI(GpRegion* region, INT dx, INT dy);
// The answer goes to *result, and the return value only reports null arguments.
GpStatus GdipIsVisibleRegionPointI(GpRegion* region, INT x, INT y, GpGraphics* graphics, BOOL* result);
GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height);

}  // namespace DllExports
}  // namespace Gdiplus
