/*
 * Turns brush strokes and panel settings into changes of the makeup document and rebuilds the
 * overlays from it. A stroke method passes the current paint to the document, for painted sets
 * with the current tab's feature, and recomposes only when the document reports a change.
 * ComposeMakeupLayers gathers the eye geometry, the face clip and the panel settings, has the
 * composer build both overlays and keeps the results in the view. The bitmap helpers forward to
 * renderer functions.
 */
#include "kalyra/app/CKalyraView.h"

#include "foundation/imaging/BrushStroke.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/FrameServices.h"
#include "kalyra/renderer/BitmapAlpha.h"
#include "kalyra/app/ViewPanelLink.h"
#include "kalyra/renderer/DoubleEyelid.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

// The brush's paint: entry 0 of the colour bar's recent colours (black without a colour bar) and
// the view's paint margin.
BrushPaint CurrentPaint(const ColorBarLink* bar, int radius) {
  const COLORREF c = bar ? bar->CurrentColor(0) : 0;
  BrushPaint paint;
  paint.radius = radius;
  // A COLORREF keeps red in its lowest byte: 0x00336699 gives red 153, green 102 and blue 51.
  paint.rgb[0] = static_cast<int>(c & 0xFF);
  paint.rgb[1] = static_cast<int>((c >> 8) & 0xFF);
  paint.rgb[2] = static_cast<int>((c >> 16) & 0xFF);
  return paint;
}

// The left bar's current tab, whose painted set a stroke goes to (full makeup, which has none,
// without a bar).
FeatureKind CurrentPaintedFeature(const LeftBarLink* bar) {
  return bar ? bar->CurrentFeatureKind() : FeatureKind::FullMakeup;
}

}  // namespace

CKalyraView::CKalyraView() {
  // ProgramFolder ends with a backslash, so the suffix starts without one.
  const std::wstring folder = platform::ProgramFolder() + L"SkinBag\\Default\\MainWnd\\";
  auto load = [&folder](const wchar_t* name) {
    std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromFile((folder + name).c_str()));
    // GDI+ can return an object even for a file it could not load; its zero size gives it away,
    // and the slot then stays null.
    if (!image || image->GetWidth() == 0 || image->GetHeight() == 0) image.reset();
    return image;
  };
  paletteImages[0] = load(L"scp_btn_n.png");
  paletteImages[1] = load(L"scp_btn_o.png");
  paletteImages[2] = load(L"scp_btn_d.png");
  // The button only borrows these pointers. Whoever replaces an entry of paletteImages must set
  // the button's pointers again.
  paletteButton.normal = paletteImages[0].get();
  paletteButton.hover = paletteImages[1].get();
  paletteButton.down = paletteImages[2].get();
  paletteButton.current = paletteButton.normal;
}

CKalyraView::~CKalyraView() {
  // A view that did not make the brush engine leaves it alone.
  if (ownsBrushEngine_) PaintCoreDestroy();
}

int CKalyraView::AddHairStroke() {
  // Without a change, brushState keeps its value, so a prepared set still counts as prepared.
  if (document_.PaintHair(CurrentPaint(colorBar, paintMargin)) == DocumentChange::None) return 0;
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

int CKalyraView::EraseHairStroke() {
  if (document_.EraseHair(CurrentPaint(colorBar, paintMargin)) == DocumentChange::None) return 0;
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

void CKalyraView::RecolorHair() {
  // Recolouring commits no stroke, so brushState is left as it is.
  if (document_.RedyeHair(CurrentPaint(colorBar, paintMargin)) != DocumentChange::None) ComposeMakeupLayers();
}

// The operation takes over the copies whatever the result, so the caller must not free or reuse
// them after a 0 either.
int CKalyraView::AddPaintedStroke(painting::StrokeBuffers copies) {
  const FeatureKind feature = CurrentPaintedFeature(LeftBar());
  if (document_.PaintStroke(feature, CurrentPaint(colorBar, paintMargin), std::move(copies)) == DocumentChange::None)
    return 0;
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

int CKalyraView::ErasePaintedStroke(painting::StrokeBuffers copies) {
  // The tab is read at the time of the call, so the erasing goes to the set of the tab that is
  // current now.
  const FeatureKind feature = CurrentPaintedFeature(LeftBar());
  if (document_.EraseStroke(feature, CurrentPaint(colorBar, paintMargin), std::move(copies)) == DocumentChange::None)
    return 0;
  brushState = 0;
  ComposeMakeupLayers();
  return 1;
}

void CKalyraView::RetintPaintedLayer(painting::StrokeBuffers copies) {
  const FeatureKind feature = CurrentPaintedFeature(LeftBar());
  if (document_.RedyePainting(feature, CurrentPaint(colorBar, paintMargin), std::move(copies)) != DocumentChange::None)
    ComposeMakeupLayers();
}

Gdiplus::Bitmap* CKalyraView::BuildDiffAlphaMask(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b, const BlockPlacement& block,
                                                 int* changed, int polarity) {
  // The leading :: picks the renderer's function; without it this member would call itself without
  // end.
  return ::BuildDiffAlphaMask(a, b, block, changed, polarity);
}

void CKalyraView::RenderDoubleEyelid() {
  const LeftBarLink* bar = LeftBar();
  const EyelidSettings* settings = bar ? bar->EyelidState() : nullptr;
  // The overlays are not recomposed here; new creases show after the next ComposeMakeupLayers.
  if (settings) document_.BuildEyelids(*settings, platform::ProgramFolder(), paintMargin);
}

ComposePanels CKalyraView::GatherComposePanels() const {
  ComposePanels panels;
  // A panel link takes precedence, and the left bar is asked only without one. It then supplies
  // just the lip options: any nonzero useInnerOutline counts, but pearlShown only when it is
  // exactly 1.
  if (panelLink) {
    panels = ComposeFromPanels(*panelLink);
  } else if (const LeftBarLink* bar = LeftBar()) {
    if (const LipOptions* lips = bar->LipsState()) {
      panels.lipsSecondOutline = lips->useInnerOutline != 0 ? 1 : 0;
      panels.lipsHighlight = lips->pearlShown == 1 ? 1 : 0;
    }
  }
  if (mainFrame && mainFrame->services) panels.opacity = mainFrame->services->OverallOpacity();
  return panels;
}

void CKalyraView::ComposeMakeupLayers() {
  // Advances even without a photo, so it counts requests to compose, not finished overlays.
  ++makeupRevision;
  if (!workPhoto) return;
  const EyeGeometry eyes = ComputeEyeGeometry(controlPoints.data(), eyePivot, eyeAngle);
  const FaceClip clip{faceRegion.get(), faceMask.get(), useFaceMask == 1};
  ComposePanels panels = GatherComposePanels();
  panels.photo = workPhoto.get();
  const SIZE photo{static_cast<int>(workPhoto->GetWidth()), static_cast<int>(workPhoto->GetHeight())};
  // The composer is lent the current overlays; the view goes on owning them until ReplaceBitmap
  // puts in what came back.
  const ComposedOverlay reused{makeupOverlay.get(), makeupOverlayFull.get(), false, {}};
  const ComposedOverlay made = ComposeOverlay(document_, photo, eyes, panels, clip, reused);
  ReplaceBitmap(makeupOverlay, made.overlay);
  ReplaceBitmap(makeupOverlayFull, made.overlayFull);
  overlayHasContent = made.hasContent ? 1 : 0;
  // Taken from the same geometry the overlays were composed with, so that the stored eye positions
  // match what is shown.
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
