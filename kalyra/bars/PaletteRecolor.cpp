/*
 * Re-dyes painted hair in a palette colour by tinting a copy of the photo and combining it with
 * the softened stroke mask. The mask is binarised, bounded and blurred, the photo copy is shifted
 * or colorized, and the result replaces the layer set's dye bitmaps. The work photo goes back to
 * the base photo on the way, so the new dye does not pile up on an old one.
 */
#include "kalyra/bars/PaletteRecolor.h"

#include <memory>

#include "foundation/imaging/MirrorMarker.h"
#include "foundation/imaging/ColorModels.h"
#include "foundation/imaging/PixelOps.h"
#include "foundation/imaging/ToneFilters.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "platform/gdiplus/Gdiplus.h"

Gdiplus::Bitmap* HairDyeTint(Gdiplus::Bitmap* source, COLORREF color) {
  if (!source) return nullptr;
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  if (r == g && g == b) {
    // A grey has no hue to colorize with.
    Gdiplus::Bitmap* shifted = CloneWholeBitmap(source);
    // The shift works on one copy and is given a second, untouched one, so the caller's source is
    // not written to.
    std::unique_ptr<Gdiplus::Bitmap> templ(CloneWholeBitmap(source));
    if (shifted && templ) ShiftColorToTarget(shifted, templ.get(), r, g, b);
    return shifted;
  }
  std::unique_ptr<Gdiplus::Bitmap> copy(CloneWholeBitmap(source));
  return copy ? CKalyraView::ColorizeBitmap(copy.get(), PaletteHueDegrees(r, g, b), 0, 50) : nullptr;
}

int PaletteHueDegrees(int red, int green, int blue) {
  RgbColor rgb;
  rgb.red = red / 255.0;
  rgb.green = green / 255.0;
  rgb.blue = blue / 255.0;
  HslColor hsl;
  ColorizeFilter::RgbToHsl(&rgb, &hsl);
  // The cast drops the fraction: a hue of 0.49 is 176.4 degrees and gives 176.
  return static_cast<int>(360.0 * hsl.hue);
}

bool RecolorHairDye(PaintedLayerSet& hair, std::unique_ptr<Gdiplus::Bitmap>& workPhoto, int smoothing, COLORREF color) {
  if (!workPhoto ||
      !painting::AllOfSize(workPhoto.get(), {hair.paintedMask.get(), hair.sourceImage.get(), hair.basePhoto.get()}))
    return false;
  // Binarising works in place, so it gets a copy and the painted strokes in the set stay as they
  // were.
  std::unique_ptr<Gdiplus::Bitmap> mask(CloneWholeBitmap(hair.paintedMask));
  painting::MaskBox box;
  if (!mask || !painting::BinariseAndBound(mask.get(), box)) return false;
  // No stroke pixel: the box is inverted and the blur block would have a negative size.
  if (box.minX > box.maxX || box.minY > box.maxY) return false;
  ReplaceBitmap(workPhoto, CloneWholeBitmap(hair.basePhoto));
  std::unique_ptr<Gdiplus::Bitmap> blurred(painting::BlurredBlock(mask.get(), box, smoothing));
  std::unique_ptr<Gdiplus::Bitmap> tinted(HairDyeTint(hair.sourceImage.get(), color));
  if (!blurred || !tinted) return false;
  // The block covers the whole photo, not just the box around the strokes.
  Gdiplus::Bitmap* tint =
      CopyBitmapBlock(tinted.get(), blurred.get(),
                      {.width = static_cast<int>(tinted->GetWidth()), .height = static_cast<int>(tinted->GetHeight())},
                      BlockCopyMode::Color);
  if (!tint) return false;
  // As the view's own re-dye does, so that the transparency slider rebuilds from the same copy.
  ReplaceBitmap(hair.blurredMask, blurred.release());
  // The set takes over tint itself here, and the two layers below get their own clones, so each
  // can be replaced without touching the others.
  ReplaceBitmap(hair.tintedLayer, tint);
  ReplaceBitmap(hair.layer, CloneWholeBitmap(tint));
  ReplaceBitmap(hair.layerCopy, CloneWholeBitmap(tint));
  hair.present = 1;
  return true;
}
