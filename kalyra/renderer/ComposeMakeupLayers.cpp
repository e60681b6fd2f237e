// The makeup overlay: every visible layer slot drawn in its fixed order over a transparent bitmap
// of the work photo's size, which the view then shows over the photo.
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

void DrawInRect(Gdiplus::Graphics& g, Gdiplus::Bitmap* image, const RECT& r) {
  if (image) g.DrawImage(image, static_cast<INT>(r.left), static_cast<INT>(r.top), r.right - r.left, r.bottom - r.top);
}

void DrawSlot(Gdiplus::Graphics& g, const MakeupLayer& layer) {
  if (layer.visible == 1) DrawInRect(g, layer.image, layer.rect);
}

void DrawPaintedSet(Gdiplus::Graphics& g, const PaintedLayerSet& set) {
  if (set.present != 1 || !set.layer) return;
  const INT w = static_cast<INT>(set.layer->GetWidth()), h = static_cast<INT>(set.layer->GetHeight());
  for (Gdiplus::Bitmap* b : set.committedLayers)
    if (b) g.DrawImage(b, 0, 0, w, h);
  g.DrawImage(set.layer, 0, 0, w, h);
}

}  // namespace

void CKalyraView::ComposeMakeupLayers() {
  if (!workPhoto) {
    ReplaceBitmap(makeupOverlay, nullptr);
    return;
  }
  ReplaceBitmap(makeupOverlay, new Gdiplus::Bitmap(static_cast<INT>(workPhoto->GetWidth()),
                                                   static_cast<INT>(workPhoto->GetHeight()), PixelFormat32bppARGB));
  Gdiplus::Graphics g(makeupOverlay);

  if (liquidFoundationLayer.visible == 1 && liquidFoundationLayer.image)
    g.DrawImage(liquidFoundationLayer.image, foundationOrigin[0], foundationOrigin[1]);
  for (const auto& area : powderLayers)
    for (const MakeupLayer& layer : area) DrawSlot(g, layer);
  DrawSlot(g, leftBrowLayer);
  DrawSlot(g, rightBrowLayer);

  const CBarLeft* bar = GetLeftBar();
  const CChildDlgMouth* lips = bar ? bar->lipsPanel : nullptr;
  const bool openMouth = lips && lips->useInnerOutline != 0;
  const bool pearl = pearlLayer && lips && lips->pearlShown == 1;
  const MakeupLayer& lipLayer = openMouth ? openMouthLipLayer : lipColorLayer;
  if (lipLayer.visible == 1 && lipLayer.image) {
    DrawInRect(g, lipLayer.image, lipLayer.rect);
    if (pearl) DrawInRect(g, pearlLayer, lipLayer.rect);
  }
  DrawSlot(g, lipLinerLayer);

  for (const PaintedLayerSet* set : {&hairSet, &eyeShadowPaintSet, &blushPaintSet, &lipPaintSet})
    DrawPaintedSet(g, *set);
  for (int i = 0; i < 2; ++i)
    if (eyelidVisible[i] == 1) DrawInRect(g, eyelidLayer[i], eyelidRect[i]);
}
