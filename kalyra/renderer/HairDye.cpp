// Hair dye: brush strokes on the work photo become hair mask outside the face, showing a copy of
// the photo re-coloured to the chosen colour.
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgFaXing.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// The operations need the work photo and a set prepared for it.
bool Prepared(Gdiplus::Bitmap* workPhoto, const PaintedLayerSet& s) {
  return workPhoto && painting::AllOfSize(workPhoto, {s.paintedMask, s.layer, s.sourceImage, s.basePhoto,
                                                      s.strokeCanvas});
}

}  // namespace

int CKalyraView::AddHairStroke() {
  PaintedLayerSet& s = hairPaint;
  if (!Prepared(workPhoto, s)) return 0;
  int changed = 0;
  ReplaceBitmap(s.blurredMask, painting::StrokeMask(workPhoto, s.strokeCanvas, changed));
  ReplaceBitmap(workPhoto, CloneWholeBitmap(s.basePhoto));
  if (!changed) return 0;
  if (!CBarLeft::ClearAlphaInRegion(s.blurredMask, faceRegion)) return 0;

  int rgb[3];
  painting::PaintColour(rgb);
  painting::StrokeLayers made = painting::AddStroke(s.blurredMask, s.paintedMask, s.sourceImage, s.layer,
                                                    paintMargin, rgb);
  if (!made.Complete()) return 0;
  painting::Store(s, made, made.paintedMask, s.strokeCanvas, s.sourceImage, s.basePhoto);
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

int CKalyraView::EraseHairStroke() {
  PaintedLayerSet& s = hairPaint;
  if (!Prepared(workPhoto, s)) return 0;
  int changed = 0;
  ReplaceBitmap(s.blurredMask, painting::StrokeMask(workPhoto, s.strokeCanvas, changed));
  if (!changed) return 0;
  ReplaceBitmap(workPhoto, CloneWholeBitmap(s.basePhoto));
  Gdiplus::Bitmap* remaining = CBarLeft::SubtractMask(s.blurredMask, s.paintedMask);
  if (!remaining) return 0;
  ReplaceBitmap(s.paintedMask, remaining);
  RecolorHair();
  s.present = 1;
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

void CKalyraView::RecolorHair() {
  PaintedLayerSet& s = hairPaint;
  if (!Prepared(workPhoto, s)) return;
  ReplaceBitmap(workPhoto, CloneWholeBitmap(s.basePhoto));
  int rgb[3];
  painting::PaintColour(rgb);
  painting::StrokeLayers made;
  if (!painting::Redye(s.paintedMask, s.sourceImage, paintMargin, rgb, made)) {
    ResetPaintedLayerSet(s, workPhoto);
    return;
  }
  painting::Store(s, made, s.paintedMask, s.strokeCanvas, s.sourceImage, s.basePhoto);
  ComposeMakeupLayers();
}

void CChildDlgFaXing::OnSliderSmoothness(NMHDR*, LRESULT*) {
  CKalyraView* view = GetKalyraView();
  if (!view || !view->workPhoto || view->hairPaint.present != 1) return;
  view->paintMargin = smoothnessSlider.GetPos();
  view->RecolorHair();
  view->ComposeMakeupLayers();
}
