// The makeup overlay: every visible layer slot drawn in its fixed order over a transparent bitmap
// of the work photo's size, which the view then shows over the photo.
#include "kalyra/renderer/MakeupSlots.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// The image is scaled to the rectangle whatever its own size; an empty slot's null image is
// skipped here, so callers need not check.
void DrawInRect(Gdiplus::Graphics& g, Gdiplus::Bitmap* image, const RECT& r) {
  if (image) g.DrawImage(image, static_cast<INT>(r.left), static_cast<INT>(r.top), r.right - r.left, r.bottom - r.top);
}

void DrawSlot(Gdiplus::Graphics& g, const MakeupLayer& layer) {
  if (layer.visible == 1) DrawInRect(g, layer.image, layer.rect);
}

// Committed layers go below the current one, each stretched to the current layer's size. Without a
// current layer nothing is drawn, committed layers included.
void DrawPaintedSet(Gdiplus::Graphics& g, const PaintedLayerSet& set) {
  if (set.present != 1 || !set.layer) return;
  const INT w = static_cast<INT>(set.layer->GetWidth()), h = static_cast<INT>(set.layer->GetHeight());
  for (Gdiplus::Bitmap* b : set.committedLayers)
    if (b) g.DrawImage(b, 0, 0, w, h);
  g.DrawImage(set.layer, 0, 0, w, h);
}

}  // namespace

// These bitmaps belong to the slots, so nothing else may delete them; a null pointer is fine here.
MakeupSlots::~MakeupSlots() {
  delete lipHighlight;
  delete lipHighlight2;
  for (int i = 0; i < 2; ++i) {
    delete eyelidLayer[i];
    delete eyelidSource[i];
  }
}

Gdiplus::Bitmap* ComposeMakeupOverlay(const MakeupSlots& s, Gdiplus::Bitmap* workPhoto, bool openMouth,
                                      bool pearlShown) {
  if (!workPhoto) return nullptr;
  auto* overlay = new Gdiplus::Bitmap(static_cast<INT>(workPhoto->GetWidth()), static_cast<INT>(workPhoto->GetHeight()),
                                      PixelFormat32bppARGB);
  // Drawing order is stacking order from here on: moving a step changes which makeup covers which.
  Gdiplus::Graphics g(overlay);

  if (s.foundationLayer.visible == 1 && s.foundationLayer.image)
    g.DrawImage(s.foundationLayer.image, s.foundationOrigin.x, s.foundationOrigin.y);
  // Index 0 is not drawn. An area's second powder goes directly over its first, below the next
  // area's.
  for (int area = 1; area <= 7; ++area) {
    DrawSlot(g, s.powderLayer[area]);
    DrawSlot(g, s.powderLayer2[area]);
  }
  DrawSlot(g, s.browLayer[0]);
  DrawSlot(g, s.browLayer[1]);

  const bool pearl = s.lipHighlight && pearlShown;
  const MakeupLayer& lipSlot = openMouth ? s.lipLayer2 : s.lipLayer;
  // The pearl has no rectangle of its own and borrows the lip layer's, so it shows only together
  // with a visible lip image.
  if (lipSlot.visible == 1 && lipSlot.image) {
    DrawInRect(g, lipSlot.image, lipSlot.rect);
    if (pearl) DrawInRect(g, s.lipHighlight, lipSlot.rect);
  }
  DrawSlot(g, s.lipLinerLayer);

  for (const PaintedLayerSet* set : {&s.hairPaint, &s.eyeShadowPaint, &s.blushPaint, &s.lipsPaint})
    DrawPaintedSet(g, *set);
  // Drawn last, so that the creases stay on top of the painted eye shadow.
  for (int i = 0; i < 2; ++i)
    if (s.eyelidLayerVisible[i] == 1) DrawInRect(g, s.eyelidLayer[i], s.eyelidLayerRect[i]);
  return overlay;
}
