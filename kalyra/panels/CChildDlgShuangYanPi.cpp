#include "kalyra/panels/CChildDlgShuangYanPi.h"

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"

namespace {

// The slider handlers' shared tail; nothing is stored while no first crease exists.
void RebuildCreases(CChildDlgShuangYanPi& panel, void (*store)(CChildDlgShuangYanPi&)) {
  CKalyraView* view = GetKalyraView();
  if (!view || !view->eyelidLayer[0]) return;
  store(panel);
  panel.editedEyelid = 0;
  view->RenderDoubleEyelid();
  view->ComposeMakeupLayers();
}

}  // namespace

void CChildDlgShuangYanPi::OnSliderStrength(NMHDR*, LRESULT*) {
  RebuildCreases(*this, [](CChildDlgShuangYanPi& p) { p.eyelidStrength = p.strengthSlider.GetPos(); });
}

void CChildDlgShuangYanPi::OnSliderThickness(NMHDR*, LRESULT*) {
  RebuildCreases(*this, [](CChildDlgShuangYanPi& p) { p.eyelidThickness = p.thicknessSlider.GetPos(); });
}

void CChildDlgShuangYanPi::OnSliderSize(NMHDR*, LRESULT*) {
  RebuildCreases(*this, [](CChildDlgShuangYanPi& p) { p.eyelidSize = p.sizeSlider.GetPos(); });
}
