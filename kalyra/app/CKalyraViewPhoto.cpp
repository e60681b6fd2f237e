// The view as a window: taking a new photo, painting it with its makeup, the compare split and
// the zoom of the display rectangle. The arithmetic and the pictures are plain functions
// (ViewZoom, ViewPainting); these methods gather the view's state for them.
#include <utility>

#include "foundation/imaging/BrushStroke.h"
#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/FrameServices.h"
#include "kalyra/app/ViewPanelLink.h"
#include "kalyra/app/ViewZoom.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/gdiplus/Gdiplus.h"

// Frames the photo in the window, resets the makeup when the photo changes, and paints through an
// off-screen bitmap. SetPhoto and RemoveAllMakeup first have the document start a work photo, then
// rebuild what must match it: overlays, template slots and painted sets. displayRect, in client
// coordinates, and zoomPercent are shared: the zoom methods and OnSize update them, while painting
// and cursor clipping read them. editMode decides what OnDraw shows. A frame layout is handled in
// two steps: KeepFramingThroughLayout zooms about a held photo point, and a following OnSize
// repeats that at the size the view then has.
IMPLEMENT_DYNCREATE(CKalyraView, CView)

BEGIN_MESSAGE_MAP(CKalyraView, CView)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace {

// The brush's size ring.
const Gdiplus::Pen& BrushRingPen() {
  // Built on the first call and not at program start, because GDI+ objects can be created only
  // after GdiplusStartup. Later calls share the same pen.
  static const Gdiplus::Pen pen(Gdiplus::Color(255, 255, 128, 0), 2);
  return pen;
}

int WidthOf(const Gdiplus::Bitmap* b) { return static_cast<int>(b->GetWidth()); }
int HeightOf(const Gdiplus::Bitmap* b) { return static_cast<int>(b->GetHeight()); }

// A new 32-bit ARGB bitmap starts with all bytes zero, which is fully transparent. The caller
// takes ownership.
Gdiplus::Bitmap* NewTransparent(int w, int h) { return new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB); }

// A painted set for a new photo: masks and layers transparent, photo copies fresh, strokes gone.
void ResetPaintedSetForPhoto(PaintedLayerSet& set, Gdiplus::Bitmap* workPhoto) {
  ResetPaintedLayerSet(set, workPhoto);
  set.committedLayers.clear();
  set.committedCopies.clear();
}

// Without a left bar the answer is FullMakeup, a kind for which GatherViewPicture shows no palette
// button.
FeatureKind CurrentFeatureKind(const LeftBarLink* bar) {
  return bar ? bar->CurrentFeatureKind() : FeatureKind::FullMakeup;
}

}  // namespace

void CKalyraView::SetPhoto(Gdiplus::Bitmap* photo) {
  // An empty photo is refused before anything is dropped: the view keeps its photo and makeup.
  if (!photo || photo->GetWidth() == 0 || photo->GetHeight() == 0) return;
  ++makeupRevision;
  // A new photo is framed afresh: no point of the old one is kept through layouts.
  layoutAnchor.held = false;
  layoutZoomFeature.reset();
  const int w = WidthOf(photo), h = HeightOf(photo);
  if (document_.StartWorkFrom(photo) == DocumentChange::None) return;
  ReplaceBitmap(makeupOverlay, NewTransparent(w, h));
  makeupOverlayFull.reset();
  editOverlay.reset(NewTransparent(w, h));

  ZoomToFace();
  if (panelLink) panelLink->ResetForNewPhoto();

  ResetTemplateSlots();
  // The shape layer keeps its rectangle; its images become the base photo under it.
  const RECT& r = lipShapeLayer.rect;
  Gdiplus::Bitmap* shape = nullptr;
  if (basePhoto && r.right > r.left && r.bottom > r.top)
    shape = basePhoto->Clone(Gdiplus::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top), PixelFormat32bppARGB);
  // The two fields get separate bitmaps, since each replaces its own later. Clone gives null for a
  // rectangle outside the photo, and then both are emptied.
  ReplaceBitmap(lipShapeLayer.sourceImage, shape ? CloneWholeBitmap(shape) : nullptr);
  ReplaceBitmap(lipShapeLayer.image, shape);

  ReplaceBitmap(workPhotoCopy, nullptr);
  ResetPaintedMakeup();
  if (const ColorBarLink* bar = colorBar) {
    // A COLORREF keeps red in its low byte, then green, then blue. 0x009571E6 gives 230, 113 and
    // 149, so hairColor is in red, green, blue order.
    const COLORREF c = bar->CurrentColor(bar->ActiveColor());
    hairColor[0] = static_cast<int>(c & 0xFF);
    hairColor[1] = static_cast<int>((c >> 8) & 0xFF);
    hairColor[2] = static_cast<int>((c >> 16) & 0xFF);
  }
}

void CKalyraView::ResetTemplateSlots() {
  for (MakeupLayer* l :
       {&eyeShadowLayer[0], &eyeShadowLayer[1], &eyelinerLayer[0], &eyelinerLayer[1], &eyelashLayer[0],
        &eyelashLayer[1], &lensLayer[0], &lensLayer[1], &blushLayer[0], &blushLayer[1], &lipLayer, &lipLayer2,
        &lipLinerLayer, &browLayer[0], &browLayer[1], &foundationLayer, &eyeShadowMaskLayer[0], &eyeShadowMaskLayer[1]})
    ResetMakeupLayer(*l);
  for (int i = 0; i < 8; ++i) {
    ResetMakeupLayer(powderLayer[i]);
    ResetMakeupLayer(powderLayer2[i]);
  }
}

// Call this after StartWorkFrom: the painted sets are reset against workPhoto and would otherwise
// be tied to the old one. Only the hair set also has its present flag cleared.
void CKalyraView::ResetPaintedMakeup() {
  ResetPaintedSetForPhoto(hairPaint, workPhoto.get());
  hairPaint.present = 0;
  // Strokes painted on one photo do not belong on the next; each set keeps its active flag.
  ResetPaintedSetForPhoto(blushPaint, workPhoto.get());
  ResetPaintedSetForPhoto(eyeShadowPaint, workPhoto.get());
  ResetPaintedSetForPhoto(lipsPaint, workPhoto.get());
  for (int i = 0; i < 2; ++i) {
    ReplaceBitmap(eyelidLayer[i], nullptr);
    ReplaceBitmap(eyelidSource[i], nullptr);
    eyelidLayerVisible[i] = 0;
  }
}

void CKalyraView::RemoveAllMakeup() {
  // The slots are emptied even when there is no photo; everything after this needs one.
  ResetTemplateSlots();
  if (!workPhoto) return;
  // The before photo is preferred as the clean start, and the base photo serves when there is
  // none.
  Gdiplus::Bitmap* clean = beforePhoto ? beforePhoto.get() : basePhoto.get();
  if (!clean || clean->GetWidth() == 0 || clean->GetHeight() == 0) return;
  if (document_.StartWorkFrom(clean) == DocumentChange::None) return;
  // The lens blender restores from this copy: it still holds what was baked into the old photo.
  ReplaceBitmap(workPhotoCopy, nullptr);
  // Painted strokes and creases live outside the slots: the next composition would draw them again.
  ResetPaintedMakeup();
  const int w = WidthOf(workPhoto.get()), h = HeightOf(workPhoto.get());
  ReplaceBitmap(makeupOverlay, NewTransparent(w, h));
  ReplaceBitmap(makeupOverlayFull, nullptr);
  ReplaceBitmap(editOverlay, NewTransparent(w, h));
  if (m_hWnd) Invalidate(FALSE);
}

void CKalyraView::ZoomToFace() {
  if (!workPhoto) return;
  const CRect client(0, 0, clientSize.cx, clientSize.cy);
  const int w = WidthOf(workPhoto.get()), h = HeightOf(workPhoto.get());
  // The :: calls the free function; the member of the same name would also move the slider. If the
  // face rectangle yields no zoom, the whole photo is fitted, and if that fails too the current
  // framing stays.
  std::optional<ZoomedView> z = ::ZoomToRegion({faceRect[0], faceRect[1], faceRect[2], faceRect[3]}, {w, h}, client);
  if (!z) z = FitWholePhoto(w, h, client);
  if (!z) return;
  displayRect = z->display;
  zoomPercent = z->percent;
  ShowZoomOnSlider();
}

void CKalyraView::ShowZoomOnSlider() {
  if (workPhoto && panelLink) panelLink->SetZoomSliderPos(zoomPercent);
}

// zoomPercent needs no restoring, because ShowWholePhoto changes the rectangle and leaves the
// percent alone.
void CKalyraView::RestoreSavedView() {
  editMode = savedEditMode;
  displayRect = savedDisplayRect;
  if (m_hWnd) Invalidate(TRUE);
}

void CKalyraView::ShowWholePhoto() {
  // A second call while the whole photo is shown must do nothing: it would save WholePhoto as the
  // mode to return to and lose the real one.
  if (ShowsWholePhoto() || !workPhoto) return;
  CRect client;
  GetClientRect(&client);
  savedEditMode = editMode;
  savedDisplayRect = displayRect;
  editMode = EditMode::WholePhoto;
  SetOpaqueAlpha(workPhoto.get());
  displayRect =
      FitImageRect(client, static_cast<int>(workPhoto->GetWidth()), static_cast<int>(workPhoto->GetHeight()));
  Invalidate(FALSE);
}

// Moves the line by a thirtieth of the display width and returns true once it is past the right
// edge. A width of 900 gives steps of 30 pixels; a width of 20 divides to 0 and is raised to 1,
// without which the sweep would never end.
bool CKalyraView::StepSweep() {
  // A display narrower than 30 pixels still moves the line on.
  sweepX += std::max(1, static_cast<int>(displayRect.Width()) / 30);
  editMode = EditMode::Sweep;
  Invalidate(TRUE);
  return sweepX > displayRect.right;
}

void CKalyraView::ClearOverlays() {
  if (!workPhoto) return;
  const INT w = static_cast<INT>(workPhoto->GetWidth()), h = static_cast<INT>(workPhoto->GetHeight());
  ReplaceBitmap(makeupOverlay, new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  editOverlay = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
}

// Each call scales from makeupOverlayFull and not from the overlay on show, so going to 50 and
// then to 100 does not build on the weakened picture. Returns false when there is no full overlay
// to scale.
bool CKalyraView::ShowMakeupAtOpacity(int percent) {
  if (!makeupOverlayFull) return false;
  LeaveWholePhoto();
  ScaleShownOverlay(makeupOverlay, makeupOverlayFull.get(), percent);
  // A saved photo is written at this strength: a change of it is a change of the makeup.
  ++makeupRevision;
  return true;
}

// useFaceMask is raised for this one composition and lowered again, so later ones do not go
// through the mask. Invalidate only queues a paint, which shows the overlay already composed.
void CKalyraView::ComposeThroughFaceMask(std::unique_ptr<Gdiplus::Bitmap> mask) {
  faceMask = std::move(mask);
  useFaceMask = 1;
  ComposeMakeupLayers();
  if (m_hWnd) Invalidate(FALSE);
  useFaceMask = 0;
}

void CKalyraView::ClipCursorToPhoto() {
  ::ClipCursor(nullptr);
  if (!m_hWnd) return;
  // ClipCursor wants screen coordinates while displayRect is in client ones. With the client
  // origin at 100 on screen and a left edge of 20, the limit is 120.
  POINT origin{0, 0};
  ClientToScreen(&origin);
  const RECT onScreen{origin.x + displayRect.left, origin.y + displayRect.top, origin.x + displayRect.right,
                      origin.y + displayRect.bottom};
  ::ClipCursor(&onScreen);
}

Gdiplus::Bitmap* CKalyraView::SplitHandle() const {
  return mainFrame && mainFrame->services ? mainFrame->services->Context().images.before_after_handle : nullptr;
}

const LeftBarLink* CKalyraView::LeftBar() const { return mainFrame ? mainFrame->barLeft : nullptr; }

void CKalyraView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
  if (mainFrame) mainFrame->view = this;
  // The paint core has to exist before PaintSetBrush gives it a brush.
  PaintCoreCreate();
  ownsBrushEngine_ = true;
  const std::uint8_t rgb[3] = {230, 113, 149};
  PaintSetBrush(4.0, 0.2, rgb);
}

void CKalyraView::OnSize(UINT type, int cx, int cy) {
  if (m_hWnd) CView::OnSize(type, cx, cy);
  // The old size is taken before it is overwritten, because FollowClientResize needs both.
  const SIZE before{clientSize.cx, clientSize.cy};
  clientSize.cx = cx;
  clientSize.cy = cy;
  paletteButton.rect = PaletteButtonRect(cx, cy);
  if (!workPhoto) return;
  // A photo set before the window had a size gets its first display rectangle now.
  if (displayRect.Width() <= 0 || displayRect.Height() <= 0) {
    ZoomToFace();
    return;
  }
  if (const std::optional<CRect> r = FollowClientResize(displayRect, before, cx, cy)) displayRect = *r;
  // A frame layout asked for the feature's zoom: taken now, at the size the view really has.
  const std::optional<FeatureKind> feature = std::exchange(layoutZoomFeature, std::nullopt);
  if (feature) ZoomAboutLayoutAnchor(*feature);
}

// Keeps the same photo point in the middle across layouts. If a layout leaves rectangle R and the
// next one passes R as before, the held point is reused; after a pan or zoom the rectangles differ
// and a new point is taken.
void CKalyraView::KeepFramingThroughLayout(const CRect& before, FeatureKind featureKind) {
  if (!workPhoto) return;
  // The point is taken afresh unless the view still shows what the last layout left.
  if (!layoutAnchor.held || !(layoutAnchor.shown == before)) {
    const std::optional<PhotoAnchor> p =
        PhotoPointAtCentre(before, clientSize.cx, clientSize.cy, WidthOf(workPhoto.get()), HeightOf(workPhoto.get()));
    if (!p) return;
    layoutAnchor.point = *p;
    layoutAnchor.held = true;
  }
  ZoomAboutLayoutAnchor(featureKind);
  // Left for OnSize, which takes it once and zooms again; clientSize may still be the size from
  // before the layout here.
  layoutZoomFeature = featureKind;
}

void CKalyraView::ZoomAboutLayoutAnchor(FeatureKind featureKind) {
  if (!workPhoto || !layoutAnchor.held) return;
  const CRect featureRect = GetFeatureRect(featureKind);  // sets zoomPercent and the slider
  const std::optional<CRect> r = ZoomAboutAnchor(layoutAnchor.point, clientSize.cx, clientSize.cy,
                                                 WidthOf(workPhoto.get()), HeightOf(workPhoto.get()), zoomPercent);
  displayRect = r ? *r : featureRect;
  layoutAnchor.shown = displayRect;
}

ViewPicture CKalyraView::GatherViewPicture() {
  ViewPicture p;
  p.clientWidth = clientSize.cx;
  p.clientHeight = clientSize.cy;
  p.workPhoto = workPhoto.get();
  p.makeupOverlay = makeupOverlay.get();
  p.displayRect = displayRect;
  if (editHandlesShown == 1 && editMode != EditMode::WholePhoto) p.editOverlay = editOverlay.get();
  const FeatureKind kind = CurrentFeatureKind(LeftBar());
  if (editMode == EditMode::Brush || editMode == EditMode::Stroke) {
    BrushSliders sliders;
    if (panelLink) {
      sliders = BrushFromPanels(*panelLink);
      // A pointer off the photo gives no photo point, and the lips flag then keeps its default.
      if (const std::optional<POINT> at = ViewPointToPhoto(mousePoint, displayRect, zoomPercent))
        sliders.pointerInLipsRegion = panelLink->LipsPaintRegionHas(*at);
    }
    const int radius = BrushRadius(kind, sliders);
    if (radius > 0) {
      p.brushCircle = BrushCircleRect(mousePoint.x, mousePoint.y, radius, zoomPercent);
      p.brushPen = &BrushRingPen();
    }
  }
  const bool colorBarShown = panelLink && panelLink->ColorBarVisible();
  if (workPhoto && makeupOverlay && !colorBarShown && kind != FeatureKind::FullMakeup && kind != FeatureKind::Pupils &&
      kind != FeatureKind::DoubleEyelid) {
    p.paletteImage = paletteButton.current;
    p.paletteRect = paletteButton.rect;
  }
  return p;
}

std::unique_ptr<Gdiplus::Bitmap> CKalyraView::PaintViewBuffer() { return PaintViewPicture(GatherViewPicture()); }

std::unique_ptr<Gdiplus::Bitmap> CKalyraView::PaintCompareBuffer(int x) {
  ComparePicture p;
  p.clientWidth = clientSize.cx;
  p.clientHeight = clientSize.cy;
  p.workPhoto = workPhoto.get();
  p.makeupOverlay = makeupOverlay.get();
  p.beforePhoto = basePhoto ? beforePhoto.get() : nullptr;
  p.displayRect = displayRect;
  p.handle = SplitHandle();
  return PaintCompareSplit(p, x);
}

// Compare and Sweep paint through DrawCompareSplit's own device context, so dc serves only the
// normal picture. A sweep also ends here: once the line has passed the right edge, the preset
// sweep is stopped, the mode becomes Idle and Invalidate brings a further paint with the normal
// picture.
void CKalyraView::OnDraw(CDC* dc) {
  if (!GetDocument()) return;
  if (editMode == EditMode::Compare) {
    DrawCompareSplit(splitPoint.x);
    return;
  }
  if (editMode == EditMode::Sweep) {
    if (displayRect.right < sweepX) {
      if (panelLink) panelLink->StopPresetSweep();
      editMode = EditMode::Idle;
      Invalidate(TRUE);
    } else {
      DrawCompareSplit(sweepX);
    }
    return;
  }
  std::unique_ptr<Gdiplus::Bitmap> buffer = PaintViewBuffer();
  if (!buffer) return;
  Gdiplus::Graphics screen(dc->GetSafeHdc());
  screen.DrawImage(buffer.get(), 0, 0);
}

void CKalyraView::DrawBrushCircle(CDC* dc, int x, int y, int radius) {
  if (!dc) return;
  const CRect r = BrushCircleRect(x, y, radius, zoomPercent);
  Gdiplus::Graphics g(dc->GetSafeHdc());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  g.DrawEllipse(&BrushRingPen(), r.left, r.top, r.Width(), r.Height());
}

// splitX is recorded even when nothing can be drawn, so EditViewState hands on the latest
// position.
void CKalyraView::DrawCompareSplit(int x) {
  splitX = x;
  if (!m_hWnd) return;
  std::unique_ptr<Gdiplus::Bitmap> picture = PaintCompareBuffer(x);
  if (!picture) return;
  CDC* dc = GetDC();
  if (!dc) return;
  {
    // The inner block destroys the Graphics before ReleaseDC gives up the context it draws on.
    Gdiplus::Graphics screen(dc->GetSafeHdc());
    screen.DrawImage(picture.get(), 0, 0);
  }
  ReleaseDC(dc);
}

void CKalyraView::ZoomAtPoint(int z) {
  if (!workPhoto) return;
  const SIZE client{clientSize.cx, clientSize.cy}, photo{WidthOf(workPhoto.get()), HeightOf(workPhoto.get())};
  // Without a result the rectangle stays as it is, though a repaint is still requested.
  if (const std::optional<CRect> r = ZoomAboutFace(displayRect, client, photo, faceRect, z))
    displayRect = *r;
  if (m_hWnd) Invalidate(TRUE);
}

// Changes zoomPercent and the slider but only returns the rectangle; storing it in displayRect is
// the caller's part. If no zoom can be found, the percent stays and the current rectangle is
// returned.
CRect CKalyraView::ZoomToRegion(const PhotoRegion& region, SIZE photo, const CRect& client) {
  const std::optional<ZoomedView> z = ::ZoomToRegion(region, photo, client);
  if (!z) return displayRect;
  zoomPercent = z->percent;
  ShowZoomOnSlider();
  return z->display;
}

// With no photo or no region for the feature, the current rectangle comes back and the zoom is
// unchanged, so a caller can assign the result unchecked.
CRect CKalyraView::GetFeatureRect(FeatureKind featureKind) {
  if (!workPhoto) return displayRect;
  const int w = WidthOf(workPhoto.get()), h = HeightOf(workPhoto.get());
  const std::optional<PhotoRegion> region = FeatureRegion(featureKind, controlPoints.data(), faceRect, w, h);
  if (!region) return displayRect;
  return ZoomToRegion(*region, {w, h}, CRect(0, 0, clientSize.cx, clientSize.cy));
}
