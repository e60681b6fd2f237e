/*
 * Runs the zoom slider and the painted buttons under the photo. The buttons are not windows:
 * OnSize stores their rectangles, the mouse handlers test points against them, and a release over
 * one passes its index to DoAction, where it is read as a BottomBarAction. Zoom, framing and
 * comparison go to the view, undo and redo to the record list's history, after which the makeup is
 * composed again. The view and the record list may be null; work that needs them is then skipped.
 */
#include "kalyra/bars/CBarBottom.h"

#include <cstdio>

#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/BarPainting.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"

void RegisterBottomBarTemplate() {
  RegisterChildPanelTemplate(kBottomBarTemplate, 400, 20);
}

BEGIN_MESSAGE_MAP(CBarBottom, CDialogBar)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_LBUTTONUP()
  ON_NOTIFY(SliderChanging, kZoomSliderId, OnZoomSlider)
END_MESSAGE_MAP()

CBarBottom::CBarBottom(const ProgramContext& context) : context(context) {}
CBarBottom::~CBarBottom() = default;

BottomBarSkinSizes CBarBottom::SkinSizes() const {
  BottomBarSkinSizes z;
  z.track = {SkinWidth(context.images.non2), SkinHeight(context.images.non2)};
  z.thumbHeight = SkinHeight(context.images.non3);
  z.button = {SkinWidth(context.images.btn_white), SkinHeight(context.images.btn_white)};
  return z;
}

BOOL CBarBottom::OnInitDialog() {
  const BOOL result = CDialogBar::OnInitDialog();
  SliderSetup slider = BarSliderSetup(context.images, kZoomSliderId, 0);
  slider.background = backgroundColor;
  slider.minimum = kZoomMin;
  slider.maximum = kZoomMax;
  slider.position = 100;
  // The slider window exists only if this succeeds, which is why later code tests
  // zoomSlider.m_hWnd before moving or redrawing it.
  if (CreatePanelSlider(zoomSlider, this, slider)) {
    zoomSlider.SetStep(kZoomSliderStep);
    zoomSlider.ShowWindow(SW_SHOW);
  }
  for (int i = 0; i < kBottomButtonCount; ++i) {
    PanelButton& b = buttons[i];
    b.highlightImage = context.images.btn_white;
    b.currentImage = nullptr;
    b.iconImage = context.images.menu_b[i];
    // The first three buttons get no caption here. The text keys count from 01, so button 3 takes
    // KYBarBottomBtn01 and button 7 takes KYBarBottomBtn05.
    if (i >= 3) {
      wchar_t key[24];
      std::swprintf(key, 24, L"KYBarBottomBtn%02d", i - 2);
      b.text = context.Text(key);
    }
  }
  return result;
}

void CBarBottom::OnSize(UINT type, int cx, int cy) {
  CDialogBar::OnSize(type, cx, cy);
  clientSize.cx = cx;
  clientSize.cy = cy;
  // With a 200 pixel track the slider spans x 35 to 285 and the zoom buttons lie at 9 to 34 and
  // 290 to 315. OnPaint computes the layout again from the same width and skin sizes, so what is
  // drawn matches the rectangles stored here for hit tests.
  const BottomBarLayout l = LayOutBottomBar(cx, SkinSizes());
  sliderRect = l.slider;
  for (int i = 0; i < kBottomButtonCount; ++i) buttons[i].rect = l.buttons[i];
  if (zoomSlider.m_hWnd) {
    zoomSlider.MoveWindow(sliderRect.left, sliderRect.top, sliderRect.Width(), sliderRect.Height());
    zoomSlider.RenderBitmap();
  }
}

// Also called directly when the zoom or the hovered button changes, not only for WM_PAINT.
void CBarBottom::OnPaint() {
  PaintThroughCanvas(*this, clientSize.cx, clientSize.cy, 255, [this](OffscreenCanvas& canvas) {
    const BottomBarLayout l = LayOutBottomBar(clientSize.cx, SkinSizes());
    PaintBottomBar(canvas.Graphics(), context, SIZE{clientSize.cx, clientSize.cy}, l, buttons,
                   {mousePoint, zoomSlider.m_hWnd ? zoomSlider.bitmap.get() : nullptr, zoomSlider.GetPos()});
  });
}

// Runs only after an undo or redo that reported success. The layers are composed before the view
// is invalidated, so its next paint shows the changed history.
void CBarBottom::AfterHistoryChange() {
  if (!recordList) return;
  if (recordList->strengthSlider.m_hWnd) recordList->strengthSlider.ShowWindow(SW_HIDE);
  if (CKalyraView* view = kalyraView) {
    view->ComposeMakeupLayers();
    view->Invalidate(FALSE);
  }
  recordList->OnPaint();
}

void CBarBottom::DiscardRedo() {
  if (recordList) recordList->history.DiscardRedo();
}

// Without a record list nothing counts as undone, so a caller such as the colour bar then goes by
// the layer's image alone.
bool CBarBottom::IsUndoneRecord(const CString& text) {
  return recordList && recordList->history.IsUndoneRecord(text);
}

// Works in two stages: zoom, undo and redo finish in the first switch because they do not require
// a photo, and the remaining actions pass the photo check below. The document is used only after
// the view has been found non-null.
void CBarBottom::DoAction(unsigned action) {
  if (action >= kBottomButtonCount) return;
  CKalyraView* view = kalyraView;
  MakeupDocument* doc = DocumentOf(view);
  const auto a = static_cast<BottomBarAction>(action);
  switch (a) {
    case BottomBarAction::ZoomOut:
    case BottomBarAction::ZoomIn: {
      if (!view) return;
      // The result is clamped: from 398 a zoom in gives 403, which becomes 400.
      const int z = ZoomAfter(view->ZoomPercent(), a);
      view->ZoomTo(z);
      if (doc->workPhoto && zoomSlider.m_hWnd) {
        // The position is set before the slider's bitmap is rendered, and both before OnPaint,
        // which draws that bitmap and position.
        zoomSlider.SetPos(z);
        zoomSlider.RenderBitmap();
        OnPaint();
      }
      return;
    }
    case BottomBarAction::Undo:
      if (recordList && recordList->history.Undo(context.TextLookup())) AfterHistoryChange();
      return;
    case BottomBarAction::Redo:
      if (recordList && recordList->history.Redo(context.TextLookup())) AfterHistoryChange();
      return;
    default:
      break;
  }
  if (!view || !doc->workPhoto) return;  // the rest needs a photo
  CRect client;
  view->GetClientRect(&client);
  const int pw = static_cast<int>(doc->workPhoto->GetWidth()), ph = static_cast<int>(doc->workPhoto->GetHeight());
  auto frameFace = [&] {
    return view->ZoomToRegion({doc->faceRect[0], doc->faceRect[1], doc->faceRect[2], doc->faceRect[3]}, {pw, ph},
                              client);
  };
  switch (a) {
    case BottomBarAction::FrameFace:
      view->SetDisplayRect(frameFace());
      view->Invalidate(FALSE);
      break;
    case BottomBarAction::ResetPhoto:
      // The copy dies at the end of this block, so SetPhoto must not keep the pointer. beforePhoto
      // gets a clone of its own, and the records are cleared even when there is no loaded photo.
      if (doc->loadedPhoto) {
        std::unique_ptr<Gdiplus::Bitmap> copy(CloneWholeBitmap(doc->loadedPhoto));
        view->SetPhoto(copy.get());
        doc->beforePhoto.reset(CloneWholeBitmap(doc->loadedPhoto));
      }
      if (recordList) recordList->ClearAllRecords();
      view->Invalidate(FALSE);
      break;
    case BottomBarAction::CompareBeforeAfter:
      // Leaving the comparison only changes the mode and repaints. Entering it sets the mode
      // first, then frames the face and draws the split in the middle, at 400 for a client 800
      // wide.
      if (view->CurrentEditMode() == EditMode::Compare) {
        view->SetEditMode(CompareToggle(view->CurrentEditMode()));
        view->Invalidate(FALSE);
      } else {
        view->SetEditMode(CompareToggle(view->CurrentEditMode()));
        view->SetDisplayRect(frameFace());
        view->DrawCompareSplit(client.Width() / 2);
      }
      break;
    case BottomBarAction::PreviewWholePhoto:
      view->ShowWholePhoto();
      break;
    default:
      break;
  }
}

void CBarBottom::OnZoomSlider(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  CKalyraView* view = kalyraView;
  if (!view) return;
  // The whole-photo view is left before the zoom is set. The position needs no clamping, as
  // OnInitDialog gave the slider the same 30 to 400 range.
  view->LeaveWholePhoto();
  view->ZoomTo(zoomSlider.GetPos());
}

void CBarBottom::OnLButtonDown(UINT flags, CPoint p) {
  if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) HidePanelTip(&frame->tipWnd);
  const int hit = FirstButtonAt(buttons, kBottomButtonCount, p);
  if (hit >= 0) SetCursor(LoadCursor(nullptr, IDC_HAND));
  // A press only settles the view; the button's action runs on release in OnLButtonUp. A press on
  // the bare bar (hit is -1) restores the saved view too.
  if (CKalyraView* view = kalyraView; view && view->ShowsWholePhoto()) {
    if (hit >= 0 && PressIgnoredInWholePhoto(hit)) return;
    view->RestoreSavedView();
  }
  CDialogBar::OnLButtonDown(flags, p);
}

void CBarBottom::OnLButtonUp(UINT flags, CPoint p) {
  const int hit = FirstButtonAt(buttons, kBottomButtonCount, p);
  if (hit >= 0) DoAction(static_cast<unsigned>(hit));
  CDialogBar::OnLButtonUp(flags, p);
}

void CBarBottom::OnMouseMove(UINT flags, CPoint p) {
  // The previous point is kept because a repaint is needed only when the pointer enters or leaves
  // a button, not on every move.
  lastMousePoint = mousePoint;
  mousePoint = p;
  bool repaint = false;
  for (const PanelButton& b : buttons) repaint = repaint || CrossedBorder(b.rect, lastMousePoint, p);
  if (repaint) OnPaint();
  if (FirstButtonAt(buttons, kBottomButtonCount, p) >= 0) SetCursor(LoadCursor(nullptr, IDC_HAND));
  // Without a leave the last button under the pointer would stay lit once the pointer went to
  // the view or a dialog.
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof(tme);
  // Windows cancels a leave request once it has been delivered, so it is made again with each
  // move.
  tme.dwFlags = TME_LEAVE;
  tme.hwndTrack = m_hWnd;
  TrackMouseEvent(&tme);
  CDialogBar::OnMouseMove(flags, p);
}

void CBarBottom::OnMouseLeave() {
  // Tested before the point is overwritten. (-1, -1) lies outside every button, since the layout
  // starts them at x 9 and y 5.
  const bool lit = FirstButtonAt(buttons, kBottomButtonCount, mousePoint) >= 0;
  lastMousePoint = mousePoint;
  mousePoint = CPoint(-1, -1);
  if (lit) OnPaint();
}
