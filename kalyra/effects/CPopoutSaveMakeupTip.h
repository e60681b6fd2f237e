// The name prompt shown before the current makeup is saved as a user full-makeup preset. OK with
// an empty name answers with a message and keeps the prompt; any other name, blanks included, is
// taken as it stands.
#pragma once
#include "kalyra/ui/ProgramContext.h"
#include "kalyra/ui/COwnDrawButton.h"
#include "kalyra/ui/TransEdit.h"
#include "platform/mfc/Afx.h"

enum : UINT { IDD_POPOUT_SAVE_MAKEUP_TIP = 165, IDC_SAVE_MAKEUP_NAME = 1021 };

class CPopoutSaveMakeupTip : public CDialog {
  DECLARE_DYNAMIC(CPopoutSaveMakeupTip)

 public:
  explicit CPopoutSaveMakeupTip(const ProgramContext& context, CWnd* parent = nullptr);

  // The skin, the texts and the program folder the dialog paints and speaks with.
  const ProgramContext& context;
  ~CPopoutSaveMakeupTip() override;

  COLORREF bkColor = 0xECECEC;
  CBrush bkBrush;
  TransEdit nameEdit;
  COwnDrawButton okButton, cancelButton;
  int clientWidth = 0, clientHeight = 0;
  // The name typed, set when the prompt ends with IDOK; the opener hands it to the left bar.
  CString presetName;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void SetPromptText();

 protected:
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};
