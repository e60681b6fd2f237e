#include "kalyra/renderer/LensLayers.h"

#include <memory>

#include "foundation/imaging/Resample.h"
#include "kalyra/renderer/LayerBlending.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

// The lens resampled into its eye's frame; null when the eye is too small or degenerate.
BitmapPtr FitLens(Gdiplus::Bitmap* lens, const LensBox& box) {
  const int w = static_cast<int>(lens->GetWidth() * box.unitX);
  const int h = static_cast<int>(lens->GetHeight() * box.unitY);
  if (w <= 0 || h <= 0) return nullptr;
  return BitmapPtr(ResampleBitmap(w, h, lens));
}

// The lens layer re-blended against a copy of the photo.
void BlendLens(MakeupLayer& layer, const LensBox& box, Gdiplus::Bitmap* photo, BlendMode mode) {
  if (!layer.image || !photo) return;
  BitmapPtr fitted = FitLens(layer.image, box);
  if (!fitted) return;
  BitmapPtr base(CloneWholeBitmap(photo));
  RECT clipped{};
  BitmapPtr block(BlendLayer(fitted.get(), 0, 0, base.get(), box.x, box.y, static_cast<int>(fitted->GetWidth()),
                             static_cast<int>(fitted->GetHeight()), mode, true, &clipped));
  if (block) {
    Gdiplus::Graphics g(fitted.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    g.DrawImage(block.get(), clipped.left, clipped.top, static_cast<INT>(block->GetWidth()),
                static_cast<INT>(block->GetHeight()));
  }
  Gdiplus::Bitmap* back = ResampleBitmap(static_cast<int>(layer.image->GetWidth()),
                                         static_cast<int>(layer.image->GetHeight()), fitted.get());
  if (!back) return;
  delete layer.image;
  layer.image = back;
}

// A whole photo with the lens blended in at its box; null when nothing of it was blended.
BitmapPtr BlendLensIntoPhoto(MakeupLayer& layer, const LensBox& box, Gdiplus::Bitmap* photo, BlendMode mode) {
  if (!layer.image || !photo) return nullptr;
  BitmapPtr fitted = FitLens(layer.image, box);
  if (!fitted) return nullptr;
  return BitmapPtr(BlendLayer(fitted.get(), 0, 0, photo, box.x, box.y, static_cast<int>(fitted->GetWidth()),
                              static_cast<int>(fitted->GetHeight()), mode, false, nullptr));
}

}  // namespace

LensBox LeftLensBox(const ControlPointSet& cp) {
  using namespace control;
  const POINT left = cp[kLeftEye + kEyeLeftCorner], right = cp[kLeftEye + kEyeRightCorner];
  const POINT lower = cp[kLeftEye + kEyeLowerLid], upper = cp[kLeftEye + kEyeUpperLid];
  LensBox b;
  b.unitX = (right.x - left.x) / 36.0;
  b.unitY = (lower.y - upper.y) / 16.0;
  b.x = static_cast<int>(left.x - 26 * b.unitX);
  b.y = static_cast<int>(upper.y - 19 * b.unitY);
  return b;
}

LensBox RightLensBox(const ControlPointSet& cp) {
  using namespace control;
  const POINT left = cp[kRightEye + kEyeLeftCorner], right = cp[kRightEye + kEyeRightCorner];
  const POINT lower = cp[kRightEye + kEyeLowerLid], upper = cp[kRightEye + kEyeUpperLid];
  LensBox b;
  b.unitX = (right.x - left.x) / 36.0;
  b.unitY = (lower.y - upper.y) / 16.0;
  b.x = static_cast<int>(left.x - 4 * b.unitX);
  b.y = static_cast<int>(upper.y - 18 * b.unitY);
  return b;
}

void BlendLensLayers(MakeupLayer lenses[2], const ControlPointSet& cp, Gdiplus::Bitmap* photo, BlendMode mode) {
  if (!lenses[0].image || !photo) return;
  BlendLens(lenses[0], LeftLensBox(cp), photo, mode);
  BlendLens(lenses[1], RightLensBox(cp), photo, mode);
}

void ApplyLensLayersToPhoto(MakeupLayer lenses[2], const ControlPointSet& cp, Gdiplus::Bitmap*& workPhoto,
                            Gdiplus::Bitmap* rebuildFrom, BlendMode mode, int which) {
  if (!lenses[0].image) return;
  // Without a photo to rebuild from, the working photo is kept rather than lost.
  Gdiplus::Bitmap* rebuilt = CloneWholeBitmap(rebuildFrom);
  if (!rebuilt) return;
  delete workPhoto;
  workPhoto = rebuilt;
  if (which != 1 && which != 2 && which != 3) return;

  BitmapPtr result;
  if (which == 1 || which == 3) result = BlendLensIntoPhoto(lenses[0], LeftLensBox(cp), workPhoto, mode);
  if (which == 2 || which == 3) {
    Gdiplus::Bitmap* under = which == 3 && result ? result.get() : workPhoto;
    BitmapPtr right = BlendLensIntoPhoto(lenses[1], RightLensBox(cp), under, mode);
    if (right) result = std::move(right);
  }
  if (!result) return;
  delete workPhoto;
  workPhoto = result.release();
}
