// The left bar's share of the lips tab: the panel prepared for the tab and the brush's colours
// (the lips' own steps are LipController's).
#include "kalyra/bars/CBarLeft.h"

void CBarLeft::PrepareLipsPanel() {
  lips.LoadThumbnails();
  for (COwnDrawSliderCtrl* s : {&panelSet.lipsPanel.pearlSlider, &panelSet.lipsPanel.pearlStrengthSlider}) {
    if (!s->m_hWnd) continue;
    s->ShowWindow(SW_SHOW);
    s->RenderBitmap();
  }
  if (panelSet.lipsPanel.currentTab == 1) {
    panelSet.lipsPanel.SelectTab(1);
    if (m_hWnd) Invalidate(FALSE);
  }
}

void CBarLeft::ShowLipBrushColors() {
  ColorBarLink* colors = colorBar;
  if (!colors) return;
  colors->SetActiveColor(0);
  // Over the bottom bar, as wide as it, whether or not the lips have a layer yet.
  ShowColorBarOverBottom(*colors);
}

