// The double-eyelid crease: a band cut from a grey template, laid along a smooth curve through
// up to five clicked points. The view's RenderDoubleEyelid drives these steps per eyelid.
#pragma once
#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

namespace Gdiplus {
class Bitmap;
}

namespace eyelid {

// The crease alpha of one template grey at opacity s (0..1): greys 48..150 fade from full
// strength to none; greys outside that range wrap round as bytes.
BYTE CreaseAlpha(int grey, double s);
// A new bitmap of the template's size: black, alpha from each pixel's grey. Null without pixels.
Gdiplus::Bitmap* CreaseMask(Gdiplus::Bitmap* templ, double s);
// The entries of a five-point list up to the first with x = -1.
int TakePoints(const POINT list[5], POINT out[5]);
// The points' box (min x, min y - 10, max x, max y).
RECT HitBox(const POINT* points, int count);
// The layer rectangle: the points' box grown by the thickness T (2T to the right and below),
// clipped to a photo of photoW x photoH. False when nothing of it lies on the photo.
bool LayerRect(const POINT* points, int count, double thickness, int photoW, int photoH, RECT& rect);
// The crease layer of the rectangle's size, points in photo pixels. A missing mask gives a
// transparent layer; null when the points span less than a pixel.
Gdiplus::Bitmap* RenderCrease(const POINT* points, int count, const RECT& rect, double thickness,
                              Gdiplus::Bitmap* mask);

}  // namespace eyelid
