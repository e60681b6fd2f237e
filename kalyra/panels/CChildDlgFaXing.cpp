#include "kalyra/panels/CChildDlgFaXing.h"

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"

void CChildDlgFaXing::OnSliderSmoothness(NMHDR*, LRESULT*) {
  CKalyraView* view = GetKalyraView();
  if (!view || !view->workPhoto || view->hairPaint.present != 1) return;
  view->paintMargin = smoothnessSlider.GetPos();
  view->RecolorHair();
  view->ComposeMakeupLayers();
}
