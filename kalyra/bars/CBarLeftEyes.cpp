// The eye-shadow thumbnail's material number, read from the panel the tab shows.
#include "kalyra/bars/CBarLeft.h"

CString CBarLeft::PanelMaterialNumber(int tab, int index) const {
  const CFeaturePanel* panel =
      tab >= 0 && tab < kFeatureTabCount ? dynamic_cast<const CFeaturePanel*>(panelSet.panelWindows[tab]) : nullptr;
  return panel ? MaterialNumberAt(*panel, index) : CString();
}

void CBarLeft::ApplyEyeShadowTemplate(CString path, int index) {
  eyeShadow.ApplyTemplate(path, PanelMaterialNumber(kTabEyeShadow, index));
}
