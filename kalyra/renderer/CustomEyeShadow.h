// The custom eye shadow: up to three areas per eye computed from the eye and brow control points,
// each filled with the photo tinted to one colour, the eye cut out and the result softened. Also
// the band around an eye that the eye-shadow brush may paint in. Plain functions over the photo
// and the points, so they run headless.
#pragma once
#include <cstdint>

#include "kalyra/renderer/LandmarkModel.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

inline constexpr int kShadowArea1Points = 8, kShadowArea2Points = 8, kShadowArea3Points = 5;
inline constexpr int kShadowStyleCount = 4;

// One eye's three outlines in photo pixels; each is the control polygon of a closed curve. The
// arrays are independent: a point two areas share is copied, so dragging it moves one area only.
struct ShadowOutlines {
  POINT area1[kShadowArea1Points]{};
  POINT area2[kShadowArea2Points]{};
  POINT area3[kShadowArea3Points]{};
};

// The image's left eye (control points 9 to 16, brow point 31) and its right eye (17 to 24, brow
// point 39), for style 0 to 3; style 3 drops area 1's lower edge below the lid line. False when
// the lid lies at or above the brow point: the outlines then lie on the lid line and the eye
// gets no shadow.
bool ComputeLeftShadowOutlines(const ControlPointSet& points, int style, ShadowOutlines& out);
bool ComputeRightShadowOutlines(const ControlPointSet& points, int style, ShadowOutlines& out);

// The layer's window: the outlines' box grown by one and a half box sizes on each side, cut to
// the photo. False when nothing of it is left (no width or no height).
bool ShadowLayerWindow(const ShadowOutlines& outlines, int photoWidth, int photoHeight, RECT& window);

struct ShadowColor {
  std::uint8_t red = 0, green = 0, blue = 0;
};

// The areas in use by style: area 1 always, area 2 from style 1, area 3 from style 2.
int ShadowAreasInUse(int style);

// The layer image of one eye: a new bitmap of the window's size (owned by the caller) holding the
// photo under the window tinted to colours[i] over area i + 1 (a later area wins where they
// overlap), transparent elsewhere and over the eye itself, blurred with sigma 3. Each area is
// rasterised once as a mask. Null for a window that is empty or leaves the photo.
Gdiplus::Bitmap* BuildShadowLayerImage(Gdiplus::Bitmap* photo, const RECT& window, const ShadowOutlines& outlines,
                                       const POINT eye[8], int style, const ShadowColor colors[3]);

// The band the eye-shadow brush paints in: the eye's outline widened about its centre until its
// lid point would reach the brow point, minus the eye itself. A new region (the caller's); null
// when the lid point is the centre.
Gdiplus::Region* EyePaintRegion(const POINT eye[8], POINT browPoint, POINT lidPoint);
