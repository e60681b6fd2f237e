// The makeup overlay of the view: every slot drawn in its fixed order onto a transparent bitmap of
// the photo's size, eye templates placed by a three-point parallelogram in eye units and turned by
// the eye's angle, the result clipped to the face and scaled by the overall opacity.
#pragma once
#include <array>
#include <memory>

#include "kalyra/document/ViewSlots.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

// Eye units and template boxes from the control points (9..16 the eye on the image's left,
// 17..24 the one on its right); templates are made with the eye 36 units wide and 16 high.
struct EyeGeometry {
  double unit[4] = {0, 0, 0, 0};  // left x, left y, right x, right y
  POINT box[2]{};                 // template box origins
  POINT centre[2]{};              // turning centres
  double angle[2] = {0, 0};
  POINT pivot[2]{};  // rotation centres in eye units
  POINT opening[2][8]{};  // the eye openings' control points, kept free of eye makeup
};
EyeGeometry ComputeEyeGeometry(const POINT* controlPoints, const POINT pivot[2], const double angle[2]);

// Top-left, top-right and bottom-left corners of a w x h eye template (eye 0 or 1), turned.
std::array<POINT, 3> EyeTemplatePoints(const EyeGeometry& eye, int which, int w, int h);
// The same for an eyeliner enlarged by width t on every side, its pivot kept in place.
std::array<POINT, 3> EyelinerPoints(const EyeGeometry& eye, int which, int w, int h, int t);

// What the composition reads of the panels and the top bar.
struct ComposePanels {
  int eyeShadowTab = 0;   // 0 templates, 1 custom colours, 2 hand painting
  int eyelinerWidth = 0;  // pixels added on every side of an eyeliner
  int browTab = 0;        // brows drawn on tabs 0 and 1
  int browLift = 0;       // pixels the brows are stretched up and down
  int lipsSecondOutline = 0;
  int lipsHighlight = 0;
  int lipsTab = 0;    // 1: hand painting
  int blushTab = 0;   // 0, 1 templates; 2 hand painting
  int hairTab = 0;    // 0: the hair brush
  int opacity = 100;  // the top bar's opacity, 0 to 100
  // The photo under the overlay (its size): eye shadow is faded over its dark lashes. Null: not.
  const Gdiplus::Bitmap* photo = nullptr;
};

// The face clip: null region means no clip.
struct FaceClip {
  const Gdiplus::Region* region = nullptr;
  Gdiplus::Bitmap* mask = nullptr;  // used instead of the region's shape with useMask
  bool useMask = false;
};

struct ComposedOverlay {
  Gdiplus::Bitmap* overlay = nullptr;      // at the panels' opacity (the caller's)
  Gdiplus::Bitmap* overlayFull = nullptr;  // at full opacity (the caller's)
  bool hasContent = false;
  EyeGeometry eyes;
};

// Composed over a photo of the given size; null bitmaps for an empty one. The bitmaps of an
// earlier composition (reuse, the caller's) are written over when they have the photo's size,
// instead of new ones being made: the result then holds them.
ComposedOverlay ComposeOverlay(const ViewSlots& slots, SIZE photo, const EyeGeometry& eyes, const ComposePanels& panels,
                               const FaceClip& clip, const ComposedOverlay& reuse = {});

// Alpha 0 wherever the pixel's point is outside the region; the region is rasterised once into
// row spans, the same pixels a point test of each pixel gives.
void ClipAlphaToRegion(Gdiplus::Bitmap* overlay, const Gdiplus::Region* region);
// overlay alpha = full alpha x percent / 100 (truncated), colours copied; false for differing sizes.
bool ApplyOverlayOpacity(Gdiplus::Bitmap* overlay, const Gdiplus::Bitmap* full, int percent);
// The shown overlay from the full-strength one at percent (0 to 100): alpha scaled, colours kept.
// A missing or differently sized shown overlay is made anew. False without a full overlay.
bool ScaleShownOverlay(std::unique_ptr<Gdiplus::Bitmap>& shown, const Gdiplus::Bitmap* full, int percent);
