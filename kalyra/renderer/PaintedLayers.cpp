// Hand-painted eye shadow, blush and lip paint: the hair-dye scheme without a face area, working
// on copies of the current feature's set that end up stored back into it.
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

void FreeAll(std::initializer_list<Gdiplus::Bitmap*> bitmaps) {
  for (Gdiplus::Bitmap* b : bitmaps) delete b;
}

}  // namespace

namespace painting {

int AddPaintedStroke(PaintedLayerSet* set, Gdiplus::Bitmap*& workPhoto, int radius, const int rgb[3],
                     Gdiplus::Bitmap* blurredMask, Gdiplus::Bitmap* strokeCanvas, Gdiplus::Bitmap* basePhoto,
                     Gdiplus::Bitmap* paintedMask, Gdiplus::Bitmap* tintedLayer, Gdiplus::Bitmap* sourceImage,
                     Gdiplus::Bitmap* layer, Gdiplus::Bitmap* layerCopy) {
  delete blurredMask;
  int changed = 0;
  Gdiplus::Bitmap* stroke = nullptr;
  if (set && workPhoto && AllOfSize(workPhoto, {strokeCanvas, basePhoto, paintedMask, sourceImage, layer}))
    stroke = StrokeMask(workPhoto, strokeCanvas, changed);
  if (stroke) ReplaceBitmap(workPhoto, CloneWholeBitmap(basePhoto));

  StrokeLayers made;
  if (changed) made = AddStroke(stroke, paintedMask, sourceImage, layer, radius, rgb);
  delete stroke;
  if (!made.Complete()) {
    // Nothing painted: the set keeps its own bitmaps and every copy handed over is released.
    FreeAll({strokeCanvas, basePhoto, paintedMask, tintedLayer, sourceImage, layer, layerCopy});
    return 0;
  }
  FreeAll({paintedMask, tintedLayer, layer, layerCopy});
  Store(*set, made, made.paintedMask, strokeCanvas, sourceImage, basePhoto);
  return 1;
}

int ErasePaintedStroke(PaintedLayerSet* set, Gdiplus::Bitmap*& workPhoto, int radius, const int rgb[3],
                       Gdiplus::Bitmap* blurredMask, Gdiplus::Bitmap* strokeCanvas, Gdiplus::Bitmap* basePhoto,
                       Gdiplus::Bitmap* paintedMask, Gdiplus::Bitmap* layer, Gdiplus::Bitmap* layerCopy,
                       Gdiplus::Bitmap* tintedLayer, Gdiplus::Bitmap* sourceImage) {
  delete blurredMask;
  int changed = 0;
  Gdiplus::Bitmap* stroke = nullptr;
  if (set && workPhoto && AllOfSize(workPhoto, {strokeCanvas, basePhoto, paintedMask, sourceImage}))
    stroke = StrokeMask(workPhoto, strokeCanvas, changed);
  Gdiplus::Bitmap* remaining = changed ? SubtractMask(stroke, paintedMask) : nullptr;
  if (!remaining) {
    // The photo is unchanged (or the set unusable): the set keeps its own bitmaps.
    FreeAll({stroke, strokeCanvas, basePhoto, paintedMask, layer, layerCopy, tintedLayer, sourceImage});
    return 0;
  }
  ReplaceBitmap(workPhoto, CloneWholeBitmap(basePhoto));
  delete paintedMask;
  RetintPaintedLayer(set, workPhoto, radius, rgb, stroke, remaining, basePhoto, layer, layerCopy, tintedLayer,
                     sourceImage, strokeCanvas);
  set->present = 1;
  return 1;
}

bool RetintPaintedLayer(PaintedLayerSet* set, Gdiplus::Bitmap*& workPhoto, int radius, const int rgb[3],
                        Gdiplus::Bitmap* strokeMask, Gdiplus::Bitmap* paintedMask, Gdiplus::Bitmap* basePhoto,
                        Gdiplus::Bitmap* layer, Gdiplus::Bitmap* layerCopy, Gdiplus::Bitmap* tintedLayer,
                        Gdiplus::Bitmap* sourceImage, Gdiplus::Bitmap* strokeCanvas) {
  delete strokeMask;
  if (workPhoto && basePhoto) ReplaceBitmap(workPhoto, CloneWholeBitmap(basePhoto));
  StrokeLayers made;
  if (!set || !workPhoto || !Redye(paintedMask, sourceImage, radius, rgb, made)) {
    if (set) ResetPaintedLayerSet(*set, workPhoto);
    FreeAll({paintedMask, basePhoto, layer, layerCopy, tintedLayer, sourceImage, strokeCanvas});
    return false;
  }
  FreeAll({tintedLayer, layer, layerCopy});
  Store(*set, made, paintedMask, strokeCanvas, sourceImage, basePhoto);
  return true;
}

}  // namespace painting
