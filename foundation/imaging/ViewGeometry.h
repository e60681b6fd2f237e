// Integer geometry of every window that shows an image: where the photo sits, how zoom moves
// the display rectangle, how points map between screen and image, hit tests and bounded drags.
// Rectangles are left, top, right, bottom with right and bottom exclusive.
#pragma once
#include "platform/core/Geometry.h"

// The rectangle, in the area's own coordinates, where an image is shown: 1:1 and centred when it
// fits, else 96 % of the limiting side with 2 % margins, aspect kept. Empty for empty sizes.
CRect FitImageRect(const CRect& area, int imageWidth, int imageHeight);

// The display rectangle at a new zoom percent that keeps image point (x, y) where it is on the
// screen. The client rectangle is not used.
CRect ZoomRectAboutImagePoint(const CRect& display, const CRect& client, int imageWidth,
                              int imageHeight, int x, int y, int percent);

// The image at percent, centred on the centre of rect. The second rectangle is not used.
CRect CenterZoomedRect(const CRect& rect, const CRect& unused, int imageWidth, int imageHeight,
                       int percent);

CPoint ViewToImagePoint(int x, int y, int originX, int originY, int percent);
CPoint ImageToViewPoint(int x, int y, int originX, int originY, int percent);

// True when (pointX, pointY) lies in the rectangle (x - r, y - r, x + r, y + r).
bool IsPointNear(int x, int y, int r, int pointX, int pointY);

// rect moved by the drag when the moved rectangle lies strictly inside bounds, else rect.
CRect MoveRectInside(const CRect& rect, int startX, int startY, int endX, int endY,
                     const CRect& bounds);
