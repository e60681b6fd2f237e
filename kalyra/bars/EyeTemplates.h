// What the eye-template and coloured-lens controllers of the left bar share: loading a template
// picture, the colour-part count of an eye-shadow name, the placement of a 71 x 47 eye template on
// the photo, the eye outline regions, and the lens slot pictures (a lens scaled, placed and cut to
// the eye opening in template units, then coloured).
#pragma once
#include "kalyra/app/OverlayComposer.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus
class CBarLeft;
class CChildDlgRecord;
struct MakeupLayer;

// Every eye template is drawn in a box of 71 x 47 units in which the eye is 36 wide and 16 high.
inline constexpr int kEyeTemplateWidth = 71;
inline constexpr int kEyeTemplateHeight = 47;

// A 32-bit ARGB picture of the file, owned by the caller; null when it is missing, unreadable or
// of no size, so that a broken template never reaches a layer.
Gdiplus::Bitmap* LoadTemplatePicture(const CString& path);

// The colour parts an eye-shadow template has: 1 for "dan-", 2 for "-d-", 3 for "-t-" in the
// material part of the path (a later marker wins); `previous` when none is there.
int EyeShadowPartCount(const CString& path, int previous);

// Where a w x h template of eye `which` (0 the image's left) lies on the photo, unturned: the eye
// box's corner and the picture's size in photo pixels, each truncated.
RECT EyeBoxRect(const EyeGeometry& eyes, int which, int width, int height);

// The eye area: a closed curve through the eye's eight control points (9..16 for the image's
// left eye, 17..24 for its right); a new region owned by the caller.
Gdiplus::Region* EyeOutlineRegion(const ControlPointSet& controlPoints, int which);

// Lens radius in template units for the lens-size slider's position (10..190 gives 1..19).
int LensRadius(int sliderPosition);

// One lens in template units: its centre (default place plus the offset) and the eye opening.
struct LensPlace {
  POINT centre;
  POINT opening[4];
};
LensPlace LensPlaceFor(int which, POINT offset);

// The 71 x 47 slot picture: the lens scaled to 2r x 2r around the centre, transparent wherever
// the eye opening does not cover the pixel. Null without a lens picture or for r < 1.
Gdiplus::Bitmap* DrawLensSlot(Gdiplus::Bitmap* lens, int radius, const LensPlace& place);
// The same with the lens scaled to 2rx x 2ry: the eye units across and down differ, so a lens
// that is round on the photo has two radii in the template.
Gdiplus::Bitmap* DrawLensSlot(Gdiplus::Bitmap* lens, int radiusX, int radiusY, const LensPlace& place);

// A lens that sits on the eye's own iris. The eye's points mark its corners and lids, not where
// it looks, and the iris is smaller than the fixed lens of the eye template, so a lens placed
// from the points alone lies off the iris and over the white. The iris disc found in the photo
// between eye `which`'s control points gives the lens centre (in template units, the offset
// added) and a round lens just inside its rim (0.85 of its radius) at slider position 100, the
// position being the size in percent. Without a photo or a dark round iris: the default place
// and LensRadius.
// The offsets a new photo gives the lenses: the right lens's (1, 1) belongs to its template
// place, so on a found iris only what a nudge adds to them moves the lens off the iris.
constexpr POINT kNewPhotoLensOffset[2] = {{0, 0}, {1, 1}};
struct LensFit {
  LensPlace place;
  int radiusX = 0, radiusY = 0;
};
LensFit LensOnIris(Gdiplus::Bitmap* photo, const ControlPointSet& controlPoints, int which, POINT offset,
                   int sliderPosition);
// The slot picture of eye `which`'s lens as the controller draws it: placed and sized by
// LensOnIris, then kept only where the eye's own opening (the closed curve through its control
// points) covers it, so that no lens lies on a lid the template's opening reaches past. Null
// as DrawLensSlot.
Gdiplus::Bitmap* DrawLensOnEye(Gdiplus::Bitmap* lens, Gdiplus::Bitmap* photo, const ControlPointSet& controlPoints,
                               int which, POINT offset, int sliderPosition);
// The slot picture in the colour (COLORREF): a grey shifts the lens's mean colour onto it, any other
// colour colorizes it with the colour's hue at saturation 50. A new picture; the input is kept.
Gdiplus::Bitmap* ColourLensSlot(Gdiplus::Bitmap* slot, COLORREF colour);

// The colour bar as an applied template wants it: docked above the bottom bar, shown and given
// the current feature's palette of that variant when it was hidden (and a feature tab is
// current); otherwise only repainted.
void ShowColorBarForTemplate(CBarLeft& bar, int variant);
// The slots that were empty become the history list's newest rows, left first (null list: none).
void AddNewRecords(CChildDlgRecord* list, MakeupLayer pair[2], bool leftNew, bool rightNew);
