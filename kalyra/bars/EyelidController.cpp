/*
 * Copies the eyelid points edited in the view into the eyelid panel or clears them; without a
 * panel both do nothing.
 */
#include "kalyra/bars/EyelidController.h"

#include "kalyra/app/EditDrag.h"
#include "kalyra/app/EditPress.h"
#include "kalyra/panels/CChildDlgShuangYanPi.h"

void EyelidController::StoreEditPanels(const EditPanels& panels) {
  CChildDlgShuangYanPi* eyelid = eyelidPanel;
  if (!eyelid || panels.featureKind != FeatureKind::DoubleEyelid) return;
  eyelid->pointCount = panels.eyelidCount;
  eyelid->editedEyelid = panels.eyelidSide;
  // The view keeps both sets in one array, the second starting at kEyelidPointCount.
  for (int i = 0; i < kEyelidPointCount; ++i) {
    eyelid->firstEyelidPoints[i] = panels.eyelidPoints[i];
    eyelid->secondEyelidPoints[i] = panels.eyelidPoints[kEyelidPointCount + i];
  }
}

void EyelidController::ForgetPoints() {
  if (eyelidPanel) eyelidPanel->ClearPoints();
}
