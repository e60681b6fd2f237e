/*
 * Runs a modal panel that turns slider positions into a warp of a private photo copy and shows the
 * result beside the sliders. OnInitDialog builds the controls and opens the model on the
 * document's work photo, while OnSize supplies the rectangles that both the child windows and
 * Paint use. A slider notification or a reset goes to the model, and Redraw then paints the
 * model's picture at once. Only ApplyReshape hands that picture to the view. view_ and document_
 * are set together, so the handlers test view_ before they touch document_.
 */
#include "kalyra/effects/CPopOutReshape.h"

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"

namespace {

void RegisterReshapeTemplate() {
  platform::win::RegisterDialogTemplateOnce(IDD_POPOUT_RESHAPE, platform::win::CentredModalTemplate(560, 440));
}

}  // namespace

IMPLEMENT_DYNAMIC(CPopOutReshape, COwnDrawDialog)

BEGIN_MESSAGE_MAP(CPopOutReshape, COwnDrawDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  // Only the final value warps: intermediate drag positions are not rendered.
  AFX_ENTRY(WM_NOTIFY, SliderFinal, IDC_RESHAPE_FIRST_SLIDER, IDC_RESHAPE_LAST_SLIDER,
            self->OnReshapeSlider(reinterpret_cast<NMHDR*>(lParam), result); return true;)
  ON_COMMAND_RANGE(IDC_RESHAPE_FIRST_GROUP_RESET, IDC_RESHAPE_LAST_GROUP_RESET, ResetSlider)
  ON_BN_CLICKED(IDC_RESHAPE_RESET_ALL, ResetAllSliders)
  ON_BN_CLICKED(IDC_RESHAPE_APPLY, ApplyReshape)
END_MESSAGE_MAP()

CPopOutReshape::CPopOutReshape(const ProgramContext& context, CWnd* parent)
    : COwnDrawDialog(context, IDD_POPOUT_RESHAPE, parent) {
  // The template has to exist before DoModal looks it up by id. The constructor runs for each
  // panel, so the registration must tolerate repeated calls.
  RegisterReshapeTemplate();
}

CPopOutReshape::~CPopOutReshape() = default;

void CPopOutReshape::DoDataExchange(CDataExchange* dx) { COwnDrawDialog::DoDataExchange(dx); }

BOOL CPopOutReshape::OnInitDialog() {
  COwnDrawDialog::OnInitDialog();
  caption = CString(L"   ") + context.Text(L"KYPopOutReshapeTitleText");
  for (int k = 0; k < reshape::kSliderCount; ++k) {
    // The first twelve labels come from numbered texts: k = 0 reads KYPopOutReshapeTip01 and k =
    // 11 reads KYPopOutReshapeTip12. KYPopOutReshapeTip13 is not a slider label; Paint draws it as
    // a separate line.
    if (k < 12) {
      CString key;
      key.Format(L"KYPopOutReshapeTip%.2d", k + 1);
      sliderLabels[k] = context.Text(key);
    } else {
      sliderLabels[k] = L"表情调整";
    }
  }
  const SkinImages& s = context.images;
  // The skin images decide the slider size. OnSize passes the same two measures to
  // ComputeReshapeLayout, so a change here must be matched there.
  const int trackWidth = SkinWidth(s.non2), thumbHeight = SkinHeight(s.non3);
  for (int k = 0; k < reshape::kSliderCount; ++k) {
    COwnDrawSliderCtrl& slider = sliders[k];
    slider.SetImages(s.non2, s.non1, s.non3, nullptr, nullptr);
    // OnReshapeSlider gets k back from this id by subtraction, so the ids have to stay consecutive
    // and inside the range named in the message map.
    slider.CreateSlider(this, SIZE{trackWidth, thumbHeight + 2}, IDC_RESHAPE_FIRST_SLIDER + k, 1, 1, 0);
    slider.SetBkColor(bkColor, FALSE);
    slider.SetRange(reshape::SliderMinimum(k), reshape::SliderMaximum(k), FALSE);
    // The resets also return to position 0, so the range set above has to contain it.
    slider.SetPos(0);
    slider.ShowWindow(SW_SHOW);
  }
  const DWORD drawn = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
  // The rectangles given at creation are provisional. The SetWindowPos below changes the dialog's
  // size, and the WM_SIZE it causes makes OnSize move the controls to their layout places.
  resetAllButton.Create(L"", drawn, CRect(0, 0, 80, 28), this, IDC_RESHAPE_RESET_ALL);
  applyButton.Create(L"", drawn, CRect(0, 0, 80, 28), this, IDC_RESHAPE_APPLY);
  resetAllButton.caption = context.Text(L"KYPopOutReshapeBtnAllReset");
  applyButton.caption = context.Text(L"KYPopOutReshapeBtnReshapeOk");
  for (COwnDrawButton* b : {&resetAllButton, &applyButton}) {
    b->SetImages(s.btn_Selected_normal, s.btn_Selected_on, s.btn_Selected_on);
    b->bkColor = bkColor;
  }
  for (int g = 0; g < reshape::kGroupCount; ++g) {
    groupResetButtons[g].Create(L"", drawn, CRect(0, 0, 15, 15), this, IDC_RESHAPE_FIRST_GROUP_RESET + g);
    groupResetButtons[g].SetImages(s.czcz_d_s, s.czcz_d1, s.czcz_d_s);
    groupResetButtons[g].bkColor = bkColor;
  }
  // This must follow the creation of the controls, because OnSize skips those without a window. It
  // must also precede FaceZoomRect, which needs the displayArea that OnSize stores.
  SetWindowPos(nullptr, 0, 0, 840, 700, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
  allowDrag = 0;

  if (CMainFrame* frame = mainFrame) {
    CRect panel;
    // The mask is fitted to the panel's screen rectangle, so it is read only after resizing and
    // centring.
    GetWindowRect(&panel);
    frame->ShowMaskAround(panel);
  }

  view_ = mainFrame ? mainFrame->view : nullptr;
  document_ = DocumentOf(view_);
  // Opened only with a photo; without one there is nothing to reshape.
  if (!view_ || !model.Open(document_->workPhoto.get())) {
    // EndDialog does not leave this function, so the return is needed: the lines below read the
    // size of the model's picture.
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // In client coordinates, because Paint draws into a buffer of client size. The rectangle may
  // reach beyond displayArea, since Paint copies only that area to the screen.
  pictureRect = FaceZoomRect(document_->faceRect, static_cast<int>(model.Work()->GetWidth()),
                             static_cast<int>(model.Work()->GetHeight()), displayArea);
  return TRUE;
}

void CPopOutReshape::OnSize(UINT type, int cx, int cy) {
  COwnDrawDialog::OnSize(type, cx, cy);
  layout = ComputeReshapeLayout(cx, cy, SkinWidth(context.images.non2), SkinHeight(context.images.non3));
  displayArea = layout.displayArea;
  for (int k = 0; k < reshape::kSliderCount; ++k) {
    // Kept even while the slider has no window yet, because Paint places the labels relative to
    // these rectangles.
    sliderRects[k] = layout.rows[k];
    // WM_SIZE can arrive during window creation, before OnInitDialog has made the controls; hence
    // the window checks here and below.
    if (sliders[k].GetSafeHwnd()) sliders[k].MoveWindow(&layout.rows[k]);
  }
  for (int g = 0; g < reshape::kGroupCount; ++g)
    if (groupResetButtons[g].GetSafeHwnd()) groupResetButtons[g].MoveWindow(&layout.groupResets[g]);
  if (resetAllButton.GetSafeHwnd()) resetAllButton.MoveWindow(&layout.resetAll);
  if (applyButton.GetSafeHwnd()) applyButton.MoveWindow(&layout.apply);
}

void CPopOutReshape::OnReshapeSlider(NMHDR* header, LRESULT* result) {
  if (result) *result = 0;
  if (!header || !view_) return;
  const int k = static_cast<int>(header->idFrom) - IDC_RESHAPE_FIRST_SLIDER;
  // Ids 3190 to 3202 give k = 0 to 12. The check keeps a foreign id from indexing outside the
  // slider array when the handler is called directly.
  if (k < 0 || k >= reshape::kSliderCount) return;
  model.ReleaseSlider(k, sliders[k].GetPos(), document_->landmarks, document_->controlPoints);
  Redraw();
}

// Resets one group; id 3212, for example, means group 2. Moving the thumbs does not inform the
// model, so both steps are needed to keep the controls and the picture in agreement.
void CPopOutReshape::ResetSlider(UINT id) {
  const int group = static_cast<int>(id) - IDC_RESHAPE_FIRST_GROUP_RESET;
  if (group < 0 || group >= reshape::kGroupCount || !view_) return;
  for (int k : reshape::GroupSliders(group)) sliders[k].SetPos(0);
  model.ResetGroup(group, document_->landmarks, document_->controlPoints);
  Redraw();
}

void CPopOutReshape::ResetAllSliders() {
  for (COwnDrawSliderCtrl& slider : sliders) slider.SetPos(0);
  // Open received the document's work photo, but this passes its base photo, or null when there is
  // no view.
  model.ResetAll(view_ ? document_->basePhoto.get() : nullptr);
  Redraw();
}

void CPopOutReshape::ApplyReshape() {
  // The picture belongs to this dialog's model, so it is handed over before OnOK ends the dialog.
  if (view_) ApplyReshapeToView(model.Work(), *view_);
  OnOK();
}

BOOL CPopOutReshape::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  // Leaves the three leftmost columns and the two bottom rows unfilled. Returning TRUE tells
  // Windows that no further erasing is needed.
  dc->FillSolidRect(3, 0, client.Width() - 3, client.Height() - 2, bkColor);
  return TRUE;
}

void CPopOutReshape::OnPaint() {
  CPaintDC dc(this);
  Paint(dc);
}

// Paints immediately through a client DC instead of invalidating, so no background erase comes
// between two pictures. The window check lets the handlers run before the dialog has a window.
void CPopOutReshape::Redraw() {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  Paint(dc);
}

void CPopOutReshape::Paint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  if (w <= 0 || h <= 0) return;
  {
    Gdiplus::Graphics g(dc.m_hDC);
    if (SkinWidth(context.images.left_vertical_list) > 0)
      for (const CPoint& p : layout.separators)
        g.DrawImage(context.images.left_vertical_list, p.x, p.y, layout.separatorWidth, 2);
    if (context.pens.font12 && context.pens.brushBlack)
      for (int k = 0; k < reshape::kSliderCount; ++k)
        g.DrawString(
            sliderLabels[k], -1, context.pens.font12,
            Gdiplus::PointF(static_cast<float>(sliderRects[k].left - 55), static_cast<float>(sliderRects[k].top + 2)),
            context.pens.brushBlack);
    if (context.pens.penSilver1)
      g.DrawLine(context.pens.penSilver1, displayArea.right + 10, 0, displayArea.right + 10, h);
    if (context.pens.font13 && context.pens.brushBlack)
      g.DrawString(context.Text(L"KYPopOutReshapeTip13"), -1, context.pens.font13,
                   Gdiplus::PointF(static_cast<float>(w - 315), 15.0f), context.pens.brushBlack);
  }
  // The picture goes through an off-screen copy so the warp never flickers.
  Gdiplus::Bitmap buffer(w, h, PixelFormat32bppARGB);
  {
    // The scope ends this Graphics before the buffer becomes the source of the copy below.
    Gdiplus::Graphics g(&buffer);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
    if (model.Work())
      g.DrawImage(model.Work(), Gdiplus::Rect(pictureRect.left, pictureRect.top, pictureRect.Width(), pictureRect.Height()));
  }
  Gdiplus::Graphics screen(dc.m_hDC);
  // Source and destination rectangles are equal, so the copy is unscaled and limited to
  // displayArea. Parts of the picture outside it are cut off and cannot cover the sliders.
  screen.DrawImage(&buffer, Gdiplus::Rect(displayArea.left, displayArea.top, displayArea.Width(), displayArea.Height()),
                   displayArea.left, displayArea.top, displayArea.Width(), displayArea.Height(), Gdiplus::UnitPixel);
}
