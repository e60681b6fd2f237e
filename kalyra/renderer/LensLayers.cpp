#include "kalyra/renderer/LensLayers.h"

#include <memory>

#include "foundation/imaging/Resample.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarLeft.h"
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
  BitmapPtr block(CBarLeft::BlendLayer(fitted.get(), 0, 0, base.get(), box.x, box.y,
                                       static_cast<int>(fitted->GetWidth()), static_cast<int>(fitted->GetHeight()),
                                       mode, true, &clipped));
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
  return BitmapPtr(CBarLeft::BlendLayer(fitted.get(), 0, 0, photo, box.x, box.y,
                                        static_cast<int>(fitted->GetWidth()),
                                        static_cast<int>(fitted->GetHeight()), mode, false, nullptr));
}

}  // namespace

LensBox LeftLensBox(const ControlPointSet& cp) {
  LensBox b;
  b.unitX = (cp[13].x - cp[9].x) / 36.0;
  b.unitY = (cp[11].y - cp[15].y) / 16.0;
  b.x = static_cast<int>(cp[9].x - 26 * b.unitX);
  b.y = static_cast<int>(cp[15].y - 19 * b.unitY);
  return b;
}

LensBox RightLensBox(const ControlPointSet& cp) {
  LensBox b;
  b.unitX = (cp[21].x - cp[17].x) / 36.0;
  b.unitY = (cp[19].y - cp[23].y) / 16.0;
  b.x = static_cast<int>(cp[17].x - 4 * b.unitX);
  b.y = static_cast<int>(cp[23].y - 18 * b.unitY);
  return b;
}

void CBarLeft::BlendPupilLayers(BlendMode mode) {
  CKalyraView* view = GetKalyraView();
  if (!view || !view->lensLayer[0].image || !view->workPhoto) return;
  BlendLens(view->lensLayer[0], LeftLensBox(view->controlPoints), view->workPhoto, mode);
  BlendLens(view->lensLayer[1], RightLensBox(view->controlPoints), view->workPhoto, mode);
}

void CBarLeft::ApplyPupilLayersToPhoto(BlendMode mode, int which) {
  CKalyraView* view = GetKalyraView();
  if (!view || !view->lensLayer[0].image) return;
  // Without a photo to rebuild from, the working photo is kept rather than lost.
  Gdiplus::Bitmap* rebuilt = CloneWholeBitmap(view->workPhotoCopy ? view->workPhotoCopy : view->originalPhoto);
  if (!rebuilt) return;
  delete view->workPhoto;
  view->workPhoto = rebuilt;
  if (which != 1 && which != 2 && which != 3) return;

  BitmapPtr result;
  if (which == 1 || which == 3)
    result = BlendLensIntoPhoto(view->lensLayer[0], LeftLensBox(view->controlPoints), view->workPhoto, mode);
  if (which == 2 || which == 3) {
    Gdiplus::Bitmap* under = which == 3 && result ? result.get() : view->workPhoto;
    BitmapPtr right = BlendLensIntoPhoto(view->lensLayer[1], RightLensBox(view->controlPoints), under, mode);
    if (right) result = std::move(right);
  }
  if (!result) return;
  delete view->workPhoto;
  view->workPhoto = result.release();
}
