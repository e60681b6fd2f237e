/*
 * Shows a small form with three text fields and lets it close with OK only when the opinion field
 * is not empty. The constructor registers a template built in code, the base OnInitDialog calls
 * DoDataExchange to tie the template's controls to the members, and only then can the buttons
 * receive their pictures. OnSubmit is the OK path, while the close button goes through OnCancel.
 */
#include "kalyra/effects/CPopOutSuggestion.h"

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/ui/COwnDrawWnd.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/win/Dialog.h"

namespace {

void RegisterSuggestionTemplate() {
  platform::win::DialogTemplate t;
  t.style = WS_POPUP | WS_SYSMENU | DS_CENTER;
  t.cx = 283;
  t.cy = 184;
  t.fontFace = L"微软雅黑";
  t.pointSize = 9;
  const DWORD label = WS_CHILD | WS_VISIBLE | SS_LEFT;
  const DWORD drawn = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
  // With ES_WANTRETURN the Enter key inserts a line break instead of pressing a default button.
  // The nickname and e-mail fields share this style.
  const DWORD field = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL | ES_WANTRETURN;
  // Positions and sizes are in dialog units, which depend on the font set above, so another font
  // rescales the whole form. The labels share the id 0xFFFF because no code looks them up.
  t.items = {
      {L"Static", L"提意见", 0xFFFF, label, 0, 126, 14, 22, 8},
      {L"Button", L"", IDC_SUGGESTION_CLOSE, drawn, 0, 265, 3, 13, 10},
      {L"Static", L"您的意见：", 0xFFFF, label, 0, 21, 25, 35, 8},
      {L"Edit", L"", IDC_SUGGESTION_OPINION, field, 0, 20, 36, 233, 56},
      {L"Static", L"您的昵称：", 0xFFFF, label, 0, 21, 96, 35, 8},
      {L"Edit", L"", IDC_SUGGESTION_NICKNAME, field, 0, 20, 106, 233, 14},
      {L"Static", L"您的邮箱：", 0xFFFF, label, 0, 21, 123, 35, 8},
      {L"Edit", L"", IDC_SUGGESTION_EMAIL, field, 0, 20, 133, 233, 14},
      {L"Button", L"", IDC_SUGGESTION_OK, drawn, 0, 115, 157, 47, 12},
  };
  platform::win::RegisterDialogTemplateOnce(IDD_POPOUT_SUGGESTION, std::move(t));
}

}  // namespace

IMPLEMENT_DYNAMIC(CPopOutSuggestion, CDialog)

BEGIN_MESSAGE_MAP(CPopOutSuggestion, CDialog)
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_SUGGESTION_OK, OnSubmit)
  ON_BN_CLICKED(IDC_SUGGESTION_CLOSE, OnCloseButton)
END_MESSAGE_MAP()

CPopOutSuggestion::CPopOutSuggestion(const ProgramContext& context, CWnd* parent)
    : CDialog(IDD_POPOUT_SUGGESTION, parent), context(context) {
  RegisterSuggestionTemplate();
  // The brush takes the colour bkColor has now; changing bkColor later does not alter it.
  bkBrush.CreateSolidBrush(bkColor);
}

CPopOutSuggestion::~CPopOutSuggestion() = default;

void CPopOutSuggestion::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SUGGESTION_CLOSE, closeButton);
  DDX_Control(dx, IDC_SUGGESTION_OPINION, opinionEdit);
  DDX_Control(dx, IDC_SUGGESTION_NICKNAME, nicknameEdit);
  DDX_Control(dx, IDC_SUGGESTION_EMAIL, emailEdit);
  DDX_Control(dx, IDC_SUGGESTION_OK, okButton);
}

BOOL CPopOutSuggestion::OnInitDialog() {
  // This call attaches the button members to their windows, so it has to come before they are
  // used.
  CDialog::OnInitDialog();
  closeButton.SetImages(context.images.button_close_normal, context.images.button_close_hover, context.images.button_close_hover);
  okButton.SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1, context.images.btn_dlg_bg_over1);
  okButton.caption = context.Text(L"KYPopOutSuggestionOK");
  closeButton.bkColor = okButton.bkColor = bkColor;
  return TRUE;
}

void CPopOutSuggestion::OnSubmit() {
  CString opinion;
  opinionEdit.GetWindowText(opinion);
  // Only a completely empty text is refused; a single space passes.
  if (opinion.IsEmpty()) {
    AfxMessageBox(context.Text(L"KYPopOutSuggestionTip01"), MB_OK);
    return;
  }
  CDialog::OnOK();
}

HBRUSH CPopOutSuggestion::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SetBkMode(TRANSPARENT);
  // The dialog and its controls get the same brush, and transparent text lets it show through.
  // Windows does not take ownership, so the brush must live as long as the window.
  return bkBrush;
}

void CPopOutSuggestion::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // The rounding depends on the window's size, so it is renewed after each change.
  RoundWindowCorners(*this, 8);
}

// The background is the dialog brush's; nothing is drawn over it.
void CPopOutSuggestion::OnPaint() { CPaintDC dc(this); }
