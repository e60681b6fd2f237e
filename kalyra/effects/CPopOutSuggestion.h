// The suggestion form: an opinion (required), a nickname and an e-mail address. It only asks and
// closes; nothing entered is sent or kept.
#pragma once
#include "kalyra/ui/ProgramContext.h"
#include "kalyra/ui/COwnDrawButton.h"
#include "kalyra/ui/TransEdit.h"
#include "platform/mfc/Afx.h"

enum : UINT {
  IDD_POPOUT_SUGGESTION = 156,
  IDC_SUGGESTION_CLOSE = 1003,
  IDC_SUGGESTION_OPINION = 1017,
  IDC_SUGGESTION_NICKNAME = 1018,
  IDC_SUGGESTION_EMAIL = 1019,
  IDC_SUGGESTION_OK = 1020,
};

class CPopOutSuggestion : public CDialog {
  DECLARE_DYNAMIC(CPopOutSuggestion)

 public:
  explicit CPopOutSuggestion(const ProgramContext& context, CWnd* parent = nullptr);

  // The skin, the texts and the program folder the dialog paints and speaks with.
  const ProgramContext& context;
  ~CPopOutSuggestion() override;

  COLORREF bkColor = 0xECECEC;
  CBrush bkBrush;
  TransEdit opinionEdit, nicknameEdit, emailEdit;
  COwnDrawButton closeButton, okButton;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // OK: an empty opinion is answered with a message and the form stays.
  void OnSubmit();
  void OnCloseButton() { OnCancel(); }

 protected:
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};
