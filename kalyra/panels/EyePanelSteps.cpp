/*
 * Applies a slider position to the eye slots: a step leaves the whole-photo view, stops if what it
 * works on is missing, makes its change, then recomposes the layers and repaints.
 */
#include "kalyra/panels/EyePanelSteps.h"

#include <memory>

#include "kalyra/app/CKalyraView.h"
#include "platform/gdiplus/Gdiplus.h"

void EyeAngleStep(CFeaturePanel& panel, MakeupLayer (MakeupDocument::*slots)[2], int eye, int position, bool history) {
  panel.LeaveWholePhotoView();
  CKalyraView* view = panel.View();
  MakeupDocument* doc = panel.Document();
  if (!view || !(doc->*slots)[eye].image) return;
  if (history) panel.Host().ShowHistoryPane();
  // The view takes radians, so position 90 arrives as about 1.5708.
  view->SetEyeAngle(eye, position * 3.1415926535 / 180);
  view->ComposeMakeupLayers();
  if (view->m_hWnd) view->Invalidate(FALSE);
}

void EyeStackStep(CFeaturePanel& panel, StackedPictures& stack, MakeupLayer (MakeupDocument::*slots)[2], int position) {
  panel.LeaveWholePhotoView();
  CKalyraView* view = panel.View();
  MakeupDocument* doc = panel.Document();
  if (!view || !doc->workPhoto || !stack.layerImages[0]) return;
  panel.Host().ShowHistoryPane();
  // The composite is owned here and freed on return; FinishEyeStack is only lent the pointer.
  std::unique_ptr<Gdiplus::Bitmap> composite(stack.Compose(position));
  if (!composite) return;
  MakeupLayer* pair = doc->*slots;
  FinishEyeStack(composite.get(), pair[0].colors[0], pair[0], pair[1]);
  view->ComposeMakeupLayers();
  if (view->m_hWnd) view->Invalidate(FALSE);
}
