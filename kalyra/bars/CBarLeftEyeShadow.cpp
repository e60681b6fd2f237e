// The colour bar as the eye-shadow panel sees it: its custom styles' colours, its slots, shown,
// hidden or docked for the custom and brush tabs.
#include "foundation/imaging/BrushStroke.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/EyeShadowColorLink.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinImages.h"

// ---- The colour bar for the panel ---------------------------------------------------------------

ColorBarLink* EyeShadowColorLink::Bar() const { return bar_.colorBar; }

void EyeShadowColorLink::SetStyleColors(int count, const ShadowColor colors[3]) {
  ColorBarLink* bar = Bar();
  if (!bar) return;
  bar->SetColorCount(count);
  bar->SetActiveColor(0);
  for (int i = 0; i < count && i < 3; ++i) bar->SetCurrentColor(i, colors[i].red, colors[i].green, colors[i].blue);
  bar->Repaint();
}

void EyeShadowColorLink::SelectColorSlot(int slot) {
  if (ColorBarLink* bar = Bar()) {
    bar->SetActiveColor(slot);
    bar->Repaint();
  }
}

void EyeShadowColorLink::ShowColorBar(bool show) {
  ColorBarLink* bar = Bar();
  if (!bar) return;
  if (!show) {
    bar->ShowBar(false);
    return;
  }
  // The custom and brush tabs show the bar whether or not a template layer exists.
  bar_.controllerHost.ShowColorBarOverBottom(*bar);
}

void EyeShadowColorLink::OpenBrushColorBar() {
  ColorBarLink* bar = Bar();
  if (!bar) return;
  bar->SetColorCount(1);
  bar->Repaint();
  bar->SetPalette(kTabEyeShadow, 0);
  ShowColorBar(true);
}

ShadowColor EyeShadowColorLink::FirstColor() const {
  const ColorBarLink* bar = Bar();
  if (!bar) return {};
  const COLORREF c = bar->CurrentColor(0);
  return {GetRValue(c), GetGValue(c), GetBValue(c)};
}
