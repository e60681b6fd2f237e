// Where each eye's coloured lens sits: a frame in which the eye is 36 units wide and 16 high.
#pragma once
#include <memory>

#include "kalyra/renderer/BlendModes.h"
#include "kalyra/renderer/LandmarkModel.h"

namespace Gdiplus {
class Bitmap;
}
struct MakeupLayer;

struct LensBox {
  double unitX = 0.0;  // pixels per unit across
  double unitY = 0.0;  // pixels per unit down
  int x = 0, y = 0;    // photo position of the lens image's top-left pixel
};

// Boxes from the eye control points; left and right are sides of the image.
LensBox LeftLensBox(const ControlPointSet& controlPoints);
LensBox RightLensBox(const ControlPointSet& controlPoints);

// Both lens layers' images ([0] left, [1] right) re-blended against the photo; nothing without a
// left lens image or a photo.
void BlendLensLayers(MakeupLayer lenses[2], const ControlPointSet& controlPoints, Gdiplus::Bitmap* photo,
                     BlendMode mode);
// The working photo rebuilt as a copy of rebuildFrom (kept when that is null), then the lenses
// blended into it: which 0 none, 1 left, 2 right, 3 both. Nothing without a left lens image.
void ApplyLensLayersToPhoto(MakeupLayer lenses[2], const ControlPointSet& controlPoints,
                            std::unique_ptr<Gdiplus::Bitmap>& workPhoto, Gdiplus::Bitmap* rebuildFrom, BlendMode mode,
                            int which);
