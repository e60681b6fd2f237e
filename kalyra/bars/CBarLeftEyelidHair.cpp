// What the view exchanges with the double-eyelid and hair-dye panels through the left bar: the
// eyelid points the view places, the hair panel's face-curve editing and its eraser.
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarLeft.h"

void CBarLeft::StopEyelidTipAndCurve() {
  eyelidPanel.StopAnimation();
  hairPanel.faceCurveEditing = 0;
}

void CBarLeft::FillHairEditPanels(EditPanels& panels) const {
  panels.protectCurveEditing = currentFeature == kTabHairDye ? hairPanel.faceCurveEditing : 0;
}

void CBarLeft::StoreEyelidEditPanels(const EditPanels& panels) {
  CChildDlgShuangYanPi* eyelid = doubleEyelidPanel;
  if (!eyelid || panels.featureKind != FeatureKind::DoubleEyelid) return;
  eyelid->pointCount = panels.eyelidCount;
  eyelid->editedEyelid = panels.eyelidSide;
  for (int i = 0; i < kEyelidPointCount; ++i) {
    eyelid->firstEyelidPoints[i] = panels.eyelidPoints[i];
    eyelid->secondEyelidPoints[i] = panels.eyelidPoints[kEyelidPointCount + i];
  }
}

void CBarLeft::FillHairDragPanels(DragPanels& drag) const {
  if (currentFeature == kTabHairDye) drag.eraseMode = hairPanel.erasing;
}
