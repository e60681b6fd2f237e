#include "kalyra/panels/CChildDlgMouth.h"

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"

CChildDlgMouth::CChildDlgMouth() {
  pearlSlider.SetPos(50);
  pearlStrengthSlider.SetPos(50);
}

void CChildDlgMouth::OnSliderStrength(NMHDR*, LRESULT*) {
  CKalyraView* view = GetKalyraView();
  if (!view) return;
  if (RestackLipHighlights(*this, pearlSlider.GetPos(), view->workPhoto, view->lipHighlight, view->lipHighlight2))
    view->ComposeMakeupLayers();
}

void CChildDlgMouth::OnSliderPearlStrength(NMHDR*, LRESULT*) {
  CKalyraView* view = GetKalyraView();
  if (!view) return;
  if (FadePearlLayer(*this, pearlStrengthSlider.GetPos(), view->workPhoto, view->lipHighlight, view->lipHighlight2))
    view->ComposeMakeupLayers();
}
