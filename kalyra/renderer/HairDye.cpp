// Hair dye: brush strokes on the work photo become hair mask outside the face, showing a copy of
// the photo re-coloured to the chosen colour.
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// The operations need the work photo and a set prepared for it.
bool Prepared(Gdiplus::Bitmap* workPhoto, const PaintedLayerSet& s) {
  return workPhoto && painting::AllOfSize(workPhoto, {s.paintedMask, s.layer, s.sourceImage, s.basePhoto,
                                                      s.strokeCanvas});
}

}  // namespace

namespace painting {

int AddHairStroke(PaintedLayerSet& s, Gdiplus::Bitmap*& workPhoto, Gdiplus::Region* faceRegion, int radius,
                  const int rgb[3]) {
  if (!Prepared(workPhoto, s)) return 0;
  int changed = 0;
  ReplaceBitmap(s.blurredMask, StrokeMask(workPhoto, s.strokeCanvas, changed));
  ReplaceBitmap(workPhoto, CloneWholeBitmap(s.basePhoto));
  if (!changed) return 0;
  if (!ClearAlphaInRegion(s.blurredMask, faceRegion)) return 0;

  StrokeLayers made = AddStroke(s.blurredMask, s.paintedMask, s.sourceImage, s.layer, radius, rgb);
  if (!made.Complete()) return 0;
  Store(s, made, made.paintedMask, s.strokeCanvas, s.sourceImage, s.basePhoto);
  return 1;
}

int EraseHairStroke(PaintedLayerSet& s, Gdiplus::Bitmap*& workPhoto, int radius, const int rgb[3]) {
  if (!Prepared(workPhoto, s)) return 0;
  int changed = 0;
  ReplaceBitmap(s.blurredMask, StrokeMask(workPhoto, s.strokeCanvas, changed));
  if (!changed) return 0;
  Gdiplus::Bitmap* remaining = SubtractMask(s.blurredMask, s.paintedMask);
  if (!remaining) {
    ReplaceBitmap(workPhoto, CloneWholeBitmap(s.basePhoto));
    return 0;
  }
  ReplaceBitmap(s.paintedMask, remaining);
  // Re-dyeing sets the work photo back to the base photo.
  RecolorHair(s, workPhoto, radius, rgb);
  s.present = 1;
  return 1;
}

bool RecolorHair(PaintedLayerSet& s, Gdiplus::Bitmap*& workPhoto, int radius, const int rgb[3]) {
  if (!Prepared(workPhoto, s)) return false;
  ReplaceBitmap(workPhoto, CloneWholeBitmap(s.basePhoto));
  StrokeLayers made;
  if (!Redye(s.paintedMask, s.sourceImage, radius, rgb, made)) {
    ResetPaintedLayerSet(s, workPhoto);
    return false;
  }
  Store(s, made, s.paintedMask, s.strokeCanvas, s.sourceImage, s.basePhoto);
  return true;
}

}  // namespace painting
