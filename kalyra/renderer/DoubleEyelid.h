// The double-eyelid crease: a band cut from a grey template, laid along a smooth curve through
// up to five clicked points.
#pragma once
#include <memory>
#include <string>

#include "kalyra/renderer/LandmarkModel.h"
#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

namespace Gdiplus {
class Bitmap;
}

namespace eyelid {

// The crease alpha of one template grey at opacity s (0..1): greys 48..150 fade from full
// strength to none; darker greys give full strength, paler ones none.
BYTE CreaseAlpha(int grey, double s);
// A new bitmap of the template's size: black, alpha from each pixel's grey. Null without pixels.
std::unique_ptr<Gdiplus::Bitmap> CreaseMask(Gdiplus::Bitmap* templ, double s);
// The entries of a five-point list up to the first with x = -1.
int TakePoints(const POINT list[5], POINT out[5]);
// The points' box (min x, min y - 10, max x, max y).
RECT HitBox(const POINT* points, int count);
// The layer rectangle: the points' box grown by the thickness T (2T to the right and below),
// clipped to a photo of photoW x photoH. False when nothing of it lies on the photo.
bool LayerRect(const POINT* points, int count, double thickness, int photoW, int photoH, RECT& rect);
// The crease layer of the rectangle's size, points in photo pixels, its edges softened by a blur
// of thickness / 10 pixels (at least 0.8). A missing mask gives a
// transparent layer; null when the points span less than a pixel.
std::unique_ptr<Gdiplus::Bitmap> RenderCrease(const POINT* points, int count, const RECT& rect, double thickness,
                                              Gdiplus::Bitmap* mask);
// The crease is a shadow on the lid, never over the eye: the layer at `rect` loses its alpha
// inside both eye openings of the control points, with a smooth cut edge, and all of it where
// the photo, when given, shows dark glasses instead of the eyes and their lids.
void KeepOffEyes(Gdiplus::Bitmap* layer, const RECT& rect, const ControlPointSet& controls,
                 const Gdiplus::Bitmap* photo = nullptr);

}  // namespace eyelid

constexpr int kEyelidPointCount = 5;

// The double-eyelid panel's settings as the crease renderer reads them.
struct EyelidSettings {
  int editedEyelid = 0;           // 0 rebuild both creases, 1 only the first, 2 only the second
  int eyelidStrength = 115;       // 0 to 200; the crease opacity is eyelidStrength / 200
  double eyelidThickness = 15.0;  // 1 to 20: layer margin and crease band height
  int eyelidSize = 24;            // 5 to 50; becomes the view's paintMargin
  // Photo pixels; a list ends at its first entry with x = -1.
  POINT firstEyelidPoints[kEyelidPointCount] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
  POINT secondEyelidPoints[kEyelidPointCount] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
  int pointCount = 0;  // 0 to 10
};

// Where one crease goes: its layer and a copy of it (both owned, replaced), the layer's place on
// the photo, the points' hit box and the paint margin the crease size sets.
struct EyelidCrease {
  std::unique_ptr<Gdiplus::Bitmap>& layer;
  std::unique_ptr<Gdiplus::Bitmap>& source;
  RECT& layerRect;
  RECT& hitBox;
  int& paintMargin;
};

// Crease `which` (0 first, 1 second) from its points on the photo, cut from the grey template
// "SkinBag\Default\x.bmp" of the program folder, kept out of the eye openings of `controls`. Fewer than two points, a layer off the photo
// or points spanning less than a pixel leave the layer as it was.
void RenderEyelidCrease(const EyelidSettings& settings, int which, Gdiplus::Bitmap* photo,
                        const std::wstring& programFolder, const ControlPointSet& controls, EyelidCrease crease);
