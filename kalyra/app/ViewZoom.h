// The display-rectangle arithmetic of the view: where the photo lies after a resize, a zoom about
// the face or a zoom onto a feature, where the palette button and the brush outline go. Plain
// integer geometry, so that every case is a row of a table test. Degenerate sizes are refused
// (nullopt) rather than divided by; the caller then keeps what it had.
#pragma once
#include <optional>

#include "kalyra/renderer/MakeupVocabulary.h"
#include "platform/core/Geometry.h"

struct ZoomedView {
  CRect display;    // where the whole photo is drawn, view pixels
  int percent = 0;  // displayed size in percent of the photo's size
};

// A part of the photo, in photo pixels.
struct PhotoRegion {
  int x = 0, y = 0, width = 0, height = 0;
};

// The display rectangle that shows the region of a photo of the given size enlarged to fill the
// client; refused for an empty region, photo or client.
std::optional<ZoomedView> ZoomToRegion(const PhotoRegion& region, SIZE photo, const CRect& client);

// The whole photo fitted into the client, for a photo whose face box cannot be zoomed onto.
std::optional<ZoomedView> FitWholePhoto(int photoWidth, int photoHeight, const CRect& client);

// The photo region a feature tab zooms onto: built from the 56 control points (or the face box
// for tabs 0 and 1) with the tab's margin. Refused for an unknown tab.
std::optional<PhotoRegion> FeatureRegion(FeatureKind featureKind, const POINT* controlPoints, const int faceRect[4],
                                         int photoWidth, int photoHeight);

// The display rectangle after the client became cx x cy: the displayed size kept and centred, as
// long as it is at most four times the client. Refused for an empty display or client.
std::optional<CRect> ResizedDisplayRect(const CRect& display, int cx, int cy);
// The display rectangle after the client went from `before` to cx x cy: the displayed size kept,
// and the photo point at the client's centre stays there, so that a framed face stays framed
// through a maximise and a restore. Without an earlier size, ResizedDisplayRect.
std::optional<CRect> FollowClientResize(const CRect& display, SIZE before, int cx, int cy);

// The photo point (in photo pixels, not rounded) at the centre of a cx x cy client, and the display
// rectangle at zoom percent that puts that point back at the centre. Refused for an empty display,
// photo or client.
struct PhotoAnchor {
  double x = 0, y = 0;
};
std::optional<PhotoAnchor> PhotoPointAtCentre(const CRect& display, int cx, int cy, int photoWidth, int photoHeight);
std::optional<CRect> ZoomAboutAnchor(const PhotoAnchor& anchor, int cx, int cy, int photoWidth, int photoHeight,
                                     int percent);

// The display rectangle at zoom percent about the centre of the face box, for a client and a
// photo of the given sizes.
std::optional<CRect> ZoomAboutFace(const CRect& display, SIZE client, SIZE photo, const int faceRect[4], int percent);

// The palette button: 72 x 30 in the client's bottom-right corner.
CRect PaletteButtonRect(int cx, int cy);

// The square around (x, y) that the brush outline of radius r (photo pixels) fills at a zoom.
CRect BrushCircleRect(int x, int y, int radius, int percent);

// The brush radius (photo pixels) of a feature tab from the slider values of its panel; 0 for no
// outline. The lips outline shows only while the pointer's photo point is in the paint region.
struct BrushSliders {
  int eyeShadow = 0, lips = 0, blush = 0, hair = 0;
  bool pointerInLipsRegion = false;
};
int BrushRadius(FeatureKind featureKind, const BrushSliders& sliders);

// The photo point under a view point; nullopt at zoom 0.
std::optional<POINT> ViewPointToPhoto(POINT viewPoint, const CRect& display, int percent);
