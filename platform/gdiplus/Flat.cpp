/*
 * Turns handle-style calls into calls on GraphicsPath, Pen, Region and Graphics objects. Each
 * function tests its handles and out pointers first and answers InvalidParameter for a null one;
 * otherwise it forwards the call, and where the class method returns a Status, that status goes
 * straight back. The create and clone functions hand out heap objects through an out pointer, and
 * the matching delete function must release them, exactly once. Combining a region with a path
 * goes through a temporary region, so the meaning of the combine modes lives in one switch.
 */
#include "platform/gdiplus/Flat.h"

namespace Gdiplus::DllExports {

GpStatus GdipCreatePath(GpFillMode fillMode, GpPath** path) {
  if (path == nullptr) return InvalidParameter;
  *path = new GraphicsPath(fillMode);
  return Ok;
}

GpStatus GdipDeletePath(GpPath* path) {
  // A null handle is reported as InvalidParameter, although delete itself would accept it, so
  // callers can't treat a repeated cleanup with a nulled handle as a success.
  if (path == nullptr) return InvalidParameter;
  delete path;
  return Ok;
}

GpStatus GdipAddPathLineI(GpPath* path, INT x1, INT y1, INT x2, INT y2) {
  return path ? path->AddLine(x1, y1, x2, y2) : InvalidParameter;
}

GpStatus GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2) {
  return path ? path->AddLine(x1, y1, x2, y2) : InvalidParameter;
}

GpStatus GdipAddPathCurveI(GpPath* path, const GpPoint* points, INT count) {
  return path ? path->AddCurve(points, count) : InvalidParameter;
}

GpStatus GdipAddPathCurve2I(GpPath* path, const GpPoint* points, INT count, REAL tension) {
  return path ? path->AddCurve(points, count, tension) : InvalidParameter;
}

GpStatus GdipAddPathClosedCurveI(GpPath* path, const GpPoint* points, INT count) {
  return path ? path->AddClosedCurve(points, count) : InvalidParameter;
}

GpStatus GdipAddPathClosedCurve2I(GpPath* path, const GpPoint* points, INT count, REAL tension) {
  return path ? path->AddClosedCurve(points, count, tension) : InvalidParameter;
}

GpStatus GdipClosePathFigure(GpPath* path) { return path ? path->CloseFigure() : InvalidParameter; }

GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit, GpPen** pen) {
  if (pen == nullptr) return InvalidParameter;
  *pen = new Pen(Color(color), width);
  return Ok;
}

GpStatus GdipDeletePen(GpPen* pen) {
  if (pen == nullptr) return InvalidParameter;
  delete pen;
  return Ok;
}

GpStatus GdipWidenPath(GpPath* path, GpPen* pen, GpMatrix* matrix, REAL flatness) {
  // Only path and pen are required; a null matrix is passed on to Widen as it is.
  return path && pen ? path->Widen(pen, matrix, flatness) : InvalidParameter;
}

GpStatus GdipCreateRegionPath(GpPath* path, GpRegion** region) {
  if (path == nullptr || region == nullptr) return InvalidParameter;
  *region = new Region(path);
  return Ok;
}

GpStatus GdipCreateRegionRectI(const Rect* rect, GpRegion** region) {
  if (rect == nullptr || region == nullptr) return InvalidParameter;
  *region = new Region(*rect);
  return Ok;
}

GpStatus GdipDeleteRegion(GpRegion* region) {
  if (region == nullptr) return InvalidParameter;
  delete region;
  return Ok;
}

GpStatus GdipCloneRegion(GpRegion* region, GpRegion** clone) {
  if (region == nullptr || clone == nullptr) return InvalidParameter;
  *clone = region->Clone();
  return Ok;
}

GpStatus GdipCombineRegionRegion(GpRegion* region, GpRegion* other, CombineMode mode) {
  if (region == nullptr || other == nullptr) return InvalidParameter;
  switch (mode) {
    case CombineModeReplace: {
      // The copy has to be taken before MakeEmpty: if region and other are the same object,
      // emptying first would lose the shape that Union is about to add.
      std::unique_ptr<Region> copy(other->Clone());
      region->MakeEmpty();
      return region->Union(copy.get());
    }
    case CombineModeIntersect: return region->Intersect(other);
    case CombineModeUnion: return region->Union(other);
    case CombineModeXor: return region->Xor(other);
    case CombineModeExclude: return region->Exclude(other);
    case CombineModeComplement: return region->Complement(other);
  }
  // Reached only when mode holds a value outside the enumeration; region is unchanged then.
  return InvalidParameter;
}

GpStatus GdipCombineRegionPath(GpRegion* region, GpPath* path, CombineMode mode) {
  if (region == nullptr || path == nullptr) return InvalidParameter;
  // The path becomes a region that lives only for this call.
  Region other(path);
  return GdipCombineRegionRegion(region, &other, mode);
}

GpStatus GdipTranslateRegionI(GpRegion* region, INT dx, INT dy) {
  return region ? region->Translate(dx, dy) : InvalidParameter;
}

GpStatus GdipIsVisibleRegionPointI(GpRegion* region, INT x, INT y, GpGraphics* graphics, BOOL* result) {
  if (region == nullptr || result == nullptr) return InvalidParameter;
  *result = region->IsVisible(x, y, graphics);
  // The status says only that the arguments were usable; whether the point is inside is in
  // *result, so a point outside still returns Ok.
  return Ok;
}

GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height) {
  if (graphics == nullptr || image == nullptr) return InvalidParameter;
  return graphics->DrawImage(image, x, y, width, height);
}

}  // namespace Gdiplus::DllExports
