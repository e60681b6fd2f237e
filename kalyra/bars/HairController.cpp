/*
 * Reads and resets the hair panel's curve state; leaving the hair-dye feature only masks it until
 * StopCurveEditing zeroes it.
 */
#include "kalyra/bars/HairController.h"

#include "kalyra/app/EditDrag.h"
#include "kalyra/app/EditPress.h"
#include "kalyra/panels/CChildDlgFaXing.h"

int HairController::ProtectCurveEditing() const {
  return host_.CurrentFeatureKind() == FeatureKind::HairDye ? panel_.faceCurveEditing : 0;
}

void HairController::StopCurveEditing() { panel_.faceCurveEditing = 0; }

void HairController::Prepare() { panel_.SelectTab(0); }
