// Hand-painted eye shadow, blush and lip paint: the hair-dye scheme without a face area, working
// on copies of the current feature's set that end up stored back into it.
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

void FreeAll(std::initializer_list<Gdiplus::Bitmap*> bitmaps) {
  for (Gdiplus::Bitmap* b : bitmaps) delete b;
}

// The set of the left bar's current tab among the three painted features, else null.
PaintedLayerSet* CurrentPaintedSet(CKalyraView& view) {
  const CBarLeft* bar = GetLeftBar();
  if (!bar || bar->currentFeature == 1) return nullptr;
  return view.PaintedSetOf(bar->currentFeature);
}

}  // namespace

int CKalyraView::AddPaintedStroke(Gdiplus::Bitmap* blurredMask, Gdiplus::Bitmap* strokeCanvas,
                                  Gdiplus::Bitmap* basePhoto, Gdiplus::Bitmap* paintedMask,
                                  Gdiplus::Bitmap* tintedLayer, Gdiplus::Bitmap* sourceImage, Gdiplus::Bitmap* layer,
                                  Gdiplus::Bitmap* layerCopy) {
  delete blurredMask;
  PaintedLayerSet* set = CurrentPaintedSet(*this);
  int changed = 0;
  Gdiplus::Bitmap* stroke = nullptr;
  if (set && workPhoto && painting::AllOfSize(workPhoto, {strokeCanvas, basePhoto, paintedMask, sourceImage, layer}))
    stroke = painting::StrokeMask(workPhoto, strokeCanvas, changed);
  if (stroke) ReplaceBitmap(workPhoto, CloneWholeBitmap(basePhoto));

  painting::StrokeLayers made;
  if (changed) {
    int rgb[3];
    painting::PaintColour(rgb);
    made = painting::AddStroke(stroke, paintedMask, sourceImage, layer, paintMargin, rgb);
  }
  delete stroke;
  if (!made.Complete()) {
    // Nothing painted: the set keeps its own bitmaps and every copy handed over is released.
    FreeAll({strokeCanvas, basePhoto, paintedMask, tintedLayer, sourceImage, layer, layerCopy});
    return 0;
  }
  FreeAll({paintedMask, tintedLayer, layer, layerCopy});
  brushState = 0;
  painting::Store(*set, made, made.paintedMask, strokeCanvas, sourceImage, basePhoto);
  ComposeMakeupLayers();
  return 1;
}

int CKalyraView::ErasePaintedStroke(Gdiplus::Bitmap* blurredMask, Gdiplus::Bitmap* strokeCanvas,
                                    Gdiplus::Bitmap* basePhoto, Gdiplus::Bitmap* paintedMask, Gdiplus::Bitmap* layer,
                                    Gdiplus::Bitmap* layerCopy, Gdiplus::Bitmap* tintedLayer,
                                    Gdiplus::Bitmap* sourceImage) {
  delete blurredMask;
  PaintedLayerSet* set = CurrentPaintedSet(*this);
  int changed = 0;
  Gdiplus::Bitmap* stroke = nullptr;
  if (set && workPhoto && painting::AllOfSize(workPhoto, {strokeCanvas, basePhoto, paintedMask, sourceImage}))
    stroke = painting::StrokeMask(workPhoto, strokeCanvas, changed);
  Gdiplus::Bitmap* remaining = changed ? CBarLeft::SubtractMask(stroke, paintedMask) : nullptr;
  if (!remaining) {
    // The photo is unchanged (or the set unusable): the set keeps its own bitmaps.
    FreeAll({stroke, strokeCanvas, basePhoto, paintedMask, layer, layerCopy, tintedLayer, sourceImage});
    return 0;
  }
  ReplaceBitmap(workPhoto, CloneWholeBitmap(basePhoto));
  delete paintedMask;
  RetintPaintedLayer(stroke, remaining, basePhoto, layer, layerCopy, tintedLayer, sourceImage, strokeCanvas);
  brushState = 0;
  set->present = 1;
  ComposeMakeupLayers();
  return 1;
}

void CKalyraView::RetintPaintedLayer(Gdiplus::Bitmap* strokeMask, Gdiplus::Bitmap* paintedMask,
                                     Gdiplus::Bitmap* basePhoto, Gdiplus::Bitmap* layer, Gdiplus::Bitmap* layerCopy,
                                     Gdiplus::Bitmap* tintedLayer, Gdiplus::Bitmap* sourceImage,
                                     Gdiplus::Bitmap* strokeCanvas) {
  delete strokeMask;
  PaintedLayerSet* set = CurrentPaintedSet(*this);
  if (workPhoto && basePhoto) ReplaceBitmap(workPhoto, CloneWholeBitmap(basePhoto));
  int rgb[3];
  painting::PaintColour(rgb);
  painting::StrokeLayers made;
  if (!set || !workPhoto || !painting::Redye(paintedMask, sourceImage, paintMargin, rgb, made)) {
    if (set) ResetPaintedLayerSet(*set, workPhoto);
    FreeAll({paintedMask, basePhoto, layer, layerCopy, tintedLayer, sourceImage, strokeCanvas});
    return;
  }
  FreeAll({tintedLayer, layer, layerCopy});
  painting::Store(*set, made, paintedMask, strokeCanvas, sourceImage, basePhoto);
  ComposeMakeupLayers();
}
