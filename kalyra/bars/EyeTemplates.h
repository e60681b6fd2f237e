// What the eye-template and coloured-lens controllers of the left bar share: loading a template
// picture, the colour-part count of an eye-shadow name, the placement of a 71 x 47 eye template on
// the photo, the eye outline regions, and the lens slot's colouring (the renderer places lenses).
#pragma once
#include "kalyra/app/OverlayComposer.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/LensPlacement.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus
class CBarLeft;
class CKalyraView;
class CChildDlgRecord;
struct MakeupLayer;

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

// The slot picture in the colour (COLORREF): a grey shifts the lens's mean colour onto it, any other
// colour colorizes it with the colour's hue at saturation 50. A new picture; the input is kept.
Gdiplus::Bitmap* ColourLensSlot(Gdiplus::Bitmap* slot, COLORREF colour);

// The colour bar as an applied template wants it: docked above the bottom bar, shown and given
// the current feature's palette of that variant when it was hidden (and a feature tab is
// current); otherwise only repainted.
void ShowColorBarForTemplate(CBarLeft& bar, int variant);
// The slots that were empty become the history list's newest rows, left first (null list: none).
void AddNewRecords(CChildDlgRecord* list, MakeupLayer pair[2], bool leftNew, bool rightNew);

// The eyes as the view places templates on them now.
EyeGeometry CurrentEyes(const CKalyraView& view);
// Both slots get the eye outlines as their regions (the ones they held are freed).
void GiveEyeRegions(MakeupLayer pair[2], const ControlPointSet& cp);
// The left slot filled with the picture on the left box, the right one with its mirror image on
// the right box.
void FillEyePair(MakeupLayer pair[2], Gdiplus::Bitmap* picture, const EyeGeometry& eyes, const CString& leftName,
                 const CString& rightName);
