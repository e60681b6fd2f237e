/*
 * Asks for a name in a small dialog whose template is built in code. The constructor registers the
 * template, DoDataExchange ties the members to its controls by id, and OnInitDialog fills in texts
 * and images. OnOK puts the name in presetName, where the opener reads it after the dialog closes.
 */
#include "kalyra/effects/CPopoutSaveMakeupTip.h"

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/ui/COwnDrawWnd.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/win/Dialog.h"

namespace {

// No other item of the template has this id, so GetDlgItem finds the prompt by it.
constexpr UINT kPromptStatic = 0xFFFF;

void RegisterSaveMakeupTipTemplate() {
  platform::win::DialogTemplate t;
  t.style = WS_POPUP | WS_SYSMENU | DS_CENTER;
  t.cx = 186;
  t.cy = 90;
  t.fontFace = L"微软雅黑";
  t.pointSize = 9;
  // Owner-drawn buttons get no picture from Windows; okButton and cancelButton must be attached to
  // paint them.
  const DWORD drawn = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
  t.items = {
      {L"Static", L"", kPromptStatic, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 27, 15, 89, 8},
      {L"Edit", L"", IDC_SAVE_MAKEUP_NAME, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 38, 34,
       108, 14},
      {L"Button", L"", IDOK, drawn, 0, 28, 57, 50, 14},
      {L"Button", L"", IDCANCEL, drawn, 0, 105, 58, 50, 14},
  };
  platform::win::RegisterDialogTemplateOnce(IDD_POPOUT_SAVE_MAKEUP_TIP, std::move(t));
}

}  // namespace

IMPLEMENT_DYNAMIC(CPopoutSaveMakeupTip, CDialog)

BEGIN_MESSAGE_MAP(CPopoutSaveMakeupTip, CDialog)
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CPopoutSaveMakeupTip::CPopoutSaveMakeupTip(const ProgramContext& context, CWnd* parent)
    : CDialog(IDD_POPOUT_SAVE_MAKEUP_TIP, parent), context(context) {
  RegisterSaveMakeupTipTemplate();
  bkBrush.CreateSolidBrush(bkColor);
}

CPopoutSaveMakeupTip::~CPopoutSaveMakeupTip() = default;

void CPopoutSaveMakeupTip::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SAVE_MAKEUP_NAME, nameEdit);
  DDX_Control(dx, IDOK, okButton);
  DDX_Control(dx, IDCANCEL, cancelButton);
}

void CPopoutSaveMakeupTip::SetPromptText() {
  if (CWnd* prompt = GetDlgItem(kPromptStatic)) prompt->SetWindowText(context.Text(L"KYPopOutSaveMakeupTip01"));
}

BOOL CPopoutSaveMakeupTip::OnInitDialog() {
  // Attaches the edit field and the buttons, so it has to precede all use of them.
  CDialog::OnInitDialog();
  SetPromptText();
  okButton.caption = context.Text(L"KYPopOutSaveMakeupTipOK");
  cancelButton.caption = context.Text(L"KYPopOutSaveMakeupTipCancel");
  for (COwnDrawButton* b : {&okButton, &cancelButton}) {
    b->SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1, context.images.btn_dlg_bg_over1);
    b->bkColor = bkColor;
  }
  nameEdit.SetFocus();
  // FALSE tells Windows that the focus was set here; TRUE would let it choose the control itself.
  return FALSE;
}

// The base call closes the dialog, so leaving before it keeps the prompt open. Cancelling does not
// pass through here and leaves presetName unchanged.
void CPopoutSaveMakeupTip::OnOK() {
  CString name;
  nameEdit.GetWindowText(name);
  if (name.IsEmpty()) {
    AfxMessageBox(context.Text(L"KYPopOutSaveMakeupTip01"), MB_OK);
    return;
  }
  presetName = name;
  CDialog::OnOK();
}

HBRUSH CPopoutSaveMakeupTip::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SetBkMode(TRANSPARENT);
  return bkBrush;
}

void CPopoutSaveMakeupTip::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  RoundWindowCorners(*this, 8);
  clientWidth = cx;
  clientHeight = cy;
}

void CPopoutSaveMakeupTip::OnPaint() {
  CPaintDC dc(this);
  if (clientWidth <= 0 || clientHeight <= 0) return;
  Gdiplus::Bitmap picture(clientWidth, clientHeight, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&picture);
    Gdiplus::SolidBrush grey(Gdiplus::Color(255, 200, 200, 200));
    g.FillRectangle(&grey, 0, 0, clientWidth, clientHeight);
  }
  Gdiplus::Graphics screen(dc.m_hDC);
  screen.DrawImage(&picture, 0, 0, clientWidth, clientHeight);
}
