// The left bar's side of the eye-shadow panel: preparing it when its tab opens, the colour bar as
// the panel sees it, the custom outlines and paint regions the view's editing reads and moves,
// and the colour bar's recolouring of the custom and brush tabs.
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
  bar_.ShowColorBarOverBottom(*bar);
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

// ---- The bar's steps ----------------------------------------------------------------------------

void CBarLeft::PrepareEyeShadowPanel() {
  panelSet.eyeShadowPanel.colorHost = &eyeShadowColors;
  panelSet.eyeShadowPanel.SelectEyeShadowKind(0);
  panelSet.eyeShadowPanel.SelectTab(panelSet.eyeShadowPanel.currentTab);
  if (CKalyraView* view = kalyraView) panelSet.eyeShadowPanel.ShowSymmetricLook(view->eyesSymmetric);
  panelSet.eyeShadowPanel.OnPaint();
  panelSet.eyeShadowPanel.ComputeEyeShadowShape();
}

void CBarLeft::BuildEyeShadowLayers() { panelSet.eyeShadowPanel.BuildEyeShadowLayers(); }
