// The save-before-exit prompt: five texts, the warning picture and four skinned buttons. Every
// button ends it through the cancel path; the caller reads `answer`, which stays "stay" when the
// prompt ends by Escape.
#pragma once
#include "kalyra/app/CloseFlow.h"
#include "kalyra/ui/COwnDrawButton.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/mfc/Afx.h"

class CDlgTipSaveas : public CDialog {
  DECLARE_DYNAMIC(CDlgTipSaveas)

 public:
  explicit CDlgTipSaveas(const ProgramContext& context, CWnd* parent = nullptr);
  ~CDlgTipSaveas() override;

  const ProgramContext& context;
  int clientWidth = 0, clientHeight = 0;
  COLORREF bkColor = 0xECECEC;
  CString tipTexts[5];
  COwnDrawButton closeButton, saveButton, exitButton, stayButton;
  SavePromptAnswer answer = SavePromptAnswer::Stay;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

 protected:
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnCloseButton();
  void OnSaveButton();
  void OnExitButton();
  void OnStayButton();
  DECLARE_MESSAGE_MAP()
};
