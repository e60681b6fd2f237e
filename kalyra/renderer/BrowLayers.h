// The brow layers' geometry and the pixel steps of computed brows and brow removal, usable
// without a view.
#pragma once
#include <cstdint>
#include <vector>

#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/MakeupAnchors.h"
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
// sigma 2, drawn one pixel narrower and lower), no lighter than the photo under it when there is
// one. oldBrow and newBrow are in photo coordinates; without a skin colour (sample outside the
// photo) no skin is painted.
Gdiplus::Bitmap* ComputedBrowImage(const RECT& rect, const Gdiplus::Region* oldBrow, const Gdiplus::Region* newBrow,
                                   const COLORREF* skin, COLORREF browColor, BYTE browAlpha,
                                   Gdiplus::Bitmap* photo = nullptr);

// Draws a soft brow mask onto the image scaled to one pixel narrower and lower. Where the photo
// under the image at (left, top) is darker than the mask's colour (a light colour over dark
// hairs) that pixel is darkened to the photo's brightness first; elsewhere the mask is drawn as it is.
void DrawBrowMask(Gdiplus::Bitmap* image, Gdiplus::Bitmap* softMask, int left, int top, Gdiplus::Bitmap* photo);

// One blue, green or red byte of the brow cover: 180/255 skin and 75/255 brow, truncated.
BYTE BrowCoverByte(BYTE brow, BYTE skin);
// The cover of one B, G, R pixel under the brow from the patch pixel above it; a patch pixel
// darker (by its channel sum) than the brow pixel leaves the brow pixel as it is.
void CoverBrowPixel(BYTE* brow, const BYTE* skin);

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

// The brow layer's geometry from the brow's eight landmarks moved by the shape; nothing while the
// brow's first landmark is unset (x < 0). Right and left are sides of the image.
void BuildBrowRegion(MakeupLayer& layer, const LandmarkSet& landmarks, BrowShape shape, bool rightBrow);
// The computed brow image of the layer: the photo's own brow (its landmarks) covered with skin
// sampled from the photo beside it, the layer's region drawn in browColor at the layer's strength.
void CoverBrow(MakeupLayer& layer, const LandmarkSet& landmarks, Gdiplus::Bitmap* photo, bool rightBrow,
               COLORREF browColor);
// The image (staying the caller's; null gives a transparent one) scaled into the layer's
// rectangle, as its image and source image.
void SetBrowImage(MakeupLayer& layer, Gdiplus::Bitmap* image);

// What the eyebrow panel keeps: its tab, the Auto removal of the photo's own brows and whether it
// happened, the brows' extra height and the template points kept for the current photo.
struct BrowOptions {
  int currentTab = 0;       // 0 brow templates, 1 computed brows
  int browMode = 0;         // 1 Auto: the photo's own brows are painted over
  int leftBrowCovered = 0;  // the photo's own brow was already removed
  int rightBrowCovered = 0;
  int growPixels = 0;  // brows are drawn this many pixels taller above and below
  // The eight template points of each brow kept for the current photo.
  std::vector<POINT> leftBrowPoints;
  std::vector<POINT> rightBrowPoints;
};

// The face a template brow is drawn on, and the two photos its own brow is painted over in.
struct BrowFace {
  const LandmarkSet& landmarks;
  const ControlPointSet& controlPoints;
  BrowShape shape;
  Gdiplus::Bitmap* workPhoto;
  Gdiplus::Bitmap* originalPhoto;
};

// A template brow's geometry from its template points (the options' kept ones, else the brow's
// control points, then kept) moved by the face's shape; in Auto mode, the first time for this
// photo, the photo's own brow is painted over in the work and original photos. Nothing while the
// brow's first landmark is unset. options may be null.
void DrawTemplateBrow(MakeupLayer& layer, const BrowFace& face, BrowOptions* options, bool rightBrow);
// Both brow layers' geometry from the brow control points ([0] left, [1] right); with removeBrows
// the photo's own brows are painted over in photo, stopping at the first whose skin patch leaves it.
void ShadeBrows(MakeupLayer brows[2], const ControlPointSet& controlPoints, bool removeBrows, Gdiplus::Bitmap* photo);
