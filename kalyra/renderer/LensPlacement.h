// Where a coloured lens goes in its eye's 71 x 47 template: on the iris found in the photo, at a
// share of its size, cut to the eye opening. The lens controller and the preset renderer both
// place lenses this way, so a preset's lens lands where the bar's would.
#pragma once
#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/LensLayers.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
}

// Every eye template is drawn in a box of 71 x 47 units in which the eye is 36 wide and 16 high.
inline constexpr int kEyeTemplateWidth = 71;
inline constexpr int kEyeTemplateHeight = 47;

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

// One eye as a lens placement reads it, in the pixels of the picture searched.
struct LensEye {
  int which = 0;                   // 0 the image's left eye, 1 its right
  const POINT* points = nullptr;   // its eight control points
  const POINT* otherPoints = nullptr;  // the other eye's, when known
  double eyeDistance = 0.0;        // between the two eyes' middles
  LensBox box;                     // its template box
};
// Eye `which` of a control point set, with the template box the view draws its lens in.
LensEye LensEyeOf(const ControlPointSet& controlPoints, int which);

// A lens that sits on the eye's own iris. The eye's points mark its corners and lids, not where
// it looks, and the iris is smaller than the fixed lens of the eye template, so a lens placed
// from the points alone lies off the iris and over the white. The iris disc found in the photo
// between the eye's points gives the lens centre (in template units, the offset added) and a
// round lens inside its rim (0.8 of its radius) at slider position 100, the position being
// the size in percent. Without a photo or a dark round iris: the default place and LensRadius.
// Eyes open and close together: a faint disc in an eye whose other eye shows no iris is the same
// closed lid or dark glass, and no iris is seen there either. The irises are the pair the eye
// makeup reads too (FindIrisPair): a disc near a corner or low on the lower lid gives way to a
// clear one in the eye's middle. A faint disc left there is no iris seen, nor is an eye showing no
// dark disc at all beside one with a clear iris (its points lie off the eye, on skin).
// The offsets a new photo gives the lenses: the right lens's (1, 1) belongs to its template
// place, so on a found iris only what a nudge adds to them moves the lens off the iris.
constexpr POINT kNewPhotoLensOffset[2] = {{0, 0}, {1, 1}};
struct LensFit {
  LensPlace place;
  int radiusX = 0, radiusY = 0;
  bool onIris = false;      // placed on an iris found, not at the default place
  IrisDisc iris;        // the iris found (photo pixels)
};
LensFit LensOnIris(const Gdiplus::Bitmap* photo, const LensEye& eye, POINT offset, int sliderPosition);
LensFit LensOnIris(Gdiplus::Bitmap* photo, const ControlPointSet& controlPoints, int which, POINT offset,
                   int sliderPosition);

// The slot picture of the eye's lens: placed and sized by LensOnIris, cut to the template's
// opening (moved across with a lens on an iris, so that an iris turned towards a corner keeps its
// lens) and kept only where the eye's own opening (the closed curve through its control points,
// drawn in a little towards the line between the corners) covers it, so that no lens lies on a
// lid. A lens on an iris also fades over what the photo shows much brighter than the iris: the
// white of the eye, or a lid, where the iris found or the points err. An eye whose iris is
// hidden (closed, behind dark glasses) gets a slot with no lens. Null as DrawLensSlot.
Gdiplus::Bitmap* DrawLensOnEye(Gdiplus::Bitmap* lens, const Gdiplus::Bitmap* photo, const LensEye& eye, POINT offset,
                               int sliderPosition);
Gdiplus::Bitmap* DrawLensOnEye(Gdiplus::Bitmap* lens, Gdiplus::Bitmap* photo, const ControlPointSet& controlPoints,
                               int which, POINT offset, int sliderPosition);
