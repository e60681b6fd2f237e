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
  eyeShadowPanel.colorHost = &eyeShadowColors;
  eyeShadowPanel.SelectEyeShadowKind(0);
  eyeShadowPanel.SelectTab(eyeShadowPanel.currentTab);
  if (CKalyraView* view = kalyraView) eyeShadowPanel.ShowSymmetricLook(view->eyesSymmetric);
  eyeShadowPanel.OnPaint();
  eyeShadowPanel.ComputeEyeShadowShape();
}

void CBarLeft::SelectEyeShadowColorSlot(int slot) {
  if (currentFeature != kTabEyeShadow || eyeShadowPanel.currentTab != 1) return;
  eyeShadowPanel.selectedColorSlot = slot;
  eyeShadowPanel.OnPaint();
  if (CKalyraView* view = kalyraView) {
    view->editHandlesShown = 1;
    view->DrawEditOverlay();
    if (view->m_hWnd) view->Invalidate(FALSE);
  }
}

void CBarLeft::RecolorEyeShadowPanel(BYTE red, BYTE green, BYTE blue) {
  CKalyraView* view = kalyraView;
  if (!view || !view->workPhoto) return;
  CChildDlgYanYing& panel = eyeShadowPanel;
  if (panel.currentTab == 1) {
    const int slot = std::clamp(panel.selectedColorSlot, 0, 2);
    panel.colorSlotColors[slot] = ShadowColor{red, green, blue};
    panel.OnPaint();
    if (!view->eyeShadowMaskLayer[0].image) panel.ComputeEyeShadowShape();
    panel.BuildEyeShadowLayers();
  } else if (panel.currentTab == 2) {
    panel.brushColor[0] = red;
    panel.brushColor[1] = green;
    panel.brushColor[2] = blue;
    PaintSetBrush(panel.brushSizeSlider.GetPos() / 3.0, panel.transparencySlider.GetPos() / 100.0, panel.brushColor);
  }
  view->ComposeMakeupLayers();
  if (view->m_hWnd) view->Invalidate(FALSE);
}

// ---- What the view's editing reads and moves ----------------------------------------------------

void CBarLeft::FillEyeShadowEditPanels(EditPanels& panels) const {
  const CChildDlgYanYing& p = eyeShadowPanel;
  // The view's "style" here is the area being edited: the selected swatch.
  panels.customStyle = p.selectedColorSlot;
  for (int area = 0; area < kCustomStyleCount; ++area)
    for (int eye = 0; eye < 2; ++eye) {
      const POINT* outline = p.Outline(eye, area);
      panels.customPoints[area][eye].assign(outline, outline + CChildDlgYanYing::OutlineCount(area));
    }
  panels.customPointIndex[0] = p.leftDragIndex;
  panels.customPointIndex[1] = p.rightDragIndex;
  panels.eyeShadowPaintRegion[0] = p.leftPaintRegion.get();
  panels.eyeShadowPaintRegion[1] = p.rightPaintRegion.get();
}

void CBarLeft::StoreEyeShadowEditPanels(const EditPanels& panels) {
  CChildDlgYanYing& p = eyeShadowPanel;
  for (int area = 0; area < kCustomStyleCount; ++area)
    for (int eye = 0; eye < 2; ++eye) {
      const std::vector<POINT>& moved = panels.customPoints[area][eye];
      // A list of another length is not the panel's outline: nothing of it is taken.
      if (static_cast<int>(moved.size()) != CChildDlgYanYing::OutlineCount(area)) continue;
      std::copy(moved.begin(), moved.end(), p.Outline(eye, area));
    }
  p.leftDragIndex = panels.customPointIndex[0];
  p.rightDragIndex = panels.customPointIndex[1];
}

void CBarLeft::BuildEyeShadowLayers() { eyeShadowPanel.BuildEyeShadowLayers(); }
