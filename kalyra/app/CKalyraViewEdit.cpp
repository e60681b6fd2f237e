// The view's press over the photo and its edit overlay: the state is gathered here and handed to
// the plain EditPress and DrawEditOverlay.
#include "foundation/imaging/BrushStroke.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/FrameServices.h"
#include "kalyra/renderer/BitmapAlpha.h"
#include "kalyra/app/ViewPanelLink.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/renderer/ReplaceOwned.h"
#include "platform/gdiplus/Gdiplus.h"

// Turns mouse presses, drags, releases and wheel turns into edits of the view. The press, move and
// release handlers copy the panels' state into an EditPanels, bundle the view's own state into an
// EditView, run EditPress or EditDrag on the pair and store the changed copy back through the
// panel link. EditDrag reaches the cursor, the paint core and the layer rebuilds through
// ViewDragActions. holdingPointer_ spans press to release, and another window taking the capture
// in between ends the drag by the same path as a release.
EditPanels CKalyraView::GatherEditPanels() const {
  if (panelLink) return PressFromPanels(*panelLink);
  EditPanels panels;
  if (const LeftBarLink* bar = LeftBar()) {
    panels.featureKind = bar->CurrentFeatureKind();
    if (const LipOptions* lips = bar->LipsState()) panels.lipsSecondOutline = lips->useInnerOutline == 1 ? 1 : 0;
    if (const EyelidSettings* eyelid = bar->EyelidState()) {
      panels.eyelidCount = eyelid->pointCount;
      panels.eyelidSide = eyelid->editedEyelid;
      // The ten slots hold the first eyelid in 0 to 4 and the second in 5 to 9, so i = 2 fills
      // slots 2 and 7.
      for (int i = 0; i < 5; ++i) {
        panels.eyelidPoints[i] = eyelid->firstEyelidPoints[i];
        panels.eyelidPoints[5 + i] = eyelid->secondEyelidPoints[i];
      }
    }
  }
  return panels;
}

EditView CKalyraView::EditViewState() {
  const Gdiplus::Bitmap* handle = SplitHandle();
  const SIZE handleSize{handle ? static_cast<LONG>(handle->GetWidth()) : 0,
                        handle ? static_cast<LONG>(handle->GetHeight()) : 0};
  return EditView{editMode,     savedEditMode, editHandlesShown, panning,       splitPoint,
                  mousePoint,   displayRect,   zoomPercent,      splitX,        clientSize.cy,
                  handleSize,   controlPoints, document_,        contourPoints, contourBand,
                  faceRegion.get(),   *this};
}

// The result borrows: it points into the view's point lists and, for a custom style, into the
// panels argument. The caller must keep panels alive until the drawing is done, as DrawEditOverlay
// does with a named local.
EditOverlayInput CKalyraView::GatherEditOverlay(const EditPanels& panels) const {
  EditOverlayInput in;
  in.editMode = editMode;
  in.featureKind = panels.featureKind;
  in.editHandlesShown = editHandlesShown;
  in.mousePoint = mousePoint;
  in.displayOrigin = {displayRect.left, displayRect.top};
  in.zoomPercent = zoomPercent;
  in.controlPoints = &controlPoints;
  in.contour = &contourPoints;
  in.blush[0] = &blushLayer[0].points;
  in.blush[1] = &blushLayer[1].points;
  in.lips[0] = &lipLayer.points;
  in.lips[1] = &lipLayer2.points;
  in.lipsSecondOutline = panels.lipsSecondOutline;
  in.customStyle = panels.customStyle;
  if (panels.customStyle >= 0 && panels.customStyle < kCustomStyleCount) {
    in.customPoints[0] = &panels.customPoints[panels.customStyle][0];
    in.customPoints[1] = &panels.customPoints[panels.customStyle][1];
  }
  in.eyelidPoints = panels.eyelidPoints;
  in.eyelidSelected[0] = eyelidSelected[0];
  in.eyelidSelected[1] = eyelidSelected[1];
  return in;
}

void CKalyraView::DrawEditOverlay() {
  if (!workPhoto) return;
  const EditPanels panels = GatherEditPanels();
  // The leading :: picks the free function, since the plain name would find this method. The
  // overlay has the photo's pixel size, not its zoomed size on screen.
  ReplaceBitmap(editOverlay, ::DrawEditOverlay(GatherEditOverlay(panels), static_cast<int>(workPhoto->GetWidth()),
                                               static_cast<int>(workPhoto->GetHeight())));
}

void CKalyraView::OnLButtonDown(UINT flags, CPoint point) {
  if (CMainFrame* frame = mainFrame; frame && frame->tipWnd.GetSafeHwnd() && frame->tipWnd.IsWindowVisible())
    frame->tipWnd.ShowWindow(SW_HIDE);
  EditPanels panels = GatherEditPanels();
  EditView state = EditViewState();
  const PressOutcome out = EditPress(state, panels).Press({point.x, point.y});
  // Stored before the early return below, so what the press changed in the panels survives that
  // path too.
  if (panelLink) panelLink->StoreEditPanels(panels);
  // Leaving the whole-photo display uses up the press: no stroke begins and no capture is taken.
  if (out.restoreView) {
    RestoreSavedView();
    return;
  }
  switch (out.cursor) {
    case PressCursor::SizeAll:
      ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL));
      break;
    case PressCursor::Arrow:
      ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
      break;
    case PressCursor::PlacePoint:
      ::SetCursor(::LoadCursor(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(kPlacePointCursor)));
      break;
    case PressCursor::Unchanged:
      break;
  }
  if (out.startStroke && workPhoto) {
    PointerCoords coords;
    coords.x = out.strokePoint.x;
    coords.y = out.strokePoint.y;
    PaintStrokeBegin(&coords, workPhoto.get());
    PaintStrokeMotion(PaintCoreStroke(), workPhoto.get(), PaintCoreOptions(), 0);  // the first dab under the pointer
  }
  if (out.redrawOverlay) DrawEditOverlay();
  if (out.invalidate || out.redrawOverlay) Invalidate(TRUE);
  if (m_hWnd) {
    // Capture brings the release here even when the button is let go outside the window. The flag
    // tells OnCaptureChanged that there is a drag to end.
    holdingPointer_ = true;
    if (::GetCapture() != m_hWnd) SetCapture();
  }
  CView::OnLButtonDown(flags, point);
}

namespace {

// The view's side of a drag: windows, cursors, the paint core and the layer rebuilds.
class ViewDragActions : public DragActions {
 public:
  explicit ViewDragActions(CKalyraView& view) : v_(view) {}

  void RedrawOverlay() override { v_.DrawEditOverlay(); }
  void Repaint() override {
    if (v_.m_hWnd) v_.Invalidate(TRUE);
  }
  void ConfineToPhoto() override { v_.ClipCursorToPhoto(); }
  void ConfineToWindow() override {
    ::ClipCursor(nullptr);
    if (!v_.m_hWnd) return;
    RECT r;
    v_.GetWindowRect(&r);
    ::ClipCursor(&r);
  }
  void FreeCursor() override { ::ClipCursor(nullptr); }
  void SetCursorSizeAll() override { ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL)); }
  void SetCursorHand() override { ::SetCursor(::LoadCursor(nullptr, IDC_HAND)); }
  void SetCursorArrow() override { ::SetCursor(::LoadCursor(nullptr, IDC_ARROW)); }
  void SetCursorPlacePoint() override {
    ::SetCursor(::LoadCursor(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(kPlacePointCursor)));
  }
  void HideColorBar() override {
    if (CMainFrame* frame = v_.mainFrame; frame && frame->services) frame->services->HideColorBar();
  }
  void DrawSplit(int x) override {
    if (v_.m_hWnd) v_.DrawCompareSplit(x);
  }
  void PanBy(POINT from, POINT to) override { v_.displayRect = CKalyraView::DragRect(v_.displayRect, from, to); }
  void StrokeDab(POINT p) override {
    if (!v_.workPhoto) return;
    PointerCoords coords;
    coords.x = p.x;
    coords.y = p.y;
    PaintSetPointer(&coords);
    PaintStrokeMotion(PaintCoreStroke(), v_.workPhoto.get(), PaintCoreOptions(), 0);
  }
  // Hair dye goes to its own pair of methods. Other kinds are looked up in the document, and a
  // kind without a painted set commits nothing. eraseMode_ chooses between removing and adding in
  // both branches.
  void CommitStroke(FeatureKind kind) override {
    if (kind == FeatureKind::HairDye) {
      if (eraseMode_) v_.EraseHairStroke();
      else v_.AddHairStroke();
      return;
    }
    PaintedLayerSet* set = v_.Document().PaintedSetOf(kind);
    if (!set) return;
    if (eraseMode_)
      v_.ErasePaintedStroke(painting::CopyStrokeBuffers(*set));
    else
      v_.AddPaintedStroke(painting::CopyStrokeBuffers(*set));
  }
  void RebuildEyeRegions() override {
    // Each eye takes 8 consecutive control points: eye 0 starts at kLeftEye, eye 1 at kLeftEye +
    // 8.
    for (int eye = 0; eye < 2; ++eye)
      ReplaceOwned(v_.eyelinerLayer[eye].region,
                    ClosedCurveRegion(v_.controlPoints.data() + control::kLeftEye + 8 * eye, 8));
  }
  void RebuildBlush(int side, bool halfStrength) override {
    if (v_.panelLink) v_.panelLink->RebuildBlushCheek(side);
    if (halfStrength) v_.Document().HalveBlushCheek(side);
  }
  // The strength is refreshed before composing so that the composed makeup can take it in; the
  // panel gets the final points of both cheeks last.
  void FinishBlush() override {
    if (v_.panelLink) v_.panelLink->RefreshBlushStrength();
    v_.ComposeMakeupLayers();
    Repaint();
    if (v_.panelLink) v_.panelLink->SetBlushShape(v_.blushLayer[0].points, v_.blushLayer[1].points);
  }
  void RenderLips(LipKind kind) override {
    if (v_.panelLink) v_.panelLink->RenderLipsForView(kind);
  }
  void BuildLipPaths() override {
    if (v_.panelLink) v_.panelLink->BuildLipPaths();
  }
  void RebuildBrows() override {
    if (v_.panelLink) v_.panelLink->RebuildEyebrowLayers();
  }
  void RebuildFaceRegion() override {
    const auto n = static_cast<int>(v_.contourPoints.size());
    // Fewer than three points enclose no area, so the earlier region and band stay.
    if (n < 3) return;
    ReplaceOwned(v_.faceRegion, ClosedCurveRegion(v_.contourPoints.data(), n));
    // The band comes from the same points as faceRegion. Replacing one without the other would
    // leave the two describing different contours.
    ReplaceOwned(v_.contourBand, ClosedCurveBandRegion(v_.contourPoints.data(), n, 8.0f));
  }
  void BuildEyeShadowLayers() override {
    if (v_.panelLink) v_.panelLink->BuildEyeShadowLayers();
  }
  void RenderDoubleEyelid() override { v_.RenderDoubleEyelid(); }
  void Compose() override { v_.ComposeMakeupLayers(); }

  // Whoever makes the object sets this from DragPanels before running EditDrag, because
  // CommitStroke reads it when the stroke ends. Left at 0, strokes are added.
  int eraseMode_ = 0;

 private:
  CKalyraView& v_;
};

}  // namespace

// The symmetry flags and the presence of lip images come from the view itself. DragFromPanels adds
// the panels' part; without a panel link that part, eraseMode included, keeps its defaults.
DragPanels CKalyraView::GatherDragPanels() {
  DragPanels drag;
  drag.eyesSymmetric = eyesSymmetric;
  drag.browsSymmetric = browsSymmetric;
  drag.blushSymmetric = blushSymmetric;
  drag.lipsImage = lipLayer.image || lipLayer2.image;
  drag.lipsLinerImage = lipLinerLayer.image != nullptr;
  if (panelLink) DragFromPanels(*panelLink, drag);
  return drag;
}

void CKalyraView::OnMouseMove(UINT flags, CPoint point) {
  const POINT q{point.x, point.y};
  const POINT last = lastMousePoint;
  // Must be current before EditViewState bundles it for the drag.
  mousePoint = q;
  EditPanels panels = GatherEditPanels();
  DragPanels drag = GatherDragPanels();
  EditView state = EditViewState();
  ViewDragActions actions(*this);
  actions.eraseMode_ = drag.eraseMode;
  EditDrag(state, panels, drag, actions).Move(q);
  if (panelLink) panelLink->StoreEditPanels(panels);
  // The palette button follows the pointer.
  const bool inside = paletteButton.rect.PtInRect(q) != FALSE;
  // Repaints on crossing the button's edge, not on every move over it. PtInRect leaves out the
  // right and bottom edges: with a button from 10 to 40 across, a move from 39 to 40 counts as
  // leaving.
  if (inside != (paletteButton.rect.PtInRect(last) != FALSE)) {
    paletteButton.current = inside ? paletteButton.hover : paletteButton.normal;
    actions.Repaint();
  }
  if (workPhoto && makeupOverlay && inside && !(panelLink && panelLink->ColorBarVisible())) actions.SetCursorHand();
  lastMousePoint = q;
  CView::OnMouseMove(flags, point);
}

// The common end of a drag for OnLButtonUp and OnCaptureChanged. It returns the panels as Release
// left them, so that the caller can test the current feature without gathering them again.
EditPanels CKalyraView::EndPointerDrag(POINT point) {
  EditPanels panels = GatherEditPanels();
  DragPanels drag = GatherDragPanels();
  EditView state = EditViewState();
  ViewDragActions actions(*this);
  actions.eraseMode_ = drag.eraseMode;
  EditDrag(state, panels, drag, actions).Release(point);
  if (panelLink) panelLink->StoreEditPanels(panels);
  return panels;
}

void CKalyraView::OnCaptureChanged(CWnd* wnd) {
  // Only another window taking the pointer ends the drag here: capture let go with no new holder
  // comes from the view being hidden or destroyed, where the panels may already be gone.
  if (holdingPointer_ && wnd && wnd != this) {
    // Cleared first, so a further capture change while the drag is ending cannot end it twice. The
    // message carries no position, so the last point recorded by OnMouseMove serves as the release
    // point.
    holdingPointer_ = false;
    EndPointerDrag(lastMousePoint);
  }
  CView::OnCaptureChanged(wnd);
}

void CKalyraView::OnLButtonUp(UINT flags, CPoint point) {
  // Cleared before ReleaseCapture, which itself causes a capture change; the drag is then ended
  // once, by EndPointerDrag below.
  holdingPointer_ = false;
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  const EditPanels panels = EndPointerDrag({point.x, point.y});
  ViewDragActions actions(*this);
  // A release on the palette button opens the colour bar, except on the tabs without colours.
  const FeatureKind kind = panels.featureKind;
  // GatherViewPicture leaves the button undrawn under the same conditions. Change the two tests
  // together, or an invisible button could be clicked.
  if (workPhoto && makeupOverlay && panelLink && !panelLink->ColorBarVisible() && kind != FeatureKind::FullMakeup &&
      kind != FeatureKind::Pupils && kind != FeatureKind::DoubleEyelid &&
      paletteButton.rect.PtInRect(POINT{point.x, point.y})) {
    paletteButton.current = paletteButton.down;
    actions.SetCursorHand();
    panelLink->OpenColorBar();
    actions.Repaint();
  }
  CView::OnLButtonUp(flags, point);
}

BOOL CKalyraView::OnMouseWheel(UINT flags, short delta, CPoint point) {
  // The saved framing comes back first, so the wheel zooms that and not the whole-photo rectangle.
  if (editMode == EditMode::WholePhoto) RestoreSavedView();
  int minimum = zoomPercent, maximum = zoomPercent;
  // Without a slider range both limits become the current percent: at 150 WheelZoom is given 150
  // to 150.
  if (!panelLink || !panelLink->ZoomSliderRange(minimum, maximum)) minimum = maximum = zoomPercent;
  zoomPercent = WheelZoom(zoomPercent, delta, minimum, maximum);
  ZoomAtPoint(zoomPercent);
  if (workPhoto && panelLink) panelLink->SetZoomSliderPos(zoomPercent);
  return CView::OnMouseWheel(flags, delta, point);
}
