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

  if (foundationLayer.visible == 1 && foundationLayer.image)
    g.DrawImage(foundationLayer.image, foundationOrigin.x, foundationOrigin.y);
  for (int area = 1; area <= 7; ++area) {
    DrawSlot(g, powderLayer[area]);
    DrawSlot(g, powderLayer2[area]);
  }
  DrawSlot(g, browLayer[0]);
  DrawSlot(g, browLayer[1]);

  const CBarLeft* bar = GetLeftBar();
  const CChildDlgMouth* lips = bar ? bar->lipsPanel : nullptr;
  const bool openMouth = lips && lips->useInnerOutline != 0;
  const bool pearl = lipHighlight && lips && lips->pearlShown == 1;
  const MakeupLayer& lipSlot = openMouth ? lipLayer2 : lipLayer;
  if (lipSlot.visible == 1 && lipSlot.image) {
    DrawInRect(g, lipSlot.image, lipSlot.rect);
    if (pearl) DrawInRect(g, lipHighlight, lipSlot.rect);
  }
  DrawSlot(g, lipLinerLayer);

  for (const PaintedLayerSet* set : {&hairPaint, &eyeShadowPaint, &blushPaint, &lipsPaint})
    DrawPaintedSet(g, *set);
  for (int i = 0; i < 2; ++i)
    if (eyelidLayerVisible[i] == 1) DrawInRect(g, eyelidLayer[i], eyelidLayerRect[i]);
}
