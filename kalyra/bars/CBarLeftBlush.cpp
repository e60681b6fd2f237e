// The left bar's share of the blush tab: the panel prepared for the tab and the colour bar steps
// the blush and lips panels ask for (the blush's own steps are BlushController's).
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"

// ---- What the blush panel asks of the bar -----------------------------------------------------

void CBarLeft::SetColorBarCount(int count) {
  if (ColorBarLink* colors = colorBar) {
    colors->SetColorCount(count);
    colors->Repaint();
  }
}

// The lips and blush panels hide the colour bar on their colour-less tabs.
void CBarLeft::HideColorBar() {
  if (ColorBarLink* colors = colorBar) colors->ShowBar(false);
}

void CBarLeft::DockColorBarOverBottom() {
  if (ColorBarLink* colors = colorBar) ShowColorBarOverBottom(*colors);
}

void CBarLeft::PrepareBlushPanel() {
  panelSet.blushPanel.LoadThumbnails(MaterialFolderOf(L"Saihong"), 0);
  if (!panelSet.blushPanel.dialImage) blush.SetColorMode(BlushFill::Single);
  // The toggle shows the view's flag, so its first press turns it on and shows so.
  if (const CKalyraView* view = kalyraView) panelSet.blushPanel.ShowSymmetricLook(view->blushSymmetric);
  panelSet.Show(kTabBlush);
  if (panelSet.blushPanel.currentTab == 2) {
    if (ColorBarLink* colors = colorBar) colors->SetPalette(kTabBlush, paletteVariant);
    panelSet.blushPanel.SelectTab(2);
    if (m_hWnd) Invalidate(FALSE);
  }
}
