// Small operations used all over: the left-right mirror of a bitmap (templates drawn for one eye
// or brow serve the other), the crosshair marker over a point being positioned, and the
// rotation of an integer point about a centre.
#pragma once
#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

#include "platform/gdiplus/DeviceTarget.h"

namespace Gdiplus {
class Bitmap;
class Pen;
class Graphics;
}  // namespace Gdiplus

// Destination pixel (width - 1 - x, y) = source pixel (x, y), all four bytes, over the source's
// size; the destination is at least as large as the source.
void MirrorHorizontal(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);

// Destination pixel (width - 1 - x, y) = source pixel (x, y), all four bytes. The destination
// rows are destinationStride bytes apart (it may be wider than the source).
void MirrorPixels(BYTE* destination, int destinationStride, const BYTE* source, int width,
                  int height);

// An anti-aliased circle of diameter 18 around (x, y) and four ticks from 12 to 2 pixels away
// from it, drawn with the caller's pen on the device context; the point itself stays visible.
void DrawCrosshairMarker(HDC hdc, int x, int y, const Gdiplus::Pen* pen);
// The same marker on a graphics object the caller already paints with (a bitmap's, say); its
// smoothing mode is as it was afterwards.
void DrawCrosshairMarker(Gdiplus::Graphics& graphics, int x, int y, const Gdiplus::Pen* pen);

// Turns point by -angle (radians) about centre in the usual orientation, that is
// counter-clockwise on a screen whose y grows downwards; each coordinate truncated toward zero.
void RotatePoint(POINT& point, POINT centre, double angle);
