/*
 * Puts a new flat colour into layers that already exist, without building their shapes again. The
 * eye-shadow path colours one part, composes the left image from the parts and derives the right
 * one from it, while the pair path fills two finished images directly.
 */
#include "kalyra/document/LayerRecolor.h"

#include "foundation/imaging/MirrorMarker.h"
#include "foundation/imaging/PixelOps.h"
#include "platform/gdiplus/Gdiplus.h"

bool RecolorEyeShadowPart(MakeupLayer& left, MakeupLayer& right, int part, COLORREF color) {
  // A template with fewer parts than the colour slots: the slot has nothing to recolour.
  if (part < 0 || part > 2 || part >= left.partCount || !left.partImages[part]) return false;
  left.colorChanged = right.colorChanged = 1;
  FillBitmapColor(left.partImages[part].get(), GetRValue(color), GetGValue(color), GetBValue(color));
  auto* image = new Gdiplus::Bitmap(kEyeShadowWidth, kEyeShadowHeight, PixelFormat32bppARGB);
  {
    // The inner scope ends the Graphics before the bitmap is handed over and read for the mirror.
    Gdiplus::Graphics g(image);
    for (int j = 0; j < left.partCount && j < kMakeupPartCount; ++j)
      if (left.partImages[j].get()) g.DrawImage(left.partImages[j].get(), 0, 0, kEyeShadowWidth, kEyeShadowHeight);
  }
  left.image.reset(image);
  left.colors[part] = color;
  right.colors[part] = color;
  auto* mirror = new Gdiplus::Bitmap(kEyeShadowWidth, kEyeShadowHeight, PixelFormat32bppARGB);
  MirrorHorizontal(mirror, left.image.get());
  right.image.reset(mirror);
  for (MakeupLayer* layer : {&left, &right}) {
    // Later strength changes start from sourceImage, so an old source would bring back the old
    // colour.
    layer->sourceImage.reset(CloneWholeBitmap(layer->image));
  }
  return true;
}

void RecolorLayerPair(MakeupLayer& left, MakeupLayer& right, COLORREF color) {
  for (MakeupLayer* layer : {&left, &right}) {
    layer->colorChanged = 1;
    layer->colors[0] = color;
    if (layer->image.get()) FillBitmapColor(layer->image.get(), GetRValue(color), GetGValue(color), GetBValue(color));
  }
}
