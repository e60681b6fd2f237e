// The brow layers' geometry and the pixel steps of computed brows and brow removal, usable
// without a view.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus
struct MakeupLayer;

// New region (the closed curve through the eight points), a zero bitmap of the points' box plus
// 8 pixels on every side, and the rectangle that places it.
void SetBrowGeometry(MakeupLayer& layer, const POINT points[8]);

// The computed brow of a W x H layer: skin colour over the old brow where the new one does not
// cover it (blurred, sigma 1), the new brow in its colour at the given alpha on top (blurred,
// sigma 2, drawn one pixel narrower and lower). oldBrow and newBrow are in photo coordinates;
// without a skin colour (sample outside the photo) no skin is painted.
Gdiplus::Bitmap* ComputedBrowImage(const RECT& rect, const Gdiplus::Region* oldBrow, const Gdiplus::Region* newBrow,
                                   const COLORREF* skin, COLORREF browColor, BYTE browAlpha);

// One blue, green or red byte of the brow cover: 180/255 skin and 75/255 brow, truncated.
BYTE BrowCoverByte(BYTE brow, BYTE skin);

struct BrowRemovalPass {
  int coverAlpha = 0;  // with blend: alpha of the cover and of the old brow laid under it
  int browAlpha = 0;
  double sigma = 2.0;
  bool blend = false;
  bool leftBrow = true;  // where the skin patch lies: half a width (left) or a width (right) inward
};

// The skin patch for a brow rectangle: one brow height above it, shifted toward the face's middle.
RECT BrowSamplePatch(const RECT& rect, bool leftBrow);
// The brow rectangle limited to the photo.
RECT ClampToPhoto(const RECT& rect, int photoWidth, int photoHeight);
// Paints the brow outlined by the eight control points over with forehead skin in the photo. The
// rectangle is first limited to the photo; nothing changes when the skin patch does not lie wholly
// inside the photo. True when the photo was painted.
bool RemoveBrow(Gdiplus::Bitmap* photo, const RECT& rect, const POINT controlPoints[8], const BrowRemovalPass& pass);

extern const BrowRemovalPass kLeftBrowBlendPass, kLeftBrowPlainPass, kRightBrowBlendPass, kRightBrowPlainPass;
