/*
 * Runs the modal dialog in which the control points are moved by hand over a photo. Mouse and
 * wheel events go to the model first, and what it returns or has changed decides which of the
 * three panes is repainted. OnSize puts the computed layout into the model, so painting and hit
 * tests read the same rectangles. The overlay bitmap is redrawn when points or step change, while
 * zooming merely scales it. In this code the points reach the view through CommitFacePositions
 * alone.
 */
#include "kalyra/intake/CPopOutFacePos.h"

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/intake/FacePosCommit.h"
#include "kalyra/intake/FacePosOverlay.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"

namespace {

// Runs from the constructor body, ahead of DoModal, which needs a template under this id to create
// the window.
void RegisterFacePosTemplate() {
  platform::win::RegisterDialogTemplateOnce(IDD_POPOUT_FACEPOS, platform::win::CentredModalTemplate(475, 370));
}

// GDI+ does not throw for a missing or unreadable file; the bitmap then reports width 0, which
// becomes null here. The painting code tests pictures before drawing them, so an absent skin file
// leaves a gap instead of stopping the dialog.
std::unique_ptr<Gdiplus::Bitmap> LoadPicture(const CString& path) {
  auto b = std::make_unique<Gdiplus::Bitmap>(path.GetString(), FALSE);
  return b->GetWidth() > 0 ? std::move(b) : nullptr;
}

Gdiplus::Rect ToRect(const CRect& r) { return Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()); }

// An opaque canvas the size of a pane, or null while the pane has no area. Drawn over the old
// picture it replaces that completely, so nothing has to be erased first.
std::unique_ptr<Gdiplus::Bitmap> WhitePane(const CRect& pane) {
  if (pane.Width() <= 0 || pane.Height() <= 0) return nullptr;
  auto b = std::make_unique<Gdiplus::Bitmap>(pane.Width(), pane.Height(), PixelFormat32bppARGB);
  Gdiplus::Graphics(b.get()).Clear(Gdiplus::Color(255, 255, 255, 255));
  return b;
}

}  // namespace

IMPLEMENT_DYNAMIC(CPopOutFacePos, COwnDrawDialog)

BEGIN_MESSAGE_MAP(CPopOutFacePos, COwnDrawDialog)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEWHEEL()
  AFX_ENTRY(WM_NOTIFY, SliderChanging, IDC_FACEPOS_ZOOM, IDC_FACEPOS_ZOOM,
            self->OnZoomSliderChanging(reinterpret_cast<NMHDR*>(lParam), result); return true;)
  ON_COMMAND(ID_FACEPOS_COMMIT, CommitFacePositions)
  ON_COMMAND(ID_FACEPOS_CANCEL, CancelFacePositions)
END_MESSAGE_MAP()

CPopOutFacePos::CPopOutFacePos(const ProgramContext& context, CWnd* parent)
    : COwnDrawDialog(context, IDD_POPOUT_FACEPOS, parent) {
  RegisterFacePosTemplate();
}

CPopOutFacePos::~CPopOutFacePos() = default;

void CPopOutFacePos::DoDataExchange(CDataExchange* dx) { COwnDrawDialog::DoDataExchange(dx); }

BOOL CPopOutFacePos::OnInitDialog() {
  COwnDrawDialog::OnInitDialog();
  caption = CString(L"   ") + context.Text(L"KYPopOutFacePosTitleText");
  model.step = 0;
  model.zoomPercent = 100;
  model.dragMode = facepos::kIdle;

  // The pictures are read at every opening, so a changed skin shows.
  const CString mainWnd = AppFolderPath + L"SkinBag\\Default\\MainWnd\\";
  const CString dialogs = AppFolderPath + L"SkinBag\\Default\\dkdlgskin\\";
  for (int i = 0; i < kFacePosStepCount; ++i) {
    CString n;
    n.Format(L"%d.png", i + 1);
    stepImages[i] = LoadPicture(mainWnd + L"fpbz" + n);
    currentStepImages[i] = LoadPicture(mainWnd + L"fpbz_k" + n);
  }
  stepPicture = LoadPicture(mainWnd + L"shibietu.png");
  openAreaImage = LoadPicture(mainWnd + L"lxdwn_line.png");
  const wchar_t* stems[3] = {L"syb_btn_", L"xyb_btn_", L"wc_btn_"};
  const wchar_t* faces[3] = {L"n.png", L"h.png", L"d.png"};
  // Three faces per button in a row: the next button (b = 1) has normal, hover and down at 3, 4
  // and 5.
  for (int b = 0; b < 3; ++b)
    for (int f = 0; f < 3; ++f) buttonImages[3 * b + f] = LoadPicture(dialogs + stems[b] + faces[f]);
  // The buttons get bare pointers; buttonImages keeps ownership and has to stay filled as long as
  // they are painted.
  SkinButton* buttons[3] = {&previousButton, &nextButton, &finishButton};
  for (int b = 0; b < 3; ++b) {
    buttons[b]->normal = buttonImages[3 * b].get();
    buttons[b]->hover = buttonImages[3 * b + 1].get();
    buttons[b]->down = buttonImages[3 * b + 2].get();
    buttons[b]->current = buttons[b]->normal;
  }
  tipText = context.Text(L"KYPopOutFacePosTip01");

  const SkinImages& s = context.images;
  zoomSlider.SetImages(s.non2, s.non1, s.non3, nullptr, nullptr);
  zoomSlider.CreateSlider(this, SIZE{SkinWidth(s.non2), SkinHeight(s.non3) + 2}, IDC_FACEPOS_ZOOM, 1, 0, 0);
  zoomSlider.SetBkColor(0xFFFFFF, FALSE);
  zoomSlider.SetRange(facepos::kZoomMin, facepos::kZoomMax, FALSE);
  zoomSlider.SetPos(100);
  zoomSlider.SetStep(facepos::kZoomStep);

  // Resizing sends WM_SIZE at once, so OnSize has filled model.layout and placed the slider before
  // the photo is opened in the model below. The mask also waits for this, since it needs the final
  // window rectangle.
  SetWindowPos(nullptr, 0, 0, 712, 606, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
  allowDrag = 0;
  if (CMainFrame* frame = mainFrame) {
    CRect window;
    GetWindowRect(&window);
    frame->ShowMaskAround(window);
  }

  CKalyraView* view = mainFrame ? mainFrame->view : nullptr;
  MakeupDocument* doc = DocumentOf(view);
  // Without a photo, photoCopy and pointOverlay stay null: the photo pane remains white and
  // committing writes nothing.
  if (view && doc->workPhoto) {
    const INT w = static_cast<INT>(doc->workPhoto->GetWidth()), h = static_cast<INT>(doc->workPhoto->GetHeight());
    // The copy takes the working photo's size even when it comes from the base photo, because the
    // model is opened with that size and the overlay is made in it.
    Gdiplus::Bitmap* source = doc->basePhoto ? doc->basePhoto.get() : doc->workPhoto.get();
    photoCopy.reset(source->Clone(0, 0, w, h, PixelFormat32bppARGB));
    // A base photo smaller than the working one leaves the working photo to show.
    if (!photoCopy) photoCopy.reset(doc->workPhoto->Clone(0, 0, w, h, PixelFormat32bppARGB));
    pointOverlay = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
    model.Open(doc->controlPoints, doc->contourPoints, w, h, doc->faceRect);
    RedrawOverlay();
  }
  zoomSlider.ShowWindow(SW_SHOW);
  return TRUE;
}

// Can arrive while the dialog is being created, before OnInitDialog has made the slider, hence the
// handle test. Next and finish share one rectangle: the last step shows finish there, the earlier
// ones next.
void CPopOutFacePos::OnSize(UINT type, int cx, int cy) {
  COwnDrawDialog::OnSize(type, cx, cy);
  const FacePosLayout l =
      ComputeFacePosLayout(cx, cy, model.step, SkinWidth(context.images.non2), SkinHeight(context.images.non3) + 2);
  model.layout = l;
  previousButton.rect = l.previousButton;
  nextButton.rect = finishButton.rect = l.nextButton;
  if (zoomSlider.GetSafeHwnd()) zoomSlider.MoveWindow(&model.layout.zoomSlider);
}

// Leaves 3 pixels at the left and right and 2 at the bottom unfilled: a client 700 wide is
// whitened from x 3 up to 697.
BOOL CPopOutFacePos::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(3, 0, client.Width() - 6, client.Height() - 2, 0xFFFFFF);
  return FALSE;
}

void CPopOutFacePos::OnPaint() {
  // Nothing is drawn on dc, but it makes the BeginPaint and EndPaint pair that validates the
  // window; without it WM_PAINT would keep coming. RedrawPanes draws through a client DC of its
  // own.
  CPaintDC dc(this);
  RedrawPanes(true, true, true);
}

// Below the current step's row come the open area, the picture and the tip, all placed from
// row.bottom, so they move with the row.
std::unique_ptr<Gdiplus::Bitmap> CPopOutFacePos::PaintStepPane() {
  const CRect pane = model.layout.stepPane;
  std::unique_ptr<Gdiplus::Bitmap> b = WhitePane(pane);
  if (!b) return nullptr;
  Gdiplus::Graphics g(b.get());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  if (context.pens.penGrey1) g.DrawLine(context.pens.penGrey1, pane.Width() - 2, 0, pane.Width() - 2, pane.Height());
  for (int i = 0; i < kFacePosStepCount; ++i) {
    // Rows are drawn where they are hit, in the pane's coordinates.
    CRect row = model.layout.stepRows[i];
    row.OffsetRect(-pane.left, -pane.top);
    Gdiplus::Bitmap* image = (i == model.step ? currentStepImages[i] : stepImages[i]).get();
    if (image) g.DrawImage(image, ToRect(row));
    if (i != model.step) continue;
    if (openAreaImage) g.DrawImage(openAreaImage.get(), Gdiplus::Rect(row.left, row.bottom - 2, row.Width(), facepos::kExpandedHeight));
    const int pictureHeight = SkinHeight(stepPicture.get());
    if (stepPicture) g.DrawImage(stepPicture.get(), row.left + 7, row.bottom + 1);
    if (context.pens.font12 && context.pens.brushBlack && !tipText.IsEmpty()) {
      // The text ends 2 pixels above the open area's lower edge whatever the picture's height: its
      // bottom is row.bottom + kExpandedHeight - 4, that of the area row.bottom + kExpandedHeight
      // - 2.
      const Gdiplus::RectF box(static_cast<float>(row.left + 10), static_cast<float>(row.bottom + pictureHeight + 8),
                               static_cast<float>(row.Width() - 14), static_cast<float>(facepos::kExpandedHeight - pictureHeight - 12));
      g.DrawString(tipText, -1, context.pens.font12, box, nullptr, context.pens.brushBlack);
    }
  }
  return b;
}

// Photo and overlay have the same pixel size and go into the same displayRect, so the dots stay on
// their features at any zoom. That is why zooming repaints this pane without calling
// RedrawOverlay.
std::unique_ptr<Gdiplus::Bitmap> CPopOutFacePos::PaintPhotoPane() {
  std::unique_ptr<Gdiplus::Bitmap> b = WhitePane(model.layout.photoPane);
  if (!b || !photoCopy) return b;
  Gdiplus::Graphics g(b.get());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  g.DrawImage(photoCopy.get(), ToRect(model.displayRect));
  if (pointOverlay) g.DrawImage(pointOverlay.get(), ToRect(model.displayRect));
  return b;
}

std::unique_ptr<Gdiplus::Bitmap> CPopOutFacePos::PaintButtonBar() {
  const CRect bar = model.layout.buttonBar;
  std::unique_ptr<Gdiplus::Bitmap> b = WhitePane(bar);
  if (!b) return nullptr;
  Gdiplus::Graphics g(b.get());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  const auto inBar = [&](CRect r) {
    r.OffsetRect(-bar.left, -bar.top);
    return ToRect(r);
  };
  const CPoint pointer(model.mousePoint.x, model.mousePoint.y);
  const CRect icons[2] = {model.layout.zoomOutIcon, model.layout.zoomInIcon};
  for (int i = 0; i < 2; ++i) {
    // The white backing marks the icon under the pointer, so OnMouseMove has to repaint the bar
    // when an icon is entered or left.
    if (context.images.btn_white && icons[i].PtInRect(pointer)) g.DrawImage(context.images.btn_white, inBar(icons[i]));
    if (context.images.menu_b[i]) g.DrawImage(context.images.menu_b[i], inBar(icons[i]));
  }
  if (zoomSlider.bitmap) g.DrawImage(zoomSlider.bitmap.get(), inBar(model.layout.zoomSlider));
  const auto button = [&](const SkinButton& sb) {
    if (sb.current) g.DrawImage(sb.current, sb.rect.left - bar.left, sb.rect.top - bar.top);
  };
  button(previousButton);
  button(model.step < kFacePosStepCount - 1 ? nextButton : finishButton);
  return b;
}

void CPopOutFacePos::RedrawOverlay() {
  if (pointOverlay) DrawFacePosOverlay(*pointOverlay, model, context.pens.penPink2);
}

// Each pane is finished off screen and reaches the window in one DrawImage, which avoids flicker.
// A null pane, having no area, is skipped.
void CPopOutFacePos::RedrawPanes(bool steps, bool photo, bool buttons) {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  Gdiplus::Graphics screen(dc.m_hDC);
  const auto put = [&](std::unique_ptr<Gdiplus::Bitmap> pane, const CRect& at) {
    if (pane) screen.DrawImage(pane.get(), at.left, at.top);
  };
  if (steps) put(PaintStepPane(), model.layout.stepPane);
  if (photo) put(PaintPhotoPane(), model.layout.photoPane);
  if (buttons) put(PaintButtonBar(), model.layout.buttonBar);
}

// Works on previous and on whichever of next and finish the step shows, so it must run after
// model.step has its new value.
void CPopOutFacePos::SetButtonFaces(POINT p, bool pressed) {
  const CPoint at(p.x, p.y);
  SkinButton& next = model.step < kFacePosStepCount - 1 ? nextButton : finishButton;
  for (SkinButton* b : {&previousButton, &next})
    b->current = b->rect.PtInRect(at) ? (pressed ? b->down : b->hover) : b->normal;
}

void CPopOutFacePos::OnLButtonDown(UINT, CPoint p) {
  model.Press(POINT{p.x, p.y});
  SetButtonFaces(POINT{p.x, p.y}, true);
  RedrawPanes(false, false, true);
}

void CPopOutFacePos::OnMouseMove(UINT, CPoint p) {
  const POINT q{p.x, p.y};
  for (const CRect& row : model.layout.stepRows)
    if (row.PtInRect(p)) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  // Set after the hand, so panning across a step row keeps the move cursor.
  if (model.dragMode == facepos::kPan) ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL));
  // Taken before Move, so it tells where the model had the pointer before this event.
  const bool wasOverIcon = model.layout.zoomOutIcon.PtInRect(CPoint(model.mousePoint.x, model.mousePoint.y)) ||
                           model.layout.zoomInIcon.PtInRect(CPoint(model.mousePoint.x, model.mousePoint.y));
  if (model.Move(q)) {
    RedrawOverlay();
    RedrawPanes(false, true, false);
  }
  const bool overIcon = model.layout.zoomOutIcon.PtInRect(p) || model.layout.zoomInIcon.PtInRect(p);
  SkinImage before[2] = {previousButton.current, (model.step < 4 ? nextButton : finishButton).current};
  // The high bit means the button is held. Faces then stay as OnLButtonDown left them, so a
  // pressed button does not turn to hover during a drag.
  if (!(::GetKeyState(VK_LBUTTON) & 0x8000)) SetButtonFaces(q, false);
  const bool facesChanged =
      before[0] != previousButton.current || before[1] != (model.step < 4 ? nextButton : finishButton).current;
  if (facesChanged || wasOverIcon != overIcon) RedrawPanes(false, false, true);
}

void CPopOutFacePos::OnLButtonUp(UINT, CPoint p) {
  // Comes before the faces and the repaint, because both depend on the step and zoom it leaves
  // behind.
  const FacePosAction action = model.Release(POINT{p.x, p.y});
  SetButtonFaces(POINT{p.x, p.y}, false);
  switch (action) {
    case FacePosAction::Commit:
      CommitFacePositions();
      return;
    case FacePosAction::Zoomed:
      // The zoom changed in the model, so the slider has to be moved after it.
      zoomSlider.SetPos(model.zoomPercent);
      RedrawPanes(false, true, true);
      return;
    case FacePosAction::StepSelected:
      // The overlay shows what belongs to the step, so it is redrawn before the panes are painted.
      RedrawOverlay();
      RedrawPanes(true, true, true);
      return;
    case FacePosAction::None:
      RedrawPanes(false, false, true);
      return;
  }
}

BOOL CPopOutFacePos::OnMouseWheel(UINT, short delta, CPoint) {
  model.Wheel(delta);
  zoomSlider.SetPos(model.zoomPercent);
  RedrawPanes(false, true, true);
  return TRUE;
}

// Here the slider is the source and the model follows, the reverse of the wheel and the icons, so
// SetPos is not called.
void CPopOutFacePos::OnZoomSliderChanging(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  model.SetZoom(zoomSlider.GetPos());
  RedrawPanes(false, true, false);
}

// Reached from the finish button through OnLButtonUp and from the ID_FACEPOS_COMMIT command.
// photoCopy doubles as the sign that OnInitDialog opened a photo; without one the dialog still
// closes with IDOK.
void CPopOutFacePos::CommitFacePositions() {
  // Without a photo there were no points to edit.
  if (CKalyraView* view = mainFrame ? mainFrame->view : nullptr; view && photoCopy)
    CommitFacePositionsToView(model, *view, mainFrame);
  EndDialog(IDOK);
}

void CPopOutFacePos::CancelFacePositions() { EndDialog(IDCANCEL); }
