#include "kalyra/bars/HairController.h"

#include "kalyra/app/EditDrag.h"
#include "kalyra/app/EditPress.h"
#include "kalyra/panels/CChildDlgFaXing.h"

void HairController::FillEditPanels(EditPanels& panels) const {
  panels.protectCurveEditing = host_.CurrentFeatureKind() == FeatureKind::HairDye ? panel_.faceCurveEditing : 0;
}

void HairController::FillDragPanels(DragPanels& drag) const {
  if (host_.CurrentFeatureKind() == FeatureKind::HairDye) drag.eraseMode = panel_.erasing;
}

void HairController::StopCurveEditing() { panel_.faceCurveEditing = 0; }

void HairController::Prepare() { panel_.SelectTab(0); }
