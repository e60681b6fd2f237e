#include "kalyra/app/CKalyraView.h"

#include "foundation/imaging/BrushStroke.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/FrameServices.h"
#include "kalyra/app/ViewImageOps.h"
#include "kalyra/app/ViewPanelLink.h"
#include "kalyra/renderer/DoubleEyelid.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

// The paint colour: entry 0 of the colour bar's recent colours (black without a colour bar).
void PaintColour(const ColorBarLink* bar, int rgb[3]) {
  const COLORREF c = bar ? bar->CurrentColor(0) : 0;
  rgb[0] = static_cast<int>(c & 0xFF);
  rgb[1] = static_cast<int>((c >> 8) & 0xFF);
  rgb[2] = static_cast<int>((c >> 16) & 0xFF);
}

// The set of the left bar's current tab among the three painted features, else null.
PaintedLayerSet* CurrentPaintedSet(CKalyraView& view) {
  const LeftBarLink* bar = GetLeftBar();
  if (!bar || bar->CurrentFeatureKind() == FeatureKind::HairDye) return nullptr;
  return view.PaintedSetOf(bar->CurrentFeatureKind());
}

}  // namespace

CKalyraView::CKalyraView() {
  const std::wstring folder = platform::ProgramFolder() + L"SkinBag\\Default\\MainWnd\\";
  auto load = [&folder](const wchar_t* name) -> Gdiplus::Bitmap* {
    Gdiplus::Bitmap* image = Gdiplus::Bitmap::FromFile((folder + name).c_str());
    if (image && image->GetWidth() > 0 && image->GetHeight() > 0) return image;
    delete image;
    return nullptr;
  };
  paletteButton.normal = load(L"scp_btn_n.png");
  paletteButton.hover = load(L"scp_btn_o.png");
  paletteButton.down = load(L"scp_btn_d.png");
  paletteButton.current = paletteButton.normal;
}

CKalyraView::~CKalyraView() {
  if (ownsBrushEngine_) PaintCoreDestroy();
  delete paletteButton.normal;
  delete paletteButton.hover;
  delete paletteButton.down;
  delete makeupOverlayFull;
  delete editOverlay;
  delete faceMask;
  delete makeupOverlay;
}

int CKalyraView::AddHairStroke() {
  int rgb[3];
  PaintColour(colorBar, rgb);
  if (!painting::AddHairStroke(hairPaint, workPhoto, faceRegion, paintMargin, rgb)) return 0;
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

int CKalyraView::EraseHairStroke() {
  int rgb[3];
  PaintColour(colorBar, rgb);
  if (!painting::EraseHairStroke(hairPaint, workPhoto, paintMargin, rgb)) return 0;
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

void CKalyraView::RecolorHair() {
  int rgb[3];
  PaintColour(colorBar, rgb);
  if (painting::RecolorHair(hairPaint, workPhoto, paintMargin, rgb)) ComposeMakeupLayers();
}

int CKalyraView::AddPaintedStroke(painting::StrokeBuffers copies) {
  int rgb[3];
  PaintColour(colorBar, rgb);
  if (!painting::AddPaintedStroke(CurrentPaintedSet(*this), workPhoto, paintMargin, rgb, std::move(copies)))
    return 0;
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

int CKalyraView::ErasePaintedStroke(painting::StrokeBuffers copies) {
  int rgb[3];
  PaintColour(colorBar, rgb);
  if (!painting::ErasePaintedStroke(CurrentPaintedSet(*this), workPhoto, paintMargin, rgb, std::move(copies)))
    return 0;
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

void CKalyraView::RetintPaintedLayer(painting::StrokeBuffers copies) {
  int rgb[3];
  PaintColour(colorBar, rgb);
  if (painting::RetintPaintedLayer(CurrentPaintedSet(*this), workPhoto, paintMargin, rgb, std::move(copies)))
    ComposeMakeupLayers();
}

PaintedLayerSet* CKalyraView::PaintedSetOf(FeatureKind featureKind) {
  switch (featureKind) {
    case FeatureKind::HairDye:
      return &hairPaint;
    case FeatureKind::EyeShadow:
      return &eyeShadowPaint;
    case FeatureKind::Lips:
      return &lipsPaint;
    case FeatureKind::Blush:
      return &blushPaint;
    default:
      return nullptr;
  }
}

Gdiplus::Bitmap* CKalyraView::BuildDiffAlphaMask(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b, const BlockPlacement& block,
                                                 int* changed, int polarity) {
  return ::BuildDiffAlphaMask(a, b, block, changed, polarity);
}

void CKalyraView::RenderDoubleEyelid() {
  const LeftBarLink* bar = GetLeftBar();
  const EyelidSettings* settings = bar ? bar->EyelidState() : nullptr;
  if (!workPhoto || !settings) return;
  const std::wstring folder = platform::ProgramFolder();
  for (int which = 0; which < 2; ++which)
    if (settings->editedEyelid == 0 || settings->editedEyelid == which + 1)
      RenderEyelidCrease(
          *settings, which, workPhoto, folder, controlPoints,
          {eyelidLayer[which], eyelidSource[which], eyelidLayerRect[which], eyelidRects[which], paintMargin});
}

ComposePanels CKalyraView::GatherComposePanels() const {
  ComposePanels panels;
  if (const LeftBarLink* bar = GetLeftBar())
    if (const LipOptions* lips = bar->LipsState()) {
      panels.lipsSecondOutline = lips->useInnerOutline != 0 ? 1 : 0;
      panels.lipsHighlight = lips->pearlShown == 1 ? 1 : 0;
    }
  if (CMainFrame* frame = GetMainFrame(); frame && frame->services) panels.opacity = frame->services->OverallOpacity();
  if (panelLink) panelLink->FillComposePanels(panels);
  return panels;
}

void CKalyraView::ComposeMakeupLayers() {
  ++makeupRevision;
  if (!workPhoto) return;
  const EyeGeometry eyes = ComputeEyeGeometry(controlPoints.data(), eyePivot, eyeAngle);
  const FaceClip clip{faceRegion, faceMask, useFaceMask == 1};
  ComposePanels panels = GatherComposePanels();
  panels.photo = workPhoto;
  const SIZE photo{static_cast<int>(workPhoto->GetWidth()), static_cast<int>(workPhoto->GetHeight())};
  const ComposedOverlay made =
      ComposeOverlay(*this, photo, eyes, panels, clip, ComposedOverlay{makeupOverlay, makeupOverlayFull, false, {}});
  ReplaceBitmap(makeupOverlay, made.overlay);
  ReplaceBitmap(makeupOverlayFull, made.overlayFull);
  overlayHasContent = made.hasContent ? 1 : 0;
  std::copy(std::begin(eyes.unit), std::end(eyes.unit), eyeUnit);
  eyeBoxOrigin[0] = eyes.box[0];
  eyeBoxOrigin[1] = eyes.box[1];
}

void CKalyraView::ScaleAlpha(Gdiplus::Bitmap* bitmap, double factor) { ScaleBitmapAlpha(bitmap, factor); }

void CKalyraView::SetOpaqueAlpha(Gdiplus::Bitmap* bitmap) { SetBitmapOpaque(bitmap); }

Gdiplus::Bitmap* CKalyraView::ColorizeBitmap(Gdiplus::Bitmap* bitmap, int hue, int lightness, int saturation) {
  return ::ColorizeBitmap(bitmap, hue, lightness, saturation);
}

Gdiplus::Bitmap* CKalyraView::TintImageInRegion(Gdiplus::Bitmap* image, int red, int green, int blue,
                                                Gdiplus::Region* /*region*/) {
  // The caller uses every tinted piece beside the region as well, so the region cuts nothing.
  return TintBitmapToColor(image, red, green, blue);
}
