#include "kalyra/app/CKalyraView.h"

#include "kalyra/app/CMainFrame.h"
#include "kalyra/renderer/DoubleEyelid.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

// The paint colour: entry 0 of the colour bar's recent colours (black without a colour bar).
void PaintColour(int rgb[3]) {
  const ColorBarLink* bar = GetColorBar();
  const COLORREF c = bar ? bar->CurrentColor(0) : 0;
  rgb[0] = static_cast<int>(c & 0xFF);
  rgb[1] = static_cast<int>((c >> 8) & 0xFF);
  rgb[2] = static_cast<int>((c >> 16) & 0xFF);
}

// The set of the left bar's current tab among the three painted features, else null.
PaintedLayerSet* CurrentPaintedSet(CKalyraView& view) {
  const LeftBarLink* bar = GetLeftBar();
  if (!bar || bar->CurrentFeatureKind() == 1) return nullptr;
  return view.PaintedSetOf(bar->CurrentFeatureKind());
}

}  // namespace

CKalyraView::~CKalyraView() {
  delete workPhoto;
  delete originalPhoto;
  delete workPhotoCopy;
  delete faceRegion;
  delete makeupOverlay;
  delete loadedPhoto;
  delete basePhoto;
  delete beforePhoto;
  delete presetPhoto;
  delete contourBand;
}

int CKalyraView::AddHairStroke() {
  int rgb[3];
  PaintColour(rgb);
  if (!painting::AddHairStroke(hairPaint, workPhoto, faceRegion, paintMargin, rgb)) return 0;
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

int CKalyraView::EraseHairStroke() {
  int rgb[3];
  PaintColour(rgb);
  if (!painting::EraseHairStroke(hairPaint, workPhoto, paintMargin, rgb)) return 0;
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

void CKalyraView::RecolorHair() {
  int rgb[3];
  PaintColour(rgb);
  if (painting::RecolorHair(hairPaint, workPhoto, paintMargin, rgb)) ComposeMakeupLayers();
}

int CKalyraView::AddPaintedStroke(Gdiplus::Bitmap* blurredMask, Gdiplus::Bitmap* strokeCanvas,
                                  Gdiplus::Bitmap* basePhoto, Gdiplus::Bitmap* paintedMask,
                                  Gdiplus::Bitmap* tintedLayer, Gdiplus::Bitmap* sourceImage, Gdiplus::Bitmap* layer,
                                  Gdiplus::Bitmap* layerCopy) {
  int rgb[3];
  PaintColour(rgb);
  if (!painting::AddPaintedStroke(CurrentPaintedSet(*this), workPhoto, paintMargin, rgb, blurredMask, strokeCanvas,
                                  basePhoto, paintedMask, tintedLayer, sourceImage, layer, layerCopy))
    return 0;
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

int CKalyraView::ErasePaintedStroke(Gdiplus::Bitmap* blurredMask, Gdiplus::Bitmap* strokeCanvas,
                                    Gdiplus::Bitmap* basePhoto, Gdiplus::Bitmap* paintedMask, Gdiplus::Bitmap* layer,
                                    Gdiplus::Bitmap* layerCopy, Gdiplus::Bitmap* tintedLayer,
                                    Gdiplus::Bitmap* sourceImage) {
  int rgb[3];
  PaintColour(rgb);
  if (!painting::ErasePaintedStroke(CurrentPaintedSet(*this), workPhoto, paintMargin, rgb, blurredMask, strokeCanvas,
                                    basePhoto, paintedMask, layer, layerCopy, tintedLayer, sourceImage))
    return 0;
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

void CKalyraView::RetintPaintedLayer(Gdiplus::Bitmap* strokeMask, Gdiplus::Bitmap* paintedMask,
                                     Gdiplus::Bitmap* basePhoto, Gdiplus::Bitmap* layer, Gdiplus::Bitmap* layerCopy,
                                     Gdiplus::Bitmap* tintedLayer, Gdiplus::Bitmap* sourceImage,
                                     Gdiplus::Bitmap* strokeCanvas) {
  int rgb[3];
  PaintColour(rgb);
  if (painting::RetintPaintedLayer(CurrentPaintedSet(*this), workPhoto, paintMargin, rgb, strokeMask, paintedMask,
                                   basePhoto, layer, layerCopy, tintedLayer, sourceImage, strokeCanvas))
    ComposeMakeupLayers();
}

PaintedLayerSet* CKalyraView::PaintedSetOf(int featureKind) {
  switch (featureKind) {
    case 1:
      return &hairPaint;
    case 4:
      return &eyeShadowPaint;
    case 8:
      return &lipsPaint;
    case 9:
      return &blushPaint;
    default:
      return nullptr;
  }
}

Gdiplus::Bitmap* CKalyraView::BuildDiffAlphaMask(Gdiplus::Bitmap* a, int ax, int ay, Gdiplus::Bitmap* b, int bx, int by,
                                                 int width, int height, int* changed, int polarity) {
  return ::BuildDiffAlphaMask(a, ax, ay, b, bx, by, width, height, changed, polarity);
}

void CKalyraView::RenderDoubleEyelid() {
  const LeftBarLink* bar = GetLeftBar();
  const EyelidSettings* settings = bar ? bar->EyelidState() : nullptr;
  if (!workPhoto || !settings) return;
  const std::wstring folder = platform::ProgramFolder();
  for (int which = 0; which < 2; ++which)
    if (settings->editedEyelid == 0 || settings->editedEyelid == which + 1)
      RenderEyelidCrease(
          *settings, which, workPhoto, folder,
          {eyelidLayer[which], eyelidSource[which], eyelidLayerRect[which], eyelidRects[which], paintMargin});
}

void CKalyraView::ComposeMakeupLayers() {
  const LeftBarLink* bar = GetLeftBar();
  const LipOptions* lips = bar ? bar->LipsState() : nullptr;
  ReplaceBitmap(makeupOverlay, ComposeMakeupOverlay(*this, workPhoto, lips && lips->useInnerOutline != 0,
                                                    lips && lips->pearlShown == 1));
}

Gdiplus::Bitmap* CKalyraView::ColorizeBitmap(Gdiplus::Bitmap* bitmap, int hue, int lightness, int saturation) {
  return ::ColorizeBitmap(bitmap, hue, lightness, saturation);
}

Gdiplus::Bitmap* CKalyraView::TintImageInRegion(Gdiplus::Bitmap* image, int red, int green, int blue,
                                                Gdiplus::Region* /*region*/) {
  // The caller uses every tinted piece beside the region as well, so the region cuts nothing.
  return TintBitmapToColor(image, red, green, blue);
}
