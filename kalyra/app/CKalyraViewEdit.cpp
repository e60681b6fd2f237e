// The view's press over the photo and its edit overlay: the state is gathered here and handed to
// the plain EditPress and DrawEditOverlay.
#include "foundation/imaging/BrushStroke.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/ViewImageOps.h"
#include "kalyra/app/ViewPanelLink.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/gdiplus/Gdiplus.h"

EditPanels CKalyraView::GatherEditPanels() const {
  EditPanels panels;
  if (const LeftBarLink* bar = GetLeftBar()) {
    panels.featureKind = bar->CurrentFeatureKind();
    if (const LipOptions* lips = bar->LipsState()) panels.lipsSecondOutline = lips->useInnerOutline == 1 ? 1 : 0;
    if (const EyelidSettings* eyelid = bar->EyelidState()) {
      panels.eyelidCount = eyelid->pointCount;
      panels.eyelidSide = eyelid->editedEyelid;
      for (int i = 0; i < 5; ++i) {
        panels.eyelidPoints[i] = eyelid->firstEyelidPoints[i];
        panels.eyelidPoints[5 + i] = eyelid->secondEyelidPoints[i];
      }
    }
  }
  if (panelLink) panelLink->FillEditPanels(panels);
  return panels;
}

EditView CKalyraView::EditViewState() {
  const Gdiplus::Bitmap* handle = skinImages.before_after_handle;
  const SIZE handleSize{handle ? static_cast<LONG>(handle->GetWidth()) : 0,
                        handle ? static_cast<LONG>(handle->GetHeight()) : 0};
  return EditView{editMode,     savedEditMode, editHandlesShown, panning,       splitPoint,
                  mousePoint,   displayRect,   zoomPercent,      splitX,        clientSize.cy,
                  handleSize,   controlPoints, *this,            contourPoints, contourBand,
                  faceRegion,   *this};
}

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
  ReplaceBitmap(editOverlay, ::DrawEditOverlay(GatherEditOverlay(panels), static_cast<int>(workPhoto->GetWidth()),
                                               static_cast<int>(workPhoto->GetHeight())));
}

void CKalyraView::OnLButtonDown(UINT flags, CPoint point) {
  if (CMainFrame* frame = GetMainFrame(); frame && frame->tipWnd.GetSafeHwnd() && frame->tipWnd.IsWindowVisible())
    frame->tipWnd.ShowWindow(SW_HIDE);
  EditPanels panels = GatherEditPanels();
  EditView state = EditViewState();
  const PressOutcome out = EditPress(state, panels).Press({point.x, point.y});
  if (panelLink) panelLink->StoreEditPanels(panels);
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
    PaintStrokeBegin(&coords, workPhoto);
    PaintStrokeMotion(PaintCoreStroke(), workPhoto, PaintCoreOptions(), 0);  // the first dab under the pointer
  }
  if (out.redrawOverlay) DrawEditOverlay();
  if (out.invalidate || out.redrawOverlay) Invalidate(TRUE);
  CView::OnLButtonDown(flags, point);
}
