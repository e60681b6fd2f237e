// The colour bar as the left bar's controllers ask for it.
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/EyeTemplates.h"

void CBarLeft::ShowColorBarIfHidden() {
  auto* colors = colorBar;
  if (!colors || colors->Shown()) return;
  ShowColorBarOverBottom(*colors);
  colors->SetPalette(currentFeature, paletteVariant);
}

void CBarLeft::ShowColorBarForLenses() { ::ShowColorBarForTemplate(*this, 0); }
