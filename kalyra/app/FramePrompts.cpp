/*
 * Runs the frame's modal prompts from templates that each constructor registers, so they are in
 * place before DoModal looks them up by id.
 */
#include "kalyra/app/FramePrompts.h"

#include "kalyra/app/FrameResources.h"

IMPLEMENT_DYNAMIC(CDlgBeSave, CDialog)
IMPLEMENT_DYNAMIC(CDlgSoftUpdateTip, CDialog)
IMPLEMENT_DYNAMIC(CAboutDlg, CDialog)

BEGIN_MESSAGE_MAP(CDlgBeSave, CDialog)
  ON_BN_CLICKED(IDC_BESAVE_YES, OnYes)
  ON_BN_CLICKED(IDC_BESAVE_NO, OnNo)
  ON_BN_CLICKED(IDC_BESAVE_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CDlgBeSave::CDlgBeSave(CWnd* parent) : CDialog(IDD_BE_SAVE, parent) { RegisterFrameResources(); }

// All three buttons finish through OnCancel, so DoModal's result does not tell them apart; the
// caller has to read choice.
void CDlgBeSave::OnYes() {
  choice = 1;
  OnCancel();
}

void CDlgBeSave::OnNo() {
  choice = 2;
  OnCancel();
}

void CDlgBeSave::OnCancelButton() {
  choice = 0;
  OnCancel();
}

CDlgSoftUpdateTip::CDlgSoftUpdateTip(CWnd* parent) : CDialog(IDD_SOFT_UPDATE_TIP, parent) { RegisterFrameResources(); }

// The template carries neither a caption nor a message, so both are filled in here.
BOOL CDlgSoftUpdateTip::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(L"软件更新提醒");
  SetDlgItemText(IDC_UPDATE_TEXT, L"发现新版本！是否确定现在更新？");
  SetDlgItemText(IDOK, L"确定");
  SetDlgItemText(IDCANCEL, L"取消");
  return TRUE;
}

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) { RegisterFrameResources(); }
