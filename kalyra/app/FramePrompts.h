// The frame's small modal prompts: save first before opening another photo, a new version, and
// the about box.
#pragma once
#include "platform/mfc/Afx.h"

// "Going on removes the makeup: save first?" Buttons set `choice` (1 save first, 2 go on, 0 cancel) and end the
// prompt through the cancel path; Escape and the close box leave 0.
class CDlgBeSave : public CDialog {
  DECLARE_DYNAMIC(CDlgBeSave)

 public:
  explicit CDlgBeSave(CWnd* parent = nullptr);
  int choice = 0;

 protected:
  void OnYes();
  void OnNo();
  void OnCancelButton();
  DECLARE_MESSAGE_MAP()
};

class CDlgSoftUpdateTip : public CDialog {
  DECLARE_DYNAMIC(CDlgSoftUpdateTip)

 public:
  explicit CDlgSoftUpdateTip(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
};

class CAboutDlg : public CDialog {
  DECLARE_DYNAMIC(CAboutDlg)

 public:
  CAboutDlg();
};
