/*
 * Asks whether to save before leaving, in a dialog painted from the skin in the shared context.
 * OnSize records the client size that the layout and the painting work with, OnInitDialog fetches
 * the texts and dresses the buttons, and OnPaint builds the picture off screen. Each button
 * handler stores its answer before it calls OnCancel, so the answer is in place when the dialog
 * ends.
 */
#include "kalyra/app/CDlgTipSaveas.h"

#include <memory>
#include "kalyra/app/FrameResources.h"
#include "kalyra/ui/COwnDrawWnd.h"
#include "kalyra/ui/SkinButton.h"

IMPLEMENT_DYNAMIC(CDlgTipSaveas, CDialog)

BEGIN_MESSAGE_MAP(CDlgTipSaveas, CDialog)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_BN_CLICKED(IDC_TIP_CLOSE, OnCloseButton)
  ON_BN_CLICKED(IDC_TIP_SAVE, OnSaveButton)
  ON_BN_CLICKED(IDC_TIP_EXIT, OnExitButton)
  ON_BN_CLICKED(IDC_TIP_STAY, OnStayButton)
END_MESSAGE_MAP()

CDlgTipSaveas::CDlgTipSaveas(const ProgramContext& context, CWnd* parent)
    : CDialog(IDD_TIP_SAVEAS, parent), context(context) {
  RegisterFrameResources();
}

CDlgTipSaveas::~CDlgTipSaveas() = default;

void CDlgTipSaveas::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_TIP_CLOSE, closeButton);
  DDX_Control(dx, IDC_TIP_SAVE, saveButton);
  DDX_Control(dx, IDC_TIP_EXIT, exitButton);
  DDX_Control(dx, IDC_TIP_STAY, stayButton);
}

BOOL CDlgTipSaveas::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the four buttons; the window calls below
  // need that done.
  CDialog::OnInitDialog();
  for (int i = 0; i < 5; ++i) {
    CString key;
    // The keys count from 1 with two digits: i = 0 reads KYDlgTipSaveasTip01, i = 4 reads
    // KYDlgTipSaveasTip05.
    key.Format(L"KYDlgTipSaveasTip%.2d", i + 1);
    tipTexts[i] = context.Text(key);
  }
  const SkinImages& s = context.images;
  closeButton.SetImages(s.button_close_normal, s.button_close_hover, s.button_close_hover);
  closeButton.bkColor = bkColor;
  // Keeps 8 pixels free at the right: a client 600 wide and a picture 20 wide put the button at x
  // = 572. This relies on OnSize having stored clientWidth by now.
  closeButton.SetWindowPos(nullptr, clientWidth - SkinWidth(s.button_close_normal) - 8, 5,
                           SkinWidth(s.button_close_normal), SkinHeight(s.button_close_normal), SWP_NOZORDER);
  // The order must match the text keys: Btn01 is save, Btn02 exit, Btn03 stay.
  COwnDrawButton* captioned[3] = {&saveButton, &exitButton, &stayButton};
  for (int i = 0; i < 3; ++i) {
    CString key;
    key.Format(L"KYDlgTipSaveasBtn%.2d", i + 1);
    captioned[i]->caption = context.Text(key);
    captioned[i]->SetImages(s.btn_dlg_bg, s.btn_dlg_bg_over1, s.btn_dlg_bg_over1);
    captioned[i]->bkColor = bkColor;
  }
  return TRUE;
}

void CDlgTipSaveas::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  RoundWindowCorners(*this, 8);
  clientWidth = cx;
  clientHeight = cy;
}

void CDlgTipSaveas::OnPaint() {
  // Made before the early return, because constructing the paint DC is what validates the window;
  // otherwise WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (clientWidth <= 0 || clientHeight <= 0) return;
  const SkinImages& s = context.images;
  const SkinPens& pens = context.pens;
  const SkinImage logo = s.logo;
  const int Lw = SkinWidth(logo), Lh = SkinHeight(logo);
  // Everything is drawn here first and reaches the screen in one step, which avoids flicker.
  Gdiplus::Bitmap picture(clientWidth, clientHeight, PixelFormat32bppARGB);
  {
    // The inner block ends this Graphics before the bitmap is drawn to the screen, so its drawing
    // is complete by then.
    Gdiplus::Graphics g(&picture);
    if (pens.brushPale) g.FillRectangle(pens.brushPale, 0, 0, clientWidth, clientHeight);
    // The logo is drawn at four fifths of its size, 200 x 50 as 160 x 40, while the layout below
    // goes by its full height Lh.
    if (Lw > 0) g.DrawImage(logo, 5, 3, Lw * 4 / 5, Lh * 4 / 5);
    if (pens.font12 && pens.brushBlack)
      g.DrawString(tipTexts[0], -1, pens.font12, Gdiplus::PointF(static_cast<float>(Lw + 5), 10.0f), pens.brushBlack);
    // Offsets below the logo's full height, for texts 1 to 4; text 0 is the heading beside the
    // logo. With Lh = 50 the rows start at y = 90, 150, 200 and 250.
    const int rows[4] = {40, 100, 150, 200};
    for (int i = 0; i < 4; ++i)
      if (pens.font13 && pens.brushBlack)
        g.DrawString(tipTexts[i + 1], -1, pens.font13, Gdiplus::PointF(180.0f, static_cast<float>(Lh + rows[i])),
                     pens.brushBlack);
    if (pens.penWhite1) g.DrawLine(pens.penWhite1, 0, Lh, clientWidth, Lh);
    if (SkinWidth(s.Attention) > 0)
      g.DrawImage(s.Attention, 90, Lh + 20, SkinWidth(s.Attention), SkinHeight(s.Attention));
  }
  Gdiplus::Graphics screen(dc.m_hDC);
  screen.DrawImage(&picture, 0, 0, clientWidth, clientHeight);
}

void CDlgTipSaveas::OnLButtonDown(UINT flags, CPoint p) {
  // The strip above the logo's lower edge drags the caption-less prompt.
  if (p.x < clientWidth && p.y < SkinHeight(context.images.logo))
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
  CDialog::OnLButtonDown(flags, p);
}

// Closing the prompt counts as staying, just like the stay button.
void CDlgTipSaveas::OnCloseButton() {
  answer = SavePromptAnswer::Stay;
  OnCancel();
}

void CDlgTipSaveas::OnSaveButton() {
  answer = SavePromptAnswer::SaveAndQuit;
  OnCancel();
}

void CDlgTipSaveas::OnExitButton() {
  answer = SavePromptAnswer::Quit;
  OnCancel();
}

void CDlgTipSaveas::OnStayButton() {
  answer = SavePromptAnswer::Stay;
  OnCancel();
}
